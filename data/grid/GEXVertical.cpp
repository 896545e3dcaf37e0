// TGEX as a record form, the vertical-fields layout: one row per campos entry, the title in
// column 0, the field's name in the hidden column 1 and its value in column 2 (drawn in a
// sunken box, through the row's display format when it has one), "&&" section rows in bold
// and underlined, "/" rows hidden.
#include "data/grid/GEX.h"

#include "data/db/Dararix.h"
#include "foundation/beth.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <exception>

namespace {

// Column 1 of a section row holds this mark in place of a field name.
constexpr std::string_view Secao = "&&";

void Line(TCanvas& Cnv, TColor Color, int X1, int Y1, int X2, int Y2) {
    Cnv.Pen().SetColor(Color);
    Cnv.MoveTo(X1, Y1);
    Cnv.LineTo(X2, Y2);
}

// The name column's computed entries: "$" texts and "#" numbers (filled by OnCalcula), "!"
// shown only; none of them is saved.
bool Calculado(const AnsiString& Nome) { return !Nome.empty() && (Nome[0] == '$' || Nome[0] == '#' || Nome[0] == '!'); }

// What the title column and two scroll-bar widths leave, never negative: a 400-pixel grid,
// 120-pixel titles and 17-pixel scroll bars give 246.
int ValueColumnWidth(int GridWidth, int TitleWidth) {
    return std::max(0, GridWidth - TitleWidth - 2 * GetSystemMetrics(SM_CXVSCROLL));
}

} // namespace

// Each FCampos entry is "&&title" for a section, "name\ttitle" with an optional third TAB part as
// its format, or a bare name titled by the record; values start empty until lecampos.
void TGEX::preparacampos() {
    CamposVerticais = true;
    FEditorSingleBorder = true;
    if (TSuperInplaceEdit* Edit = Editor()) {
        Edit->SetBorderStyle(bsSingle);
        Edit->Ctl3D = true;
    }
    TCanvas& Cnv = Canvas();
    Cnv.Font().Assign(Font());
    SetDefaultRowHeight(Cnv.TextHeight("Hj") + 10);
    TipoInplace = 2;
    SetColCount(3);
    SetFixedCols(0);
    SetFixedRows(0);
    TGridOptions O = Options();
    SetOptions(O.Include(goAlwaysShowEditor));
    SetCol(2);
    SetTopRow(0);
    SetRowCount(std::max(1, FCampos.Count()));
    SetColWidths(1, -1);
    ENTERTECLA = true;
    // One format per row, all reset; only tabbed entries with a third part set one.
    FFormatos.assign(static_cast<std::size_t>(RowCount()), AnsiString());
    int Largura = 1;
    for (int R = 0; R < FCampos.Count(); ++R) {
        AnsiString E = FCampos[R];
        const bool Oculta = !E.empty() && E[0] == '/';
        if (Oculta)
            E.erase(0, 1);
        SetRowHeights(R, Oculta ? -1 : DefaultRowHeight());
        if (E.starts_with(Secao)) {
            SetCells(0, R, " " + E.substr(2));
            SetCells(1, R, AnsiString(Secao));
        } else if (const std::size_t T1 = E.find('\t'); T1 != AnsiString::npos) {
            const AnsiString Nome = E.substr(0, T1);
            const std::size_t T2 = E.find('\t', T1 + 1);
            const AnsiString Titulo = E.substr(T1 + 1, T2 == AnsiString::npos ? AnsiString::npos : T2 - T1 - 1);
            if (T2 != AnsiString::npos) {
                const std::size_t T3 = E.find('\t', T2 + 1);
                FFormatos[static_cast<std::size_t>(R)] =
                    Trim(E.substr(T2 + 1, T3 == AnsiString::npos ? AnsiString::npos : T3 - T2 - 1));
            }
            // An empty title becomes the record's title for the field plus ":"; "nome\tIdade"
            // gives "   Idade" in column 0 and "NOME" in column 1.
            SetCells(0, R, "   " + (Trim(Titulo).empty() && DArarix ? DArarix->titulocampo(Nome) + ":" : Titulo));
            SetCells(1, R, UpperCase(Nome));
        } else {
            if (DArarix)
                SetCells(0, R, "   " + DArarix->titulocampo(E) + ":");
            SetCells(1, R, UpperCase(E));
        }
        SetCells(2, R, AnsiString());
        // The title column fits the widest title plus one "W" of margin.
        Largura = std::max(Largura, Cnv.TextWidth(Cells(0, R) + "W"));
    }
    SetColWidths(0, Largura);
    SetColWidths(2, ValueColumnWidth(Width(), Largura));
    SetLeftCol(0);
    if (const int First = PrimeiraLinhaSelecionavel(); First >= 0)
        FocusCell(2, First, true);
}

// Gives -1 when every row is hidden, a section row or matched by TitleIsSlash.
int TGEX::PrimeiraLinhaSelecionavel() const {
    for (int R = 0; R < RowCount(); ++R)
        if (!RowHidden(R) && !SectionRow(R) && !TitleIsSlash(R))
            return R;
    return -1;
}

AnsiString TGEX::FormatoDaLinha(int Lin) const {
    return Lin >= 0 && static_cast<std::size_t>(Lin) < FFormatos.size() ? FFormatos[static_cast<std::size_t>(Lin)]
                                                                         : AnsiString();
}

void TGEX::camposverticaisresize() {
    if (!CamposVerticais)
        return;
    try {
        // Keeps the title column's width and gives the value column what remains.
        SetColWidths(2, ValueColumnWidth(Width(), std::max(0, ColWidths(0))));
        SetLeftCol(0);
    } catch (const std::exception&) {
        // A resize never fails the window's own sizing.
    }
}

