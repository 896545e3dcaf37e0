// TGEX: construction, the cell model (display texts, protected and yes/no cells), colour and
// level tables, the row operations and width fitting, and the hooks it overrides.
#include "data/grid/GEX.h"

#include "foundation/IArqMem.h"
#include "foundation/IMem32.h"
#include "data/grid/GEXCombo.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>

namespace {

// A cell whose text contains this byte is a yes/no cell. The byte followed by 0 or 1 stores the
// answer, and any other text holding the byte shows blank.
constexpr char SimNao = '\xDE'; // "Þ": a yes/no cell

bool Blank(std::string_view S) { return Trim(S).empty(); }

// The first character once every blank is gone, 0 for a blank text.
char FirstNonBlank(std::string_view S) {
    for (const char C : S)
        if (C != ' ')
            return C;
    return 0;
}

} // namespace

TGEX::TGEX(TComponent* AOwner) : TStringGrid(AOwner) {
    SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goRangeSelect, goDrawFocusSelected, goColSizing,
                            goEditing, goThumbTracking});
    SetBorderStyle(bsNone);
    ParentCtl3D = false;
    Ctl3D = false;
    SetDefaultDrawing(false);
    SetDefaultRowHeight(17);
    SetParentFont(false);
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    // The list window is made with the grid as its owner and starts with the grid's font; WireList
    // then connects its events to the grid.
    FJanif = new TGEXLista(this);
    FJanif->Font().Assign(Font());
    WireList();
    // The grid's own keyboard rules are its OnKeyDown and OnKeyPress: a form that assigns
    // either replaces them, and owners hook in through OnKeyDown1GEX, OnKeyDownGEX and
    // OnKeyPressGEX instead.
    OnKeyDown = [this](TObject* Sender, std::uint16_t& Key, TShiftState Shift) { GEXKeyDown(Sender, Key, Shift); };
    OnKeyPress = [this](TObject* Sender, char& Key) { GEXKeyPress(Sender, Key); };
}

TGEX::~TGEX() = default;

void TGEX::Loaded() {
    TStringGrid::Loaded();
    if (CamposVerticais)
        FEditorSingleBorder = true;
    // Runs after streaming, so the tables are dropped and rebuilt to match the loaded ColCount and
    // RowCount; CriaCores alone would keep the tables already made.
    if (TemPropCor) {
        FCorFundo.reset();
        FCorFonte.reset();
        CriaCores();
    }
    if (AcertaFontesGrandes) {
        TCanvas& C = Canvas();
        C.Font().Assign(Font());
        // The row height only grows. With a text height of 16, Wanted is 18, so a default of 17
        // becomes 18 while a default of 20 stays.
        const int Wanted = C.TextHeight("Hj") + 2;
        if (DefaultRowHeight() < Wanted)
            SetDefaultRowHeight(Wanted);
    }
}

// Operations -------------------------------------------------------------------------------

void TGEX::Calcula() {
    if (OnCalcula)
        OnCalcula(this);
}

void TGEX::CriaCores() {
    // Builds the tables once; later calls, and any call without TemPropCor, do nothing.
    if (!TemPropCor || FCorFundo)
        return;
    FCorFundo = std::make_unique<TIArqMem>();
    FCorFonte = std::make_unique<TIArqMem>();
    FCorFundo->TamRegistro = 4;
    FCorFonte->TamRegistro = 4;
    cornormal();
}

void TGEX::cornormal() {
    if (!FCorFundo || !FCorFonte)
        return;
    const int N = ColCount() * RowCount();
    FCorFundo->Redimensiona(N);
    FCorFonte->Redimensiona(N);
    for (int Lin = 0; Lin < RowCount(); ++Lin)
        for (int Col = 0; Col < ColCount(); ++Col) {
            // The index is row-major, so with 5 columns cell (2, 3) is entry 17. Fixed cells start
            // as button face and the rest as window colour, all with window text.
            const int I = Col + Lin * ColCount();
            const bool Fixed = Col < FixedCols() || Lin < FixedRows();
            const std::int32_t Fundo = Fixed ? clBtnFace : clWindow;
            const std::int32_t Fonte = clWindowText;
            std::memcpy(FCorFundo->PonteiroDe(I), &Fundo, 4);
            std::memcpy(FCorFonte->PonteiroDe(I), &Fonte, 4);
        }
}

