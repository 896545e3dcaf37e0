// TF_OPC_Tavrix's editing of the item table: types by key, generated names, the driver chosen
// for a range dragged in the "Driver" column, the cells' colours, texts and raised look, the
// outline commands and the width of the name column.
#include "apps/opcTavrixMODBUS/Main.h"

#include "apps/opcTavrixMODBUS/adrivers1.h"
#include "data/grid/GEX.h"
#include "foundation/drawing/AMGB.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <utility>

namespace {

// The deepest outline level Avancar1Click will give a row, and the last level Recuo reads from its
// table.
constexpr int NivelMaximo = 5;
// The chooser's list entry that clears a range: EscolheDriver writes an empty Driver text for it.
constexpr const char* Nenhum = "<nenhum>";

bool Blank(const AnsiString& S) { return Trim(S).empty(); }

// Only ASCII letters, digits and '_' pass, so an accented Windows-1252 letter in a cell becomes
// '_' in a generated name.
bool LetraDigitoOuSublinhado(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

// Blanks in front of a name shown at an outline level: 3, 8, 16, 28, 40, each further level
// 12 more.
int Recuo(int Nivel) {
    static constexpr int Primeiros[] = {0, 3, 8, 16, 28, 40};
    if (Nivel <= NivelMaximo)
        return Primeiros[Nivel];
    // Level 7, for example, gives 40 + 12 * 2 = 64 blanks.
    return 40 + 12 * (Nivel - NivelMaximo);
}

} // namespace

bool TF_OPC_Tavrix::TipoNumerico(const AnsiString& Tipo) {
    // The keys '2' to '5' are the ones TextoDoTipo gives Integer, Long, Single and Double; an
    // empty cell and every other type count as non-numeric, so their "Valor" cell is shown as
    // typed.
    return !Tipo.empty() && (Tipo[0] == '2' || Tipo[0] == '3' || Tipo[0] == '4' || Tipo[0] == '5');
}

AnsiString TF_OPC_Tavrix::TextoDoTipo(char Key) {
    // The key is upper-cased first, so 'b' gives "B - Boolean"; any key not listed, such as 'x' or
    // '7', falls to "5 - Double", so every printable key sets some type.
    switch (AnsiUpperCase(AnsiString(1, Key))[0]) {
    case '2': return "2 - Integer";
    case '3': return "3 - Long";
    case '4': return "4 - Single";
    case '8': return "8 - String";
    case '9': return "9 - String0";
    case 'B': return "B - Boolean";
    case 'F': return "F - signed char";
    case 'G': return "G - unsigned char";
    case 'H': return "H - unsigned short 2";
    case 'I': return "I - unsigned short 4";
    case 'L': return "L - signed machine int";
    case 'M': return "M - unsigned machine int";
    default: return "5 - Double";
    }
}

void TF_OPC_Tavrix::CItemKeyPress(TObject*, char& Key) {
    if (CItem->Col() != colTipo || Key == 0)
        return;
    // Control characters are keys, not types: Enter, Tab and Escape do their usual work and
    // Ctrl+C or Ctrl+V their copy and paste; Backspace would only spoil the type text.
    if (static_cast<unsigned char>(Key) < ' ') {
        if (Key == '\b')
            Key = 0;
        return;
    }
    // A key press replaces the whole type cell, and Key = 0 keeps the grid's editor from also
    // inserting the character.
    CItem->SetCells(colTipo, CItem->Row(), TextoDoTipo(Key));
    Key = 0;
}

void TF_OPC_Tavrix::CItemSelectCell(TObject*, int ACol, int, bool& CanSelect) {
    // "Driver" and "Config." change only through the driver chooser.
    CanSelect = ACol >= colNome && ACol <= colParam2;
}

AnsiString TF_OPC_Tavrix::NomeGerado(int Linha) const {
    // The base name is "Parametro_No": Parametro "40001" and No "3" give "40001_3", either part
    // alone is used as it is, and with both blank row 6 gets "Valor6".
    AnsiString Base;
    const AnsiString Parametro = CItem->Cells(colParametro, Linha);
    const AnsiString No = CItem->Cells(colNo, Linha);
    if (!Parametro.empty())
        Base = Parametro + "_";
    if (!No.empty())
        Base += No;
    if (Base.empty())
        Base = "Valor" + IntToStr(Linha);
    // Only the base is cleaned, so the dots the prefix adds below are kept.
    for (char& C : Base)
        if (!LetraDigitoOuSublinhado(C))
            C = '_';
    AnsiString Prefixo;
    // At most the parent and the grandparent are prefixed, as "Avo.Pai.Base"; a deeper ancestor's
    // name is not added unless it is already part of the parent's own name.
    if (const int Pai = CItem->linhapai(Linha); Pai >= 0) {
        Prefixo = CItem->Cells(colNome, Pai) + ".";
        if (const int Avo = CItem->linhapai(Pai); Avo >= 0)
            Prefixo = CItem->Cells(colNome, Avo) + "." + Prefixo;
    }
    return Prefixo + Base;
}

void TF_OPC_Tavrix::CItemSaidoTexto(TObject*) {
    CalculaN();
    // Only a blank name in a data row is filled; row 0 is never renamed and a name the user typed
    // stays.
    const int Linha = CItem->EditCell().Y;
    if (Linha < 1 || Linha >= CItem->RowCount())
        return;
    if (Blank(CItem->Cells(colNome, Linha)))
        CItem->SetCells(colNome, Linha, NomeGerado(Linha));
}

// The drag in the "Driver" column ---------------------------------------------------------

int TF_OPC_Tavrix::LinhaDoMouse(int X, int Y) const {
    int Linha = CItem->MouseToCell(X, Y).Y;
    // Above the grid the top row in view is taken, below it the row just under the visible ones,
    // clipped to the last row; the result is at least 1, so a drag never covers row 0.
    if (Linha < 0) {
        // Past the last row or above the grid: the nearest end of the table in view.
        Linha = Y < 0 ? CItem->TopRow() : std::min(CItem->RowCount() - 1, CItem->TopRow() + CItem->VisibleRowCount());
    }
    return std::max(Linha, 1);
}

void TF_OPC_Tavrix::RedesenhaDrivers() {
    // The same bound LinhaDoMouse uses, so every row the drag can reach is repainted without
    // repainting the whole grid.
    const int Ultima = std::min(CItem->RowCount() - 1, CItem->TopRow() + CItem->VisibleRowCount());
    for (int R = CItem->TopRow(); R <= Ultima; ++R)
        CItem->InvalidateCell(colDriver, R);
}

void TF_OPC_Tavrix::CItemMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (Lendo->Checked())
        return;
    // The flag is cleared on every press, so a press outside the Driver column ends any drag left
    // over.
    FArrastando = false;
    const TGridCoord Celula = CItem->MouseToCell(X, Y);
    if (Celula.X != colDriver || Celula.Y < 1)
        return;
    FArrastando = true;
    FLinhaInicio = FLinhaAtual = Celula.Y;
    CItem->InvalidateCell(colDriver, Celula.Y);
}

