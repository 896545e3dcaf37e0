// stdctrl2: the suite's single-line edit and combo box, each remembering its value in an INI
// file (a file, a section and a key), and the suite's rule for naming INI files.
#pragma once

#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/rtl/AnsiString.h"

#include <string_view>

// "%APP%" at the very start (case counts) is the program's folder; a name with a folder part
// is used as it stands; a bare file name lies in the Windows folder.
AnsiString CaminhoINI(std::string_view Nome);
// Every byte's 8 bits inverted: the scramble of keys that begin with "*", its own inverse.
AnsiString InverteTexto(std::string_view Texto);
// Upper case by the Windows ANSI mapping, then bytes of code 32 and below cut at both ends.
AnsiString MaiusculoSemBrancos(std::string_view Texto);
// Something is left once bytes of code 32 and below are cut at both ends.
bool TemTexto(std::string_view Texto);

// The INI binding every INI-bound control of the suite has (the check box has no use for
// IniDefault: its default is its own first state).
struct TAtlIniBinding {
    AnsiString IniFile;              // resolved by CaminhoINI
    AnsiString IniCampo = "CAMPOS";  // section
    AnsiString IniVariavel;          // key; "*" first: the edit stores its value scrambled
    AnsiString IniDefault;           // value of a missing key
    bool IniAutoload = false;        // load when the form has been loaded
    bool IniAutoSave = false;        // only stored

    // The file holds ".INI" in its name and section and key are not blank: reading and
    // writing happen only then.
    bool IniAtivo() const;
    AnsiString IniCaminho() const { return CaminhoINI(IniFile); }
    bool Embaralhado() const { return !IniVariavel.empty() && IniVariavel[0] == '*'; }
};

// The value of a "*" key as the file holds it, and back. The plain inversion is kept for
// every text the INI file carries unchanged; a text whose inverted bytes the file would
// damage (a line break, a byte of code 32 or below at either end, surrounding quotes) is
// stored as 0xFF and the hexadecimal of its inverted bytes, which no earlier file holds: an
// inverted 0xFF first would be a NUL in the text.
AnsiString ValorEmbaralhado(std::string_view Texto);
AnsiString ValorDesembaralhado(std::string_view Guardado);

// Stored with the forms of the edit and the combo box; the controls do not act on them.
struct TAtlDicionario {
    bool ChangeEvento = true;
    AnsiString DicArquivo;
    int DicNum = 0;
};

using TAtlEditCharCase = TEditCharCase;

class TAtlCustomEdit : public TEdit, public TAtlIniBinding, public TAtlDicionario {
public:
    explicit TAtlCustomEdit(TComponent* AOwner);

    // Writes the text to the key; INI write failures reach the caller.
    void SalvaINI();
    // Reads the text from the key (IniDefault when missing); never raises.
    void RecupINI();
    void Loaded() override;

    AnsiString TextAux;       // only stored
    bool alteraaux = false;   // only stored
    bool IstoeCombo = false;  // only stored
};

class TAtlEdit : public TAtlCustomEdit {
public:
    explicit TAtlEdit(TComponent* AOwner);

    // The height follows the font while AutoSize is on and the border single.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);

    bool HideSelection = true; // only stored
    bool OEMConvert = false;   // only stored
    bool Ctl3D = true;         // only stored

protected:
    void FontChanged() override;
    void WidgetCreated() override;

private:
    void AdjustHeight();
    bool FAutoSize = true;
    TFormBorderStyle FBorderStyle = bsSingle;
};

using TAtlComboBoxStyle = TComboBoxStyle;

class TAtlCustomComboBox : public TComboBox, public TAtlIniBinding, public TAtlDicionario {
public:
    explicit TAtlCustomComboBox(TComponent* AOwner);

    // Writes the text to the key (no "*" handling); INI write failures reach the caller.
    void SalvaINI();
    // The load of a loaded form: csDropDown takes the value as its text, csDropDownList
    // selects the item of that text (case ignored) or none; other styles ignore it.
    void Loaded() override;

protected:
    // The window limits its text to MaxLength, or to 255 when that is 0 or less or 256 or more.
    void WidgetCreated() override;
};

class TAtlComboBox : public TAtlCustomComboBox {
public:
    explicit TAtlComboBox(TComponent* AOwner) : TAtlCustomComboBox(AOwner) {}

    bool Ctl3D = true; // only stored
};