TColor TGEX::TableColor(const TIArqMem* Table, int Col, int Lin, TColor Default) const {
    if (!Table || Col < 0 || Lin < 0)
        return Default;
    // Computed in 64 bits so that large coordinates cannot overflow; an index past the int range
    // gives Default.
    const long long Index = static_cast<long long>(Col) + static_cast<long long>(Lin) * ColCount();
    if (Index > INT32_MAX - 1)
        return Default;
    // Reading may extend the table, which is why the const table is written through here.
    auto* Writable = const_cast<TIArqMem*>(Table);
    // A read past the table's end makes the entry exist first, as the table extends itself.
    Writable->GaranteIndice(static_cast<int>(Index));
    std::int32_t Value = 0;
    std::memcpy(&Value, Writable->PonteiroDe(static_cast<int>(Index)), 4);
    return Value;
}

TColor TGEX::CellBackground(int Col, int Lin) const { return TableColor(FCorFundo.get(), Col, Lin, clWindow); }
TColor TGEX::CellFontColor(int Col, int Lin) const { return TableColor(FCorFonte.get(), Col, Lin, clWindowText); }

int TGEX::nivellinha(int Linha) const {
    // Gives 0 when there is no table, when the row is outside it, or when its entries are too
    // short to hold the level byte.
    if (!RowLevels || Linha < 0 || Linha >= RowLevels->Total || RowLevels->TamElemento < 2)
        return 0;
    return static_cast<const std::uint8_t*>(RowLevels->PonteiroDe(Linha))[1];
}

// The rows below move whole, as a sort moves them: a row keeps the line of the file it was
// read from, so that a save writes it again as it stands. A negative row moves the rows as
// row 0 does (the texts above row 0 read empty); past the last row nothing moves.
void TGEX::inserelinha(int Linha) {
    if (const int First = std::max(Linha, 0); First < RowCount()) {
        // The last row's texts, lost, land in row First, which is then emptied.
        std::vector<int> Order{RowCount() - 1};
        for (int R = First; R < RowCount() - 1; ++R)
            Order.push_back(R);
        // Order lists, for each row from First down, the row whose texts it takes. With 5 rows and
        // Linha 2 it is {4, 2, 3}, so rows 2, 3 and 4 take old rows 4, 2 and 3.
        PermuteRows(First, Order);
    }
    for (int C = 0; C < ColCount(); ++C)
        SetCells(C, std::max(Linha, 0), AnsiString());
    // The level table opens an entry only for a row it already holds.
    if (RowLevels && Linha >= 0 && Linha < RowLevels->Total)
        RowLevels->AbreEspaco(Linha, 1, true);
}

void TGEX::apagalinha(int Linha) {
    if (const int First = std::max(Linha, 0); First < RowCount()) {
        // Row First's texts land in the last row, which is then emptied.
        std::vector<int> Order;
        for (int R = First + 1; R < RowCount(); ++R)
            Order.push_back(R);
        Order.push_back(First);
        // With 5 rows and Linha 2, Order is {3, 4, 2}: rows 2 and 3 take old rows 3 and 4, and row
        // 4 takes old row 2 before it is emptied.
        PermuteRows(First, Order);
        for (int C = 0; C < ColCount(); ++C)
            SetCells(C, RowCount() - 1, AnsiString());
    }
    if (RowLevels && Linha >= 0 && Linha < RowLevels->Total)
        RowLevels->ApagaFaixa(Linha, 1, true);
}

void TGEX::limpatudo() {
    for (int R = 0; R < RowCount(); ++R)
        for (int C = 0; C < ColCount(); ++C)
            SetCells(C, R, AnsiString());
}

void TGEX::PoeCell(int Col, int Lin, const AnsiString& Texto) { SetCells(Col, Lin, Texto); }

