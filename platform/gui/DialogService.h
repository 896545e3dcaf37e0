// The dialog service: the suite's message boxes, owned by the active form, installed as the
// run-time layer's message-box handler; while a script is set (tests), requests are answered
// by it and no window opens.
#pragma once

#include "platform/rtl/DialogHook.h"

#include <functional>

// Installed by TApplication at start-up, removed when it goes.
void InstallDialogService();
void RemoveDialogService();

// Answers every message box while set; returns the script it replaces.
using TDialogScript = std::function<int(const TMessageBoxRequest& Request)>;
TDialogScript SetDialogScript(TDialogScript Script);

// The caption a request shows: its own, or the application's title for a plain one.
AnsiString MessageBoxCaption(const TMessageBoxRequest& Request);

// The texts of the Windows buttons in Brazilian Portuguese, by ID* value.
AnsiString MessageBoxButtonText(int Id);
