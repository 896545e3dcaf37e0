// Alhint: the suite's hint bubble, a light-yellow box with one line of text shown near the
// mouse after a delay (speed buttons, figure bars and dock bars use it instead of the class
// library's hint window). At most one bubble is pending or shown at a time.
#pragma once

#include "platform/rtl/AnsiString.h"

class TCustomForm;

// Shows the bubble with Texto at the cursor + (0, 20) once Atraso milliseconds have passed;
// a bubble pending or shown goes first.
void ShowHintBubble(const AnsiString& Texto, int Atraso);
// Stops a pending bubble and takes a shown one off the screen.
void HideHintBubble();

// The window of the bubble on the screen, nullptr while none is shown.
TCustomForm* HintBubbleWindow();
