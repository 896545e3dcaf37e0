// What Qt's common dialogs show that its translations leave in English or in the C locale: the
// file list's folder type, sizes and dates, and the font dialog's style names, in the suite's
// Portuguese (pt_BR, the application's default locale).
#pragma once

class QFileDialog;
class QFontDialog;
class QString;

namespace GuiPrivate {

// The file list's "Tipo" of a folder is "Pasta", its sizes and dates are written as the
// default locale writes them (Qt's file model writes them in the system locale, "C" when the
// environment names none). Sorting stays the model's own.
void ShowFileListInOurLanguage(QFileDialog& Dialog);

// The style list and the style box show the styles' names in Portuguese ("Negrito",
// "Itálico", "Normal" for "Regular"), from the names the font files give; the dialog still
// finds the styles by their own names.
void ShowFontStylesInOurLanguage(QFontDialog& Dialog);

// A style's name as the font dialog shows it ("Bold Italic" as "Negrito Itálico").
QString FontStyleInOurLanguage(const QString& Style);

} // namespace GuiPrivate
