// stdctrl2: INI binding of the suite's edit and combo box, and the INI naming rule.
#include "foundation/controls/stdctrl2.h"
#include "foundation/MensagemDeErro.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

namespace {

// A name starting with this is taken relative to ProgramFolder().
constexpr std::string_view PrefixoPrograma = "%APP%";
// A stored value starting with this byte holds hex digits rather than the inverted text itself.
constexpr char MarcaHex = '\xFF';

// What the INI file gives back for a value written as V: trimmed, one pair of quotes gone,
// line breaks turned into blanks on the way in.
bool SobreviveAoIni(std::string_view V) {
    if (V.find_first_of("\r\n") != std::string_view::npos)
        return false;
    if (Trim(V) != V)
        return false;
    const bool Aspas = V.size() >= 2 && V.front() == V.back() && (V.front() == '"' || V.front() == '\'');
    // An inverted value starting with MarcaHex must be hex-encoded too, or ValorDesembaralhado
    // could take it for the hex form.
    return !Aspas && (V.empty() || V.front() != MarcaHex);
}

// Only upper-case hex digits are accepted, as ValorEmbaralhado writes them; anything else gives
// -1.
int ValorHex(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

} // namespace

// For example, "%APP%x.ini" gives ProgramFolder() followed by "x.ini", a name with a folder is
// kept as given, and a bare "x.ini" goes into WindowsFolder() with a "/" added when it lacks a
// separator.
AnsiString CaminhoINI(std::string_view Nome) {
    if (Nome.substr(0, PrefixoPrograma.size()) == PrefixoPrograma)
        return ProgramFolder() + AnsiString(Nome.substr(PrefixoPrograma.size()));
    if (!ExtractFilePath(Nome).empty())
        return AnsiString(Nome);
    AnsiString Pasta = WindowsFolder();
    if (Pasta.empty() || (Pasta.back() != '/' && Pasta.back() != '\\'))
        Pasta += '/';
    return Pasta + AnsiString(Nome);
}

// Each byte is complemented, so applying it twice gives back the original text.
AnsiString InverteTexto(std::string_view Texto) {
    AnsiString R(Texto);
    for (char& C : R)
        C = static_cast<char>(~static_cast<unsigned char>(C));
    return R;
}

AnsiString MaiusculoSemBrancos(std::string_view Texto) {
    return Trim(AnsiUpperCase(Texto));
}

bool TemTexto(std::string_view Texto) {
    return !Trim(Texto).empty();
}

// The file name must contain ".INI" in any case, and both the field and the variable must have
// non-blank text.
bool TAtlIniBinding::IniAtivo() const {
    return MaiusculoSemBrancos(IniFile).find(".INI") != AnsiString::npos && TemTexto(IniVariavel) &&
           TemTexto(IniCampo);
}

AnsiString ValorEmbaralhado(std::string_view Texto) {
    const AnsiString Invertido = InverteTexto(Texto);
    if (SobreviveAoIni(Invertido))
        return Invertido;
    static constexpr char Digitos[] = "0123456789ABCDEF";
    // The hex form is MarcaHex plus two digits per byte, so its length is always odd. For example,
    // a byte inverting to 0x0A is stored as MarcaHex followed by "0A".
    AnsiString R(1, MarcaHex);
    for (const char C : Invertido) {
        const auto B = static_cast<unsigned char>(C);
        R += Digitos[B >> 4];
        R += Digitos[B & 15];
    }
    return R;
}

AnsiString ValorDesembaralhado(std::string_view Guardado) {
    // An even length or a missing mark cannot be the hex form, so the value is read as the plain
    // inversion.
    if (Guardado.empty() || Guardado.front() != MarcaHex || Guardado.size() % 2 == 0)
        return InverteTexto(Guardado);
    AnsiString Invertido;
    // Each step reads one digit pair after the mark.
    for (std::size_t I = 1; I + 1 < Guardado.size(); I += 2) {
        const int Alto = ValorHex(Guardado[I]), Baixo = ValorHex(Guardado[I + 1]);
        if (Alto < 0 || Baixo < 0)
            return InverteTexto(Guardado); // not our form: read it as the plain inversion
        Invertido += static_cast<char>(Alto * 16 + Baixo);
    }
    // The decoded bytes are still inverted, so they are inverted back here.
    return InverteTexto(Invertido);
}

TAtlCustomEdit::TAtlCustomEdit(TComponent* AOwner) : TEdit(AOwner) {
    SetBounds(0, 0, 121, 25);
}

void TAtlCustomEdit::SalvaINI() {
    if (!IniAtivo())
        return;
    GravaNoIni([&] {
        TIniFile Ini(IniCaminho());
        // When Embaralhado() is set, the text is stored in scrambled form and RecupINI unscrambles
        // it on reading.
        Ini.WriteString(IniCampo, IniVariavel, Embaralhado() ? ValorEmbaralhado(Text()) : Text());
    });
}

void TAtlCustomEdit::RecupINI() {
    if (!IniAtivo())
        return;
    try {
        const TIniFile Ini(IniCaminho());
        const AnsiString Valor = Ini.ReadString(IniCampo, IniVariavel, IniDefault);
        SetText(Embaralhado() ? ValorDesembaralhado(Valor) : Valor);
    } catch (const std::exception&) {
        // A file that cannot be read leaves the text as it was.
    }
}

void TAtlCustomEdit::Loaded() {
    TEdit::Loaded();
    // The read comes after the base Loaded, so the INI properties read from the form are already
    // in place.
    if (IniAutoload)
        RecupINI();
}

TAtlEdit::TAtlEdit(TComponent* AOwner) : TAtlCustomEdit(AOwner) {}

void TAtlEdit::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustHeight();
}