void TGEX::camposverticaisatributo(int Col, int Lin, TCanvas& Cnv, TColor& cor) {
    if (!CamposVerticais)
        return;
    // Section rows are bold on the button face; other rows get a button-face title column and a
    // window-colored value in the plain style.
    if (SectionRow(Lin)) {
        cor = clBtnFace;
        Cnv.Font().SetStyle({fsBold});
    } else {
        cor = Col == 0 ? clBtnFace : clWindow;
        Cnv.Font().SetStyle({});
    }
    Cnv.Font().SetColor(clWindowText);
}

void TGEX::lecampos() {
    if (!CamposVerticais)
        return;
    // "$" rows are emptied and "#" rows set to "0" before Calcula runs, "!" rows keep their text,
    // and any other name is read from the record when there is one.
    for (int R = 0; R < RowCount(); ++R) {
        const AnsiString Nome = Cells(1, R);
        if (Nome.empty() || Nome == Secao)
            continue;
        if (Nome[0] == '$')
            SetCells(2, R, AnsiString());
        else if (Nome[0] == '#')
            SetCells(2, R, "0");
        else if (Nome[0] != '!' && DArarix)
            SetCells(2, R, DArarix->lecampo(Nome));
    }
    Calcula();
}

void TGEX::gravacampos() {
    if (!CamposVerticais)
        return;
    // Calcula runs first, even without a record, so computed entries are current; those names are
    // skipped and every other row is saved under its upper-cased name.
    Calcula();
    if (!DArarix)
        return;
    for (int R = 0; R < RowCount(); ++R) {
        const AnsiString Nome = Cells(1, R);
        if (Nome.empty() || Nome == Secao || Calculado(Nome))
            continue;
        DArarix->gravacampo(Nome, Cells(2, R));
    }
}

// A blank value, or a format that fails both ways, gives an empty text.
AnsiString TGEX::ValorFormatado(const AnsiString& Formato, const AnsiString& Valor) {
    if (Trim(Valor).empty())
        return {};
    AnsiString F = UpperCase(Formato);
    // "0..." is removed from the format and blanks a zero value: with format "0..." the value "0"
    // shows as nothing.
    if (const std::size_t Z = F.find("0..."); Z != AnsiString::npos) {
        F.erase(Z, 4);
        if (TextoParaNumero(Valor) == 0)
            return {};
    }
    // A format holding "/" or ":" is taken as a date or time, the value read as a number for
    // FormatDateTime.
    if (F.find_first_of("/:") != AnsiString::npos) {
        try {
            return FormatDateTime(F, TextoParaNumero(Valor));
        } catch (const std::exception&) {
            return {};
        }
    }
    double X = TextoParaNumero(Valor);
    // With "%%" in the format the value is shown times 100: "0.25" is formatted as 25.
    if (Formato.find("%%") != AnsiString::npos)
        X *= 100;
    // Format is the suite's own: a format is never handed to printf, whatever the text holds.
    try {
        return Format(F, {X});
    } catch (const std::exception&) {
    }
    // When the number cannot be formatted, the value's integer reading is tried, 0 if it has none.
    try {
        return Format(F, {StrToIntDef(Trim(Valor), 0)});
    } catch (const std::exception&) {
        return {};
    }
}

void TGEX::DesenhoVertical(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect) {
    if (!CamposVerticais)
        return;
    Cnv.Pen().SetStyle(psSolid);
    Cnv.Pen().SetWidth(1);
    if (SectionRow(ARow)) {
        // Section rows get a two-pixel rule near the bottom, except the entry "&&&", whose title
        // is " &".
        if (Cells(0, ARow) != " &") {
            Line(Cnv, clWindowText, ARect.Left, ARect.Bottom - 4, ARect.Right + 2, ARect.Bottom - 4);
            Line(Cnv, clWindowText, ARect.Left, ARect.Bottom - 5, ARect.Right + 2, ARect.Bottom - 5);
        }
        return;
    }
    if (ACol != 2)
        return;
    const AnsiString Formato = FormatoDaLinha(ARow);
    // A row with a format shows the formatted value, any other the grid's displayed text.
    const AnsiString Texto = Formato.empty() ? textoexibido(2, ARow) : ValorFormatado(Formato, Cells(2, ARow));
    // Centers the text vertically: a 30-pixel row with 16-pixel text starts 7 pixels below the
    // top.
    const int Y = ARect.Top + (ARect.Bottom - ARect.Top - Cnv.TextHeight("Hj")) / 2;
    Cnv.SetBkMode(TRANSPARENT);
    Cnv.TextRect(TRect{ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom - 2}, ARect.Left + 5, Y, Texto);
    // A sunken box around the value.
    const int L = ARect.Left, T = ARect.Top, R = ARect.Right - 1, B = ARect.Bottom - 1;
    // Outer edge shadow on left and top and highlight on right and bottom; inner edge dark on left
    // and top, button face on right and bottom.
    Line(Cnv, clBtnShadow, L, B, L, T);
    Line(Cnv, clBtnShadow, L, T, R, T);
    Line(Cnv, clBtnHighlight, R, T, R, B);
    Line(Cnv, clBtnHighlight, R, B, L - 1, B);
    Line(Cnv, clWindowText, L + 1, B - 1, L + 1, T + 1);
    Line(Cnv, clWindowText, L + 1, T + 1, R - 1, T + 1);
    Line(Cnv, clBtnFace, R - 1, T + 1, R - 1, B - 1);
    Line(Cnv, clBtnFace, R - 1, B - 1, L, B - 1);
}