void TF_OPC_Tavrix::CItemMouseMove(TObject*, TShiftState, int X, int Y) {
    if (!FArrastando)
        return;
    const int Linha = LinhaDoMouse(X, Y);
    // A move inside the same row repaints nothing.
    if (Linha == FLinhaAtual)
        return;
    FLinhaAtual = Linha;
    RedesenhaDrivers();
}

void TF_OPC_Tavrix::CItemMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (!FArrastando)
        return;
    FArrastando = false;
    FLinhaAtual = LinhaDoMouse(X, Y);
    // Dragging upward from row 9 to row 4 still gives the range 4..9.
    const int Primeira = std::min(FLinhaInicio, FLinhaAtual);
    const int Ultima = std::max(FLinhaInicio, FLinhaAtual);
    // FArrastando is already false, so this repaint shows the cells raised again before the modal
    // chooser opens.
    RedesenhaDrivers();
    EscolheDriver(Primeira, Ultima);
}

void TF_OPC_Tavrix::EscolheDriver(int Primeira, int Ultima) {
    // The chooser opens with the first row's driver and configuration.
    F_Driver_Tavrix->Driver = CItem->Cells(colDriver, Primeira);
    F_Driver_Tavrix->Canal = CItem->Cells(colConfig, Primeira);
    F_Driver_Tavrix->ShowModal();
    const int Indice = F_Driver_Tavrix->ListadeDrivers1->ItemIndex();
    // Only a confirmed choice with a list item selected changes the table; every row of the range,
    // clipped to RowCount, gets the same driver and configuration text.
    if (F_Driver_Tavrix->Ok && Indice >= 0) {
        AnsiString Texto = F_Driver_Tavrix->ListadeDrivers1->Items().Strings(Indice);
        if (Texto == Nenhum)
            Texto.clear();
        const AnsiString Canal = F_Driver_Tavrix->EConf->Text();
        for (int R = Primeira; R <= Ultima && R < CItem->RowCount(); ++R) {
            CItem->SetCells(colDriver, R, Texto);
            CItem->SetCells(colConfig, R, Canal);
        }
    }
    // The repaint and CalculaN run on cancel too.
    CItem->Repaint();
    CalculaN();
}