AnsiString TGEX::LeCell(int Col, int Lin) const {
    // Outside the grid LeCell reads empty, while PoeCell hands any coordinates to SetCells.
    if (Col < 0 || Lin < 0 || Col >= ColCount() || Lin >= RowCount())
        return AnsiString();
    return Cells(Col, Lin);
}

void TGEX::numeralinhas() {
    // Nothing is numbered when there are no data rows. Otherwise (0, 0) gets "#" and each data row
    // its own index, so with one fixed row the first data row reads "1".
    if (RowCount() <= FixedRows())
        return;
    SetCells(0, 0, "#");
    for (int R = FixedRows(); R < RowCount(); ++R)
        SetCells(0, R, std::to_string(R));
}

void TGEX::AjustaLarguras(int Opcoes) {
    const THourGlass Wait; // the cursor comes back even when measuring throws
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    for (int Col = 0; Col < ColCount(); ++Col) {
        // Opcoes bits: 8 skips fixed columns, 1 skips fixed rows and 2 skips data rows. Hidden
        // columns, which have negative widths, are never touched.
        if (ColHidden(Col) || ((Opcoes & 8) != 0 && Col < FixedCols()))
            continue;
        int Wanted = 0;
        for (int Lin = 0; Lin < RowCount(); ++Lin) {
            const bool FixedRow = Lin < FixedRows();
            if ((FixedRow && (Opcoes & 1) != 0) || (!FixedRow && (Opcoes & 2) != 0))
                continue;
            const AnsiString Text = Cells(Col, Lin);
            // The width of an extra "W" serves as the margin. A column whose measured cells are
            // all empty keeps its width, because Wanted stays 0.
            if (!Text.empty())
                Wanted = std::max(Wanted, C.TextWidth(Text + "W"));
        }
        // Widths were held as 16-bit values.
        Wanted = static_cast<std::int16_t>(Wanted);
        if (Wanted != 0 && Wanted != ColWidths(Col))
            SetColWidths(Col, Wanted);
    }
}

// The cell model ---------------------------------------------------------------------------

bool TGEX::Protected(int Col, int Lin) const {
    const AnsiString Text = Cells(Col, Lin);
    return !Text.empty() && Text[0] == '_';
}

bool TGEX::SectionRow(int Lin) const { return Cells(1, Lin) == "&&"; }

bool TGEX::TitleIsSlash(int Lin) const {
    const AnsiString Title = Trim(Cells(0, Lin));
    return !Title.empty() && Title[0] == '/';
}

AnsiString TGEX::textoexibido(int Col, int Lin) { return DisplayText(Col, Lin, Cells(Col, Lin)); }

// The display steps on a given text: the painter hands it the text without its "_" mark.
AnsiString TGEX::DisplayText(int Col, int Lin, AnsiString Text) {
    if (Text.find(SimNao) != AnsiString::npos) {
        if (Text == "\xDE" "0")
            Text = "Não"_a;
        else if (Text == "\xDE" "1")
            Text = "Sim"_a;
        else
            Text.clear();
    }
    if (CamposVerticais) {
        // In the vertical-fields layout, " &" in the title column shows empty; elsewhere the first
        // "/" after leading spaces is dropped, so "  /Nome" shows "  Nome".
        if (Col == 0 && Text == " &") {
            Text.clear();
        } else {
            const std::size_t First = Text.find_first_not_of(' ');
            if (First != AnsiString::npos && Text[First] == '/')
                Text.erase(First, 1);
        }
    }
    // OnTexto sees the text after these steps and may replace it.
    if (OnTexto && CanFire())
        OnTexto(this, Text, Col, Lin);
    return Text;
}

int TGEX::ultimalinha(int Chave) const {
    for (int R = RowCount() - 1; R >= FixedRows(); --R) {
        // With a key column only that column counts; with -1 any visible data column counts. When
        // no data row has text the result is 0, the same as for row 0.
        if (Chave != -1) {
            if (!Blank(Cells(Chave, R)))
                return R;
            continue;
        }
        for (int C = FixedCols(); C < ColCount(); ++C)
            if (!ColHidden(C) && !Blank(Cells(C, R)))
                return R;
    }
    return 0;
}

