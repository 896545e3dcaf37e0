// The message box window the dialog service shows: Windows' box, not Qt's. Its text is plain,
// broken into lines at blanks and, where a word is longer than a line, inside the word; the box
// grows to hold every line, within the screen. (Qt's box cut a word longer than its widest
// line at its edge.)
#pragma once

#include "platform/rtl/DialogHook.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

class QWidget;

// Shows the box for Request, modal over Owner, and gives the ID* value of the answer.
int RunMessageBoxWindow(const TMessageBoxRequest& Request, QWidget* Owner);

// Text in lines no wider than Width in Metrics: paragraphs stay, lines break at the last blank
// that fits, and a word wider than a line is broken where the line ends.
QStringList WrapMessageText(const QString& Text, const QFontMetrics& Metrics, int Width);
