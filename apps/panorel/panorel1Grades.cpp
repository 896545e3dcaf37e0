// TFEditorDeObjetos1: the property and association grids.
#include "apps/panorel/panorel1.h"

#include "apps/panorel/Documento.h"
#include "data/grid/GEX.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/aleph.h"
#include "foundation/controls/ACorSeleciona.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

namespace {

// Arrow keys are let through by the read-only key handlers below, so the cursor can still leave a
// cell whose typing is blocked.
bool Seta(std::uint16_t Key) { return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN; }

// A colour cell: "&H" and hexadecimal digits.
bool LeCorDaCelula(const AnsiString& Texto, std::int32_t& Cor) {
    // The text needs at least one digit after "&H". The rest is read as hexadecimal by swapping
    // "&H" for "$": "&H0000FF00" parses as 0x0000FF00.
    return Texto.size() > 2 && Texto.starts_with("&H") && TryStrToInt("$" + Texto.substr(2), Cor);
}

} // namespace

void TFEditorDeObjetos1::gpropriedades1DrawCell(int ACol, int ARow, TRect R) {
    std::int32_t Cor = 0;
    const AnsiString Texto = gpropriedades1->Cells(ACol, ARow);
    // Only column 1 below the header gets a swatch. Its text must be 8 to 10 characters long,
    // parse as a colour and not be -1; anything else keeps the plain cell.
    if (ACol != 1 || ARow < 1 || Texto.size() < 8 || Texto.size() > 10 || !LeCorDaCelula(Texto, Cor) || Cor == -1)
        return;
    TCanvas& C = gpropriedades1->Canvas();
    // The swatch is a square two pixels in from the top and right edges: an 18-pixel row gives a
    // 14-pixel square.
    const int Lado = (R.Bottom - R.Top) - 4;
    C.Brush().SetColor(static_cast<TColor>(Cor));
    C.Brush().SetStyle(bsSolid);
    C.Pen().SetColor(clBlack);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetMode(pmCopy);
    C.Rectangle(R.Right - 2 - Lado, R.Top + 2, R.Right - 2, R.Top + 2 + Lado);
}

void TFEditorDeObjetos1::gpropriedades1DblClick() {
    const AnsiString Texto = gpropriedades1->Cells(gpropriedades1->Col(), gpropriedades1->Row());
    // Only a 10-character "&H" value opens the colour dialog. This is narrower than the 8 to 10
    // characters that still draw a swatch.
    if (gpropriedades1->Col() == 1 && Texto.starts_with("&H") && Texto.size() == 10) {
        EscolheCor();
        objs->Refresh();
    }
}

void TFEditorDeObjetos1::EscolheCor() {
    const int Col = gpropriedades1->Col(), Row = gpropriedades1->Row();
    std::int32_t Cor = 0;
    if (!LeCorDaCelula(gpropriedades1->Cells(Col, Row), Cor))
        Cor = 0;
    cd->SetColor(static_cast<TColor>(Cor));
    // The cell changes only when the dialog is confirmed. It is written as "&H" and 8 hex digits,
    // so it keeps its swatch and stays double-clickable.
    if (cd->Executa())
        gpropriedades1->SetCells(Col, Row, "&H" + IntToHex(static_cast<std::int32_t>(cd->Color()), 8));
}

void TFEditorDeObjetos1::gpropriedades1KeyDown1GEX(std::uint16_t& Key) {
    // Names in column 0 of the fixed property rows are read-only. Every key but the arrows is
    // zeroed before the grid sees it.
    if (gpropriedades1->Col() == 0 && gpropriedades1->Row() <= LinhasFixasDePropriedades && !Seta(Key))
        Key = 0;
}

void TFEditorDeObjetos1::gpropriedades1KeyPressGEX(char& Key) {
    // The same rows also drop typed characters, since zeroing KeyDown alone would not stop them.
    if (gpropriedades1->Col() == 0 && gpropriedades1->Row() <= LinhasFixasDePropriedades)
        Key = 0;
}

// The association grid is repainted too, because its yellow marking depends on the property names.
void TFEditorDeObjetos1::SaidoTexto() {
    AtualizaPrevia();
    objs->Refresh();
    gassociacoes1->Invalidate();
}