int TGEX::VisibleRow(int N) const {
    // Fixed rows count too. With heights 17, 0, 17, 17, N = 1 gives row 2.
    int Count = 0;
    for (int R = 0; R < RowCount(); ++R) {
        if (RowHidden(R))
            continue;
        if (Count == N)
            return R;
        ++Count;
    }
    return -1;
}

// Hooks ------------------------------------------------------------------------------------

TInplaceEdit* TGEX::CreateEditor() {
    auto* Edit = new TSuperInplaceEdit(this);
    // The editor gets a single border in the vertical-fields layout, and also once Loaded has set
    // FEditorSingleBorder.
    if (CamposVerticais || FEditorSingleBorder) {
        Edit->SetBorderStyle(bsSingle);
        Edit->Ctl3D = true;
    }
    Edit->Hide();
    return Edit;
}

bool TGEX::SelectCell(int ACol, int ARow) {
    if (RowHidden(ARow) || ColHidden(ACol))
        return false;
    if (CamposVerticais) {
        // The grid is repainted on every attempt, refused ones included. Section rows, rows titled
        // "/" and the title column are never selected.
        Invalidate();
        if (SectionRow(ARow) || TitleIsSlash(ARow) || ACol == 0)
            return false;
    }
    if (!TStringGrid::SelectCell(ACol, ARow))
        return false;
    // With SoNumeros, protected cells are refused even after the base has agreed.
    return !(SoNumeros && Protected(ACol, ARow));
}

AnsiString TGEX::GetEditText(int ACol, int ARow) {
    // Recorded first: EditCell, which the editor's key and focus handlers read, must name this
    // cell even when there is no editor.
    FTextCell = TGridCoord{ACol, ARow};
    const AnsiString Text = TStringGrid::GetEditText(ACol, ARow);
    TSuperInplaceEdit* Edit = Editor();
    if (!Edit)
        return Text;
    // Rows titled "/" in the vertical-fields layout get a read-only editor.
    Edit->SetReadOnly(CamposVerticais && FirstNonBlank(Cells(0, ARow)) == '/');
    if (TipoInplace == 1) {
        Edit->Font().SetColor(CorFonteInplace);
        Edit->SetColor(CorInplace);
    } else if (TipoInplace == 2) {
        // TipoInplace 2 takes the colours the cell would be painted with; when both steps run,
        // OnAtributo's result wins.
        if (CamposVerticais) {
            TColor Cor = clWindow;
            TCanvas& C = Canvas();
            camposverticaisatributo(ACol, ARow, C, Cor);
            Edit->Font().SetStyle(C.Font().Style());
            Edit->Font().SetColor(C.Font().Color());
            Edit->SetColor(Cor);
        }
        if (OnAtributo && CanFire()) {
            TColor Cor = clWindow;
            TCanvas& C = Canvas();
            // The canvas font is reset first, so the editor gets only what OnAtributo sets.
            C.Font().SetColor(clWindowText);
            C.Font().SetStyle({});
            double H1 = 1.0;
            OnAtributo(this, Cor, CellRect(ACol, ARow), &C, H1, ACol, ARow, Text);
            Edit->Font().SetStyle(C.Font().Style());
            Edit->Font().SetColor(C.Font().Color());
            Edit->SetColor(Cor);
        }
    }
    if (OwnLinhas)
        Edit->SetBorderStyle(bsSingle);
    return Text;
}

void TGEX::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    if (Cells(ACol, ARow).find(SimNao) != AnsiString::npos) {
        // A yes/no cell takes a value from the first character typed.
        if (Value.empty())
            return;
        // Only a first letter of N, S or Y (in any case) sets a value. "sim" stores the marker and
        // 1, "não" the marker and 0, and anything else the bare marker, which shows blank. The
        // base SetEditText is not called.
        const char First = AnsiUpperCase(Value.substr(0, 1))[0];
        AnsiString Stored = "\xDE";
        if (First == 'N')
            Stored = "\xDE" "0";
        else if (First == 'S' || First == 'Y')
            Stored = "\xDE" "1";
        SetCells(ACol, ARow, Stored);
        return;
    }
    // Calcula runs before the new text is stored, so OnCalcula reads the cell's previous text.
    if (Automatico)
        Calcula();
    TStringGrid::SetEditText(ACol, ARow, Value);
}