void TF_OPC_Tavrix::CItemDblClick(TObject*) {
    const int Linha = CItem->Row();
    CItem->expande(Linha, !CItem->expandida(Linha));
    CItem->aplicaalturas();
    CItem->Repaint();
}

// Drawing ----------------------------------------------------------------------------------

void TF_OPC_Tavrix::CItemAtributo(TObject*, TColor& Cor, TRect, TCanvas* Cnv, double&, int, int Lin,
                                  const AnsiString&) {
    // The darkenings add up: a row past FN loses 77 per channel, an odd row in visible order 13
    // more and a nested row 39 more, so an odd nested row past FN loses 129.
    if (Lin > FN)
        Cor = SomaCor(Cor, -77, -77, -77);
    if (Lin > 0 && CItem->indicevisivel(Lin) % 2 == 1)
        Cor = SomaCor(Cor, -13, -13, -13);
    if (CItem->nivellinha(Lin) > 0)
        Cor = SomaCor(ColorToRGB(Cor), -39, -39, -39);
    // The bold font for rows with children needs a canvas; with none only the colour is set.
    if (Cnv && CItem->temfilhos(Lin))
        Cnv->Font().SetStyle({fsBold});
}

void TF_OPC_Tavrix::CItemTexto(TObject*, AnsiString& CellTexto, int ACol, int ARow) {
    // A numeric row within MaxLinhasItens shows its last read value from ValoresLidos, formatted
    // by FloatToStr, instead of its cell text.
    if (ACol == colValor && ARow >= 1 && ARow <= MaxLinhasItens && TipoNumerico(CItem->Cells(colTipo, ARow))) {
        CellTexto = FloatToStr(ValoresLidos[static_cast<std::size_t>(ARow)]);
        return;
    }
    if (ACol == colNome && !CItem->RowHidden(ARow)) {
        // Only the text shown is indented; the cell keeps the bare name that NomeGerado and the
        // name searches read.
        if (const int Nivel = CItem->nivellinha(ARow); Nivel > 0)
            CellTexto = AnsiString(static_cast<std::size_t>(Recuo(Nivel)), ' ') + CellTexto;
    }
}

void TF_OPC_Tavrix::CelulaLevantada(TCanvas& Cnv, int ACol, int ARow, TRect R) {
    // The bottom pixel is left out of the drawing.
    --R.Bottom;
    AnsiString Texto = CItem->Cells(ACol, ARow);
    // A nested row's text gets one leading blank here.
    if (CItem->nivellinha(ARow) > 0)
        Texto = " " + Texto;
    Cnv.Font().SetColor(clBlack);
    Cnv.SetBkMode(TRANSPARENT);
    Cnv.TextRect(R, R.Left + 2, R.Top + 2, Texto);
    // Highlight on the left and top and shadow on the right and bottom draw the raised look.
    Cnv.Pen().SetColor(clBtnHighlight);
    Cnv.MoveTo(R.Left, R.Bottom - 1);
    Cnv.LineTo(R.Left, R.Top);
    Cnv.LineTo(R.Right - 1, R.Top);
    Cnv.Pen().SetColor(clBtnShadow);
    Cnv.LineTo(R.Right - 1, R.Bottom - 1);
    Cnv.LineTo(R.Left, R.Bottom - 1);
}