void TFEditorDeObjetos1::gassociacoes1DrawCell(int ACol, int ARow, TRect R) {
    if ((ACol != 0 && ACol != 2) || ARow < 1)
        return;
    TCanvas& C = gassociacoes1->Canvas();
    const int h = R.Bottom - R.Top;
    // The "..." button is a square as wide as the row is high, drawn at the cell's right edge.
    const TRect B = Rect(R.Right - h, R.Top, R.Right - 1, R.Bottom - 1);
    C.Pen().SetMode(pmCopy);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetColor(clBlack);
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(clBtnFace);
    C.Rectangle(B.Left, B.Top, B.Right, B.Bottom);
    C.Brush().SetStyle(bsClear);
    C.Font().SetColor(clBlack);
    C.TextOut(B.Left + 2, B.Top + 2, "...");
    // Shadow lines on the bottom and right and highlight lines on the top and left give the button
    // a raised look.
    C.Pen().SetColor(clBtnShadow);
    C.MoveTo(B.Left + 1, B.Bottom - 2);
    C.LineTo(B.Right - 2, B.Bottom - 2);
    C.LineTo(B.Right - 2, B.Top);
    C.Pen().SetColor(clBtnHighlight);
    C.MoveTo(B.Left + 1, B.Bottom - 3);
    C.LineTo(B.Left + 1, B.Top + 1);
    C.LineTo(B.Right - 2, B.Top + 1);
}

void TFEditorDeObjetos1::gassociacoes1KeyDown1GEX(std::uint16_t& Key) {
    // Column 1 of the associations cannot be typed in; the SelectCell handler also turns editing
    // off there.
    if (gassociacoes1->Col() == 1 && !Seta(Key))
        Key = 0;
}

void TFEditorDeObjetos1::gassociacoes1KeyPressGEX(char& Key) {
    if (gassociacoes1->Col() == 1)
        Key = 0;
}

bool TFEditorDeObjetos1::gassociacoes1SelectCell(int ACol, int) {
    // Column 0 is typed in too: the object browser that fills it from its "..." button is not
    // part of this editor yet, and without it no association could be made.
    TGridOptions O = gassociacoes1->Options();
    O.Set(goEditing, ACol != 1);
    gassociacoes1->SetOptions(O);
    return true;
}

void TFEditorDeObjetos1::gassociacoes1Atributo(TColor& Cor, int Col, int Lin, const AnsiString& Texto) {
    if ((Col != 0 && Col != 2) || Lin < 1)
        return;
    // A text starting with '=' is marked yellow. So is nonblank text without a '.' unless it
    // matches a property name, ignoring case: "largura" stays plain if a row is named "Largura".
    bool Amarelo = !Texto.empty() && Texto[0] == '=';
    if (!Amarelo && !Trim(Texto).empty() && Texto.find('.') == AnsiString::npos) {
        Amarelo = true;
        // The scan stops at the first empty name, so names below a gap are not matched.
        for (int L = 1; L < gpropriedades1->RowCount() && !gpropriedades1->Cells(0, L).empty(); ++L)
            if (AnsiCompareText(gpropriedades1->Cells(0, L), Texto) == 0)
                Amarelo = false;
    }
    if (Amarelo)
        Cor = static_cast<TColor>(0x00FFFF);
}

std::vector<int> TFEditorDeObjetos1::Escalas() const {
    std::vector<int> Lista;
    for (int I = 0; I < objs->NumeroDeObjetos(); ++I)
        if (objs->PegaObjeto(I)->Tipo == tvEscala)
            Lista.push_back(I);
    return Lista;
}

void TFEditorDeObjetos1::gassociacoes1TCombo(bool& Tem, int& Linhas) {
    const auto Lista = Escalas();
    // A combo appears only in column 3 below the header and only when the canvas holds a scale; it
    // offers one line per scale.
    Tem = gassociacoes1->ComboCol == 3 && gassociacoes1->ComboLin >= 1 && !Lista.empty();
    if (Tem)
        Linhas = static_cast<int>(Lista.size());
}

void TFEditorDeObjetos1::NomeDaEscala(int Linha, AnsiString& Texto) {
    // Line k (from 1) of the list is the k-th scale in list order.
    const auto Lista = Escalas();
    if (Linha >= 1 && Linha <= static_cast<int>(Lista.size())) {
        Texto = TextoDoObjeto(*objs->PegaObjeto(Lista[static_cast<std::size_t>(Linha - 1)]));
        // A scale's text is cut at its first '|', so only the part before it is shown.
        if (const auto Barra = Texto.find('|'); Barra != AnsiString::npos)
            Texto.resize(Barra);
    }
}

void TFEditorDeObjetos1::SBM1Click() {
    // The current row is deleted only after the user confirms. The repaint that follows keeps the
    // preview in step.
    if (Confirma("Deseja eliminar esta linha (associação)?"_a)) {
        gassociacoes1->apagalinha(gassociacoes1->Row());
        SaidoTexto();
    }
}