void TAtlEdit::SetBorderStyle(TFormBorderStyle Value) {
    // Any style other than bsNone is kept as bsSingle.
    FBorderStyle = Value == bsNone ? bsNone : bsSingle;
    AdjustHeight();
}

void TAtlEdit::FontChanged() {
    TAtlCustomEdit::FontChanged();
    AdjustHeight();
}

void TAtlEdit::WidgetCreated() {
    TAtlCustomEdit::WidgetCreated();
    AdjustHeight();
}

// The font's cell height and the 3D border of a single-bordered edit (4 pixels each side).
void TAtlEdit::AdjustHeight() {
    // Before the window exists nothing is measured; WidgetCreated runs this again once it does.
    if (!FAutoSize || FBorderStyle != bsSingle || !HandleAllocated())
        return;
    TBitmap Medida(1, 1);
    Medida.Canvas().Font().Assign(Font());
    // For example, a font whose "Wg" is 16 pixels high gives an edit 24 pixels high.
    SetHeight(Medida.Canvas().TextHeight("Wg") + 8);
}

TAtlCustomComboBox::TAtlCustomComboBox(TComponent* AOwner) : TComboBox(AOwner) {
    SetBounds(0, 0, 145, 25);
}

void TAtlCustomComboBox::SalvaINI() {
    if (!IniAtivo())
        return;
    GravaNoIni([&] {
        TIniFile Ini(IniCaminho());
        Ini.WriteString(IniCampo, IniVariavel, Text());
    });
}

void TAtlCustomComboBox::Loaded() {
    TComboBox::Loaded();
    if (!IniAutoload || !IniAtivo())
        return;
    const TIniFile Ini(IniCaminho());
    const AnsiString Valor = Ini.ReadString(IniCampo, IniVariavel, IniDefault);
    // A drop-down takes the stored text as it is, while a drop-down list selects the item equal to
    // it; IndexOf gives -1 when no item matches.
    if (Style() == csDropDown)
        SetText(Valor);
    else if (Style() == csDropDownList)
        SetItemIndex(Items().IndexOf(Valor));
}

void TAtlCustomComboBox::WidgetCreated() {
    TComboBox::WidgetCreated();
    // A MaxLength of 0 or less, or of 256 or more, becomes 255; for example, 300 gives 255 and 40
    // stays 40.
    LimitText(MaxLength() <= 0 || MaxLength() >= 256 ? 255 : MaxLength());
}