void TF_OPC_Tavrix::CelulaAfundada(TCanvas& Cnv, int ACol, int ARow, TRect R) {
    --R.Bottom;
    // A shadow fill with the highlight only on the right and bottom gives the sunken look; the
    // text is drawn without the nesting blank.
    Cnv.Brush().SetStyle(bsSolid);
    Cnv.Brush().SetColor(clBtnShadow);
    Cnv.FillRect(R);
    Cnv.Pen().SetColor(clBtnHighlight);
    Cnv.MoveTo(R.Right - 1, R.Top);
    Cnv.LineTo(R.Right - 1, R.Bottom - 1);
    Cnv.LineTo(R.Left, R.Bottom - 1);
    Cnv.Font().SetColor(clBlack);
    Cnv.SetBkMode(TRANSPARENT);
    Cnv.TextRect(R, R.Left + 2, R.Top + 2, CItem->Cells(ACol, ARow));
}

void TF_OPC_Tavrix::CItemDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    // Only the Driver and Config cells of data rows are drawn here.
    if (ARow < 1 || (ACol != colDriver && ACol != colConfig))
        return;
    if (CItem->RowHeights(ARow) < Rect.Bottom - Rect.Top || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top)
        return;
    TCanvas& Cnv = CItem->Canvas();
    // Only the Driver cells inside the dragged range sink; the Config cells stay raised.
    const bool Afundada = ACol == colDriver && FArrastando && ARow >= std::min(FLinhaInicio, FLinhaAtual) &&
                          ARow <= std::max(FLinhaInicio, FLinhaAtual);
    if (Afundada)
        CelulaAfundada(Cnv, ACol, ARow, Rect);
    else
        CelulaLevantada(Cnv, ACol, ARow, Rect);
}

// Outline commands and layout --------------------------------------------------------------

void TF_OPC_Tavrix::Avancar1Click(TObject*) {
    const TGridRect S = CItem->Selection();
    // Row 1 has no row above to nest under, so a selection starting there is ignored.
    if (S.Top < 2)
        return;
    for (int R = S.Top; R <= S.Bottom; ++R) {
        const int Nivel = CItem->nivellinha(R);
        // Rows are handled top to bottom, so each one is compared with the level the row above has
        // just been given: levels 0, 0 become 0, 1, and a second press leaves the second row at 1
        // because the row above is at 0.
        if (CItem->nivellinha(R - 1) >= Nivel && Nivel < NivelMaximo)
            CItem->poenivellinha(R, Nivel + 1);
        if (CItem->temfilhos(R))
            CItem->SetCells(colDriver, R, "VAR");
    }
    CItem->Repaint();
    // Indenting the first selected row can give the row above its first child, so that row is
    // checked after the loop.
    if (CItem->temfilhos(S.Top - 1))
        CItem->SetCells(colDriver, S.Top - 1, "VAR");
}

void TF_OPC_Tavrix::Retornar1Click(TObject*) {
    const TGridRect S = CItem->Selection();
    if (S.Top <= 1)
        return;
    for (int R = S.Top; R <= S.Bottom; ++R) {
        const int Nivel = CItem->nivellinha(R);
        // A row rises only when the next row is not deeper: for levels 1, 2 the first row stays at
        // 1 and the second rises to 1.
        if (Nivel > 0 && Nivel >= CItem->nivellinha(R + 1))
            CItem->poenivellinha(R, Nivel - 1);
        if (CItem->temfilhos(R))
            CItem->SetCells(colDriver, R, "VAR");
    }
    CItem->Repaint();
}

void TF_OPC_Tavrix::FormResize(TObject*) {
    if (!CItem)
        return;
    // The name column takes the width left after 33 pixels and every column from 1 on, at least
    // 65: a client width of 800 with 600 in the other columns gives 167.
    int Resto = CItem->ClientWidth() - 33;
    for (int C = 1; C < CItem->ColCount(); ++C)
        Resto -= CItem->ColWidths(C);
    CItem->SetColWidths(colNome, std::max(Resto, 65));
}