void TGEX::TopLeftChanged() {
    // Scrolling hides an open editor in the vertical-fields layout and flags it to be shown again.
    if (CamposVerticais && EditorShowing()) {
        HideEditor();
        FReshowEditor = true;
    }
    TStringGrid::TopLeftChanged();
    Invalidate();
}

bool TGEX::EditorShowing() const { return InplaceEditor() && InplaceEditor()->Visible(); }

void TGEX::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The base runs first, so the click's selection happens before the rest; ComboCol and ComboLin
    // take whatever cell MouseToCell reports.
    TStringGrid::MouseDown(Button, Shift, X, Y);
    const TGridCoord Cell = MouseToCell(X, Y);
    ComboCol = Cell.X;
    ComboLin = Cell.Y;
    if (CamposVerticais) {
        if (Cell.X == 0 && Cell.Y >= 0)
            SetRow(Cell.Y);
        return;
    }
    // Outside ModoCombo any click offers the list; in ModoCombo only a click on the cell's list
    // button does.
    if (!ModoCombo || OnListButton(Cell.X, Cell.Y, X))
        ApareceCombo(ComboCol, ComboLin);
}

void TGEX::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SIZE:
        TStringGrid::WndProc(Message);
        // After the base has resized, the vertical-fields layout is refitted and the editor is
        // shown again.
        camposverticaisresize();
        ShowEditor();
        return;
    case WM_ERASEBKGND:
        // Reporting the background as erased leaves all painting to the cells.
        Message.Result = 1;
        return;
    case WM_VSCROLL: {
        // Taken before the base handler, whose events may destroy the window; IsWindow checks it
        // before OnVScroll fires.
        const HWND Self = Handle();
        TStringGrid::WndProc(Message);
        TWMScroll Scroll;
        // The scroll code is the low word of WParam and the position is the high word.
        Scroll.ScrollCode = static_cast<int>(Message.WParam & 0xFFFF);
        Scroll.Pos = static_cast<int>((Message.WParam >> 16) & 0xFFFF);
        if (OnVScrollCompleto)
            OnVScrollCompleto(this, Scroll);
        if (IsWindow(Self) && OnVScroll)
            OnVScroll(this, GetScrollPos(SB_VERT));
        return;
    }
    default:
        TStringGrid::WndProc(Message);
    }
}

// TSuperInplaceEdit ------------------------------------------------------------------------

TSuperInplaceEdit::TSuperInplaceEdit(TGEX* AOwner) : TInplaceEdit(AOwner), FGex(AOwner) {}

void TSuperInplaceEdit::EditKeyPress(char& Key) {
    // After the base has handled the key, typing is dropped on rows titled "/" in the
    // vertical-fields layout.
    TInplaceEdit::EditKeyPress(Key);
    if (Key != 0 && FGex->CamposVerticais && FirstNonBlank(Trim(FGex->Cells(0, FGex->EditCell().Y))) == '/')
        Key = 0;
}

void TSuperInplaceEdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ACTIVATE:
        if (Message.WParam != WA_INACTIVE) {
            bool Confirma = true;
            // The title column of the vertical-fields layout always refuses activation. Otherwise
            // OnEntranoTexto may clear Confirma, and a refusal reaches the base as WA_INACTIVE.
            if (FGex->CamposVerticais && FGex->EditCell().X == 0)
                Confirma = false;
            else if (FGex->OnEntranoTexto && FGex->CanFire())
                FGex->OnEntranoTexto(this, Confirma);
            if (!Confirma)
                Message.WParam = WA_INACTIVE;
        }
        TInplaceEdit::WndProc(Message);
        return;
    case WM_KILLFOCUS: {
        // Saved first, so that OnSaidoTexto fires only if the window still exists after the base
        // handler.
        const HWND Self = Handle();
        TInplaceEdit::WndProc(Message);
        if (IsWindow(Self) && FGex->OnSaidoTexto && FGex->CanFire())
            FGex->OnSaidoTexto(this);
        return;
    }
    default:
        TInplaceEdit::WndProc(Message);
    }
}
