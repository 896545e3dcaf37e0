// TFEditorDeObjetos1: construction, the canvas and list handlers, the document and the menu.
#include "apps/panorel/panorel1.h"

#include "apps/panorel/Documento.h"
#include "apps/panorel/Ferramentas.h"
#include "data/grid/GEX.h"
#include "editor2d/atributos/AObjPropy1.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/MensagemDeErro.h"
#include "foundation/aleph.h"
#include "foundation/controls/ACorSeleciona.h"
#include "foundation/controls/ASBM.h"
#include "foundation/controls/VSplit.h"
#include "foundation/drawing/MPanel.h"
#include "foundation/toolbars/Amulfig.h"
#include "foundation/toolbars/DockFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Builders.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

#include <filesystem>
#include <new>

namespace {

// The kind (and sub-kind) each palette tool draws.
struct TFerramenta {
    // Tipo is what Mulfig1DepoisSeleciona copies into the canvas template's Tipo; SubTipo goes
    // into the template's SubTipo and is non-zero only for the polygon.
    std::int32_t Tipo, SubTipo;
};
// Indexed by palette position, in the same order as NomesDasFerramentas. Mulfig1DepoisSeleciona
// turns any value outside 0 to NumFerramentas - 1 into 0, so the index stays in range while the
// size here equals NumFerramentas. Entry 0, the pointer, is never read: the pointer returns before
// the template is set.
constexpr TFerramenta TiposDasFerramentas[9] = {
    {0, 0}, {tvLinha3D, 0}, {tvPoligono, stPoligono}, {tvElipse, 0}, {tvRetangulo3D, 0},
    {tvRetangulo, 0}, {tvEscala, 0}, {tvTexto, 0}, {tvLinhas, 0},
};

// The list buttons' pictures: a black triangle up (one place back) or down.
const TBitmap& Seta(bool ParaCima) {
    // Static, so the reference handed to SetGlyph stays valid for the program's whole run. The two
    // 9 x 5 pictures are drawn only once.
    static TBitmap Cima(9, 5), Baixo(9, 5);
    // A function-local static is initialised once, on the first call, so the lambda paints both
    // arrows together however many buttons ask for them.
    static const bool Feitas = [] {
        for (TBitmap* B : {&Cima, &Baixo}) {
            TCanvas& C = B->Canvas();
            C.Brush().SetColor(clBtnFace);
            C.FillRect(Rect(0, 0, 9, 5));
            C.Brush().SetColor(clBlack);
            C.Pen().SetColor(clBlack);
            // For the up arrow the base lies on row 4 and the tip on row 0, giving (0,4), (8,4),
            // (4,0). The down arrow mirrors it with (0,0), (8,0), (4,4).
            const bool Up = B == &Cima;
            const TPoint P[3] = {Point(0, Up ? 4 : 0), Point(8, Up ? 4 : 0), Point(4, Up ? 0 : 4)};
            C.Polygon(P);
        }
        return true;
    }();
    (void)Feitas;
    return ParaCima ? Cima : Baixo;
}

} // namespace

// The Cria steps must run before LigaEventos, which hooks handlers onto the palette, canvas, list,
// buttons, grids and preview they create. CriaGrades must follow CriaPaineis, because it places
// its panels in VSplit3 and VSplit4.
TFEditorDeObjetos1::TFEditorDeObjetos1(TComponent* AOwner) : TForm(AOwner) {
    SetName("FEditorDeObjetos1");
    SetCaption(AnsiString(TituloDoEditor));
    SetBounds(0, 0, 800, 513);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    CriaMenu();
    CriaPaineis();
    CriaGrades();
    LigaEventos();
    CriaNavegador();

    // FormCreate.
    objs->SetEditing(true);
    // The "objs/" folder is made here when it is missing. The save dialog starts in the same
    // folder.
    OpenDialog1->InitialDir = PastaDosDocumentos(PastaPrograma);
    SaveDialog1->InitialDir = OpenDialog1->InitialDir;
    MPanel1->BordaTracejada = true;
    // The template's kind is set while drawing is off. The palette's choice replaces it once a
    // tool other than the pointer is picked.
    objs->Template().Tipo = tvLinha3D;
    objs->SetDesenhando(false);
    // Writes the titles and the eight fixed property rows, so a form opened without a document
    // already holds a new document's defaults. It needs the grids that CriaGrades made.
    IniciaGrades();
    gassociacoes1->ModoCombo = true;
    SetWindowState(wsMaximized);
}

TFEditorDeObjetos1::~TFEditorDeObjetos1() = default;

void TFEditorDeObjetos1::CriaMenu() {
    MainMenu1 = new TMainMenu(this);
    TMenuItem* Root = MainMenu1->Items();
    auto* Arquivo = NewMenuItem(this, Root, "&Arquivo");
    Novo1 = NewMenuItem(this, Arquivo, "&Novo", 0, [this] { Novo1Click(); });
    Abrir1 = NewMenuItem(this, Arquivo, "&Abrir...", 0, [this] { Abrir1Click(); });
    Savar1 = NewMenuItem(this, Arquivo, "Salvar", scCtrl | 'S', [this] { Savar1Click(); });
    Salvarcomo1 = NewMenuItem(this, Arquivo, "Salvar como...", 0, [this] { Salvarcomo1Click(); });
    Sair1 = NewMenuItem(this, Arquivo, "&Sair", 0, [this] { Close(); });
    auto* Editar = NewMenuItem(this, Root, "&Editar");
    Desfazer1 = NewMenuItem(this, Editar, "Desfazer", scCtrl | 'Z', [] {});
    Copiar1 = NewMenuItem(this, Editar, "Copiar", scCtrl | 'C', [this] { Copiar1Click(); });
    Colar1 = NewMenuItem(this, Editar, "Colar", scCtrl | 'V', [this] { Colar1Click(); });
    // Delete, like Ctrl+C, Ctrl+V and Ctrl+Z, is withheld by IsShortCut while a grid cell is being
    // edited. Apagar1Click also does nothing unless the canvas or the list has the focus.
    Apagar1 = NewMenuItem(this, Editar, "Apagar", VK_DELETE, [this] { Apagar1Click(); });
    EnviaParaTras1 = NewMenuItem(this, Editar, "Enviar para trás de tudo"_a, 0, [this] {
        objs->EnviaParaTras();
        objs->Refresh();
    });
    TrazParaFrente1 = NewMenuItem(this, Editar, "Trazer para a frente de tudo", 0, [this] {
        objs->TrazParaFrente();
        objs->Refresh();
    });
    UmParaTras1 = NewMenuItem(this, Editar, "Enviar para trás"_a, 0, [this] { MoveUmLugar(false); });
    UmParaFrente1 = NewMenuItem(this, Editar, "Trazer para frente", 0, [this] { MoveUmLugar(true); });
    // Both moves stay reachable through the two arrow buttons beside the list, which call the same
    // MoveUmLugar.
    UmParaTras1->SetVisible(false);
    UmParaFrente1->SetVisible(false);
    auto* Ajuda = NewMenuItem(this, Root, "&?");
    Sobre1 = NewMenuItem(this, Ajuda, "&Sobre...", 0,
                         [] { Aviso("ZENT - Editor de objetos visuais para o supervisório Tavrix"_a); });
    SetMenu(MainMenu1);
}

void TFEditorDeObjetos1::CriaPaineis() {
    DockFloat1 = new TDockFloat(this);
    DockFloat1->SetName("DockFloat1");
    DockFloat1->SetParent(this);
    ToolbarFloat2 = new TToolbarFloat(this);
    ToolbarFloat2->SetName("ToolbarFloat2");
    ToolbarFloat2->SetCaption("Ferramentas");
    ToolbarFloat2->SetCloseButton(false);
    ToolbarFloat2->SetDefaultDock(DockFloat1);
    // The palette: radio buttons, so the tool in use shows down until another is chosen.
    Mulfig1 = new TMulfig(this);
    Mulfig1->SetName("Mulfig1");
    Mulfig1->Tipo = 0;
    Mulfig1->Individual = true;
    Mulfig1->SemEvento = false;
    Mulfig1->MostraHints = true;
    // CarregaFerramentas ends with Loaded, which turns the figures' grey into the face colour. It
    // must therefore come after the palette's settings above.
    CarregaFerramentas(*Mulfig1);
    Mulfig1->SemEvento = true;
    // With SemEvento on, the pointer shows as down without raising the selection event.
    Mulfig1->SetValor(0);
    Mulfig1->SemEvento = false;
    // One row of nine buttons of LargX + DX, inside the margins.
    Mulfig1->SetBounds(0, 0, 2 * Mulfig1->BordaX + NumFerramentas * (Mulfig1->LargX + Mulfig1->DX), Mulfig1->LargY - 1);
    Mulfig1->SetParent(ToolbarFloat2);
    ToolbarFloat2->SetDockedTo(DockFloat1);

    // Canvas area above, grids below (131 pixels from the bottom).
    VSplit1 = new TVSplit(this);
    VSplit1->SetParent(this);
    VSplit1->SetAlign(alClient);
    VSplit1->SetHorizontal(false);
    VSplit1->SetContrario(true);
    VSplit1->SetPosic(131);

    // Canvas left, list of names right (153 pixels).
    VSplit2 = new TVSplit(this);
    VSplit2->SetParent(VSplit1);
    VSplit2->SetHorizontal(true);
    VSplit2->SetContrario(true);
    VSplit2->SetPosic(153);

    MPanel1 = new TMPanel(this);
    MPanel1->SetParent(VSplit2);
    MPanel1->SetBevelOuter(bvLowered);
    MPanel1->SetBorderWidth(7);
    objs = new TObjPropy(this);
    objs->SetName("objs");
    objs->SetParent(MPanel1);
    objs->SetAlign(alClient);
    // The design's size. DesenhaExecucao swaps in the preview's or the icon's size for one drawing
    // and then restores these values.
    objs->Largura = 617;
    objs->Altura = 280;
    objs->ox2 = 100;
    objs->oy2 = 100;
    objs->CorFrente = clBlack;
    objs->CorFundo = clWindow;
    objs->XEsquerda = 1;
    objs->YTopo = 1;
    objs->GradeX = 1;
    objs->GradeY = 1;
    objs->Grade = true;
    objs->Adiciona = true;
    objs->SetZoom(100);

    auto* Lado = new TPanel(this);
    Lado->SetParent(VSplit2);
    Lado->SetBevelOuter(bvNone);
    auto* Botoes = new TPanel(this);
    Botoes->SetParent(Lado);
    Botoes->SetAlign(alRight);
    Botoes->SetWidth(24);
    Botoes->SetBevelOuter(bvNone);
    // The upper button, with the up arrow, calls MoveUmLugar(false). The lower one calls
    // MoveUmLugar(true); both are wired in LigaEventos.
    BitBtn2 = NewControl<TSBM>(this, Botoes, Bounds(0, 0, 24, 38));
    BitBtn2->SetGlyph(Seta(true));
    BitBtn2->SetHint("Um lugar para trás"_a);
    BitBtn8 = NewControl<TSBM>(this, Botoes, Bounds(0, 38, 24, 38));
    BitBtn8->SetGlyph(Seta(false));
    BitBtn8->SetHint("Um lugar para a frente");
    Lista1 = new TListBox(this);
    Lista1->SetName("Lista1");
    Lista1->SetParent(Lado);
    Lista1->SetAlign(alClient);
    // List positions are shape indexes: Lista1Click copies every selected item into the canvas's
    // selection.
    Lista1->SetMultiSelect(true);

    // Grids left, preview right (146 pixels).
    VSplit3 = new TVSplit(this);
    VSplit3->SetParent(VSplit1);
    VSplit3->SetHorizontal(true);
    VSplit3->SetContrario(true);
    VSplit3->SetPosic(146);
    // Property grid left (248 pixels), association grid right.
    VSplit4 = new TVSplit(this);
    VSplit4->SetParent(VSplit3);
    VSplit4->SetHorizontal(true);
    VSplit4->SetPosic(248);
}

void TFEditorDeObjetos1::CriaGrades() {
    const auto Cabecalho = [this](TWinControl* Pai, const AnsiString& Texto) {
        auto* Painel = new TPanel(this);
        Painel->SetParent(Pai);
        auto* Titulo = new TPanel(this);
        Titulo->SetParent(Painel);
        Titulo->SetAlign(alTop);
        Titulo->SetHeight(18);
        Titulo->SetAlignment(taLeftJustify);
        Titulo->SetCaption(Texto);
        return std::pair{Painel, Titulo};
    };

    auto [PainelProp, TituloProp] = Cabecalho(VSplit4, " Propriedades");
    gpropriedades1 = new TGEX(this);
    gpropriedades1->SetName("gpropriedades1");
    gpropriedades1->SetParent(PainelProp);
    gpropriedades1->SetAlign(alClient);
    gpropriedades1->SetColCount(3);
    // 25 rows hold the title, the 8 fixed rows and 16 user rows. Reading a document with more rows
    // grows the grid (Garante in Documento.cpp).
    gpropriedades1->SetRowCount(25);
    gpropriedades1->SetFixedCols(0);
    gpropriedades1->SetFixedRows(1);
    gpropriedades1->SetColWidths(0, 107);
    gpropriedades1->SetColWidths(1, 95);
    gpropriedades1->SetColWidths(2, 90);
    gpropriedades1->SetOptions(TGridOptions(gpropriedades1->Options()).Include(goEditing));
    gpropriedades1->SoNumeros = true;
    gpropriedades1->ComboCol = 1;
    gpropriedades1->FormatoFixo = "0.########";
    gpropriedades1->SetLeftCol(0);
    gpropriedades1->SetCol(0);

    auto [PainelAssoc, TituloAssoc] = Cabecalho(VSplit4, " Associações"_a);
    SBM1 = new TSBM(this);
    SBM1->SetParent(TituloAssoc);
    SBM1->SetAlign(alRight);
    SBM1->SetWidth(18);
    SBM1->SetCaption("-");
    gassociacoes1 = new TGEX(this);
    gassociacoes1->SetName("gassociacoes1");
    gassociacoes1->SetParent(PainelAssoc);
    gassociacoes1->SetAlign(alClient);
    gassociacoes1->SetColCount(9);
    // The document format keeps at most 250 associations. Their rows 1 to 250 need one more row
    // than this, which LeIniDoDocumento adds through Garante when a file holds that many.
    gassociacoes1->SetRowCount(250);
    gassociacoes1->SetFixedCols(0);
    gassociacoes1->SetFixedRows(1);
    const int Larguras[9] = {116, 39, 104, 68, 243, 38, 42, 64, 64};
    for (int C = 0; C < 9; ++C)
        gassociacoes1->SetColWidths(C, Larguras[C]);
    gassociacoes1->SetOptions(TGridOptions(gassociacoes1->Options()).Exclude(goEditing));
    gassociacoes1->ComboCol = 5;
    gassociacoes1->SetLeftCol(0);
    gassociacoes1->SetCol(0);

    MPreview1 = new TMPanel(this);
    MPreview1->SetName("MPreview1");
    MPreview1->SetParent(VSplit3);

    OpenDialog1 = new TOpenDialog(this);
    SaveDialog1 = new TSaveDialog(this);
    // The cast gives both entries one pointer type, so the braced list can be iterated. It
    // compiles only because TSaveDialog is related to TOpenDialog.
    for (TOpenDialog* D : {OpenDialog1, static_cast<TOpenDialog*>(SaveDialog1)}) {
        D->DefaultExt = "LOBJP";
        D->Filter = "Objetos visuais (*.lobjp)|*.lobjp";
    }
    OpenDialog1->Title = "Abrir";
    OpenDialog1->Options = TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist};
    SaveDialog1->Title = "Salvar";
    SaveDialog1->Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist};
    cd = new TCorSeleciona(this);
}

void TFEditorDeObjetos1::LigaEventos() {
    Mulfig1->OnDepoisSeleciona = [this](TObject*) { Mulfig1DepoisSeleciona(Mulfig1->Valor()); };
    objs->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        if (objs->CanFocus())
            objs->SetFocus();
    };
    objs->OnAntesDesenha = [this](TObject*) { objsAntesDesenha(); };
    objs->OnAplicaAssociacoes = [this](TObjPropy&) { objsAplicaAssociacoes(); };
    objs->OnDepoisDesenha = [this](TObject*) { objsDepoisDesenha(); };
    objs->OnFocou = [this](TObject*, int) { objsFocou(); };
    objs->OnDesenhaObjetoVetorial = [this](TObject*, int, void* o, void*, void*, int x1, int y1, int x2,
                                           int y2, TCanvas* c, int&) {
        objsDesenhaObjetoVetorial(o, x1, y1, x2, y2, c);
    };
    objs->OnAtitudeDoObjetoVetorial = [this](TObject*, TObjetoVetorial*, void*, void*, int&) {
        objsAtitudeDoObjetoVetorial();
    };
    // A change is recorded by ORing, so an edit that returns false does not clear a change made
    // earlier.
    objs->EditaAtributos = [this](TObjPropy* Canvas, int Indice, TObjetoVetorial* Objeto) {
        const bool Ok = EditaAtributos(Canvas, Indice, Objeto, gassociacoes1, gpropriedades1);
        FModificado = FModificado || Ok;
        return Ok;
    };
    MPreview1->OnPaint = [this](TObject*) { MPreview1Paint(); };
    Lista1->OnClick = [this](TObject*) { Lista1Click(); };
    // Double-clicking the list opens the focused shape's attribute editor through the same hook as
    // the canvas, so FModificado is updated there too.
    Lista1->OnDblClick = [this](TObject*) {
        if (objs->ShapeModel::Focused() >= 0 && objs->EditaAtributos)
            objs->EditaAtributos(objs, objs->ShapeModel::Focused(), objs->PegaObjeto(objs->ShapeModel::Focused()));
    };
    BitBtn2->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { MoveUmLugar(false); };
    BitBtn8->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { MoveUmLugar(true); };
    SBM1->OnClick = [this](TObject*) { SBM1Click(); };

    gpropriedades1->OnDrawCell = [this](TObject*, int C, int R, TRect Rect, TGridDrawState) {
        gpropriedades1DrawCell(C, R, Rect);
    };
    gpropriedades1->OnDblClick = [this](TObject*) { gpropriedades1DblClick(); };
    gpropriedades1->OnKeyDown1GEX = [this](TObject*, std::uint16_t& Key, TShiftState) {
        gpropriedades1KeyDown1GEX(Key);
    };
    gpropriedades1->OnKeyPressGEX = [this](TObject*, char& Key) { gpropriedades1KeyPressGEX(Key); };
    gpropriedades1->OnAtributo = [this](TObject*, TColor& Cor, TRect, TCanvas*, double&, int Col, int Lin,
                                        const AnsiString&) {
        // The current cell among them keeps the face colour: on the shadow colour the focus
        // frame's grey inner line would not show.
        if (Col == 0 && Lin >= 1 && Lin <= LinhasFixasDePropriedades)
            Cor = Col == gpropriedades1->Col() && Lin == gpropriedades1->Row() ? clBtnFace : clBtnShadow;
    };
    gpropriedades1->OnSaidoTexto = [this](TObject*) { SaidoTexto(); };

    gassociacoes1->OnDrawCell = [this](TObject*, int C, int R, TRect Rect, TGridDrawState) {
        gassociacoes1DrawCell(C, R, Rect);
    };
    // Column 1 is not saved (ColunasSalvas skips it) and always shows " =". Apagar1Click's check
    // of it therefore never finds a dot.
    gassociacoes1->OnTexto = [](TObject*, AnsiString& Texto, int Col, int Row) {
        if (Col == 1 && Row >= 1)
            Texto = " =";
    };
    gassociacoes1->OnKeyDown1GEX = [this](TObject*, std::uint16_t& Key, TShiftState) {
        gassociacoes1KeyDown1GEX(Key);
    };
    gassociacoes1->OnKeyPressGEX = [this](TObject*, char& Key) { gassociacoes1KeyPressGEX(Key); };
    gassociacoes1->OnSelectCell = [this](TObject*, int C, int R, bool& Pode) { Pode = gassociacoes1SelectCell(C, R); };
    gassociacoes1->OnAtributo = [this](TObject*, TColor& Cor, TRect, TCanvas*, double&, int Col, int Lin,
                                       const AnsiString& Texto) { gassociacoes1Atributo(Cor, Col, Lin, Texto); };
    gassociacoes1->OnTCombo = [this](TObject*, bool& Tem, int& Linhas) { gassociacoes1TCombo(Tem, Linhas); };
    // Drawing and clicking the combo both take their text from NomeDaEscala, so the list shown and
    // the value chosen agree.
    gassociacoes1->OnCDesenha = [this](TObject*, int Linha, AnsiString& Texto) { NomeDaEscala(Linha, Texto); };
    gassociacoes1->OnCClica = [this](TObject*, int Linha, AnsiString& Texto) { NomeDaEscala(Linha, Texto); };
    gassociacoes1->OnSaidoTexto = [this](TObject*) { SaidoTexto(); };
}

// Only the first argument is used. A name that resolves to no existing file leaves the new
// document open without a message.
void TFEditorDeObjetos1::AbreArgumentos(const std::vector<AnsiString>& Argumentos) {
    if (Argumentos.empty())
        return;
    // std::filesystem::current_path throws filesystem_error when the current folder cannot be
    // read.
    const AnsiString Nome = ResolveArgumento(Argumentos[0], PastaPrograma, FromHostPath(std::filesystem::current_path().string()));
    if (FileExists(Nome))
        AbreObjetoVisual(Nome);
}

// Tools.

void TFEditorDeObjetos1::Mulfig1DepoisSeleciona(int Valor) {
    // Any value outside the palette falls back to the pointer.
    if (Valor < 0 || Valor >= NumFerramentas)
        Valor = 0;
    if (Mulfig1->Valor() != Valor) {
        // Chosen from code (a shape drawn, a test): the palette shows it, without a second event.
        Mulfig1->SemEvento = true;
        Mulfig1->SetValor(Valor);
        Mulfig1->SemEvento = false;
        Mulfig1->Invalidate();
    }
    FFerramenta = Valor;
    // The shape count when the tool is chosen. objsDepoisDesenha drops the tool only once the
    // count differs. For example, with 3 shapes and the ellipse chosen, 3 is kept; a repaint with
    // 3 shapes keeps the ellipse, and after one is drawn, 4 ≠ 3 brings back the pointer.
    FObjetosAoEscolher = objs->NumeroDeObjetos();
    // Drawing is switched on and the sub-kind cleared before the pointer test. The pointer then
    // turns drawing off again, so no earlier sub-kind survives either way.
    objs->SetDesenhando(true);
    objs->Template().SubTipo = 0;
    if (Valor == 0) {
        objs->SetDesenhando(false);
        return;
    }
    objs->Template().Tipo = TiposDasFerramentas[Valor].Tipo;
    objs->Template().SubTipo = TiposDasFerramentas[Valor].SubTipo;
}

// Canvas.

void TFEditorDeObjetos1::objsAntesDesenha() {
    // What the last paint showed goes back to the design before the tables are read again.
    FOriginal.Restaura(*objs);
    // The tables are refilled from both grids before every canvas paint. The associations applied
    // during the paint then use the grids as they are now.
    AtualizaPrevia();
}

void TFEditorDeObjetos1::objsAplicaAssociacoes() {
    // FOriginal goes along with the shapes' values. The Restaura calls that follow a paint, and
    // that come before a save, an open or an edit, then bring the shapes back to the design.
    AplicaAssociacoes(*objs, &FOriginal);
}

void TFEditorDeObjetos1::objsDepoisDesenha() {
    FOriginal.Restaura(*objs);
    // The tool stays until a shape has been drawn with it: a repaint alone (an exposure, a
    // grid edit) must not take it away.
    if (FFerramenta != 0 && objs->NumeroDeObjetos() != FObjetosAoEscolher)
        Mulfig1DepoisSeleciona(0);
    MPreview1->Invalidate();
    AtualizaListaSeMudou();
}

void TFEditorDeObjetos1::objsFocou() {
    // The list's selection is cleared and rebuilt from the canvas's. The focused shape is set
    // last, so ItemIndex ends on it.
    for (int I = 0; I < Lista1->Items().Count(); ++I)
        Lista1->SetSelected(I, false);
    if (const auto* Selecao = objs->Selecao())
        for (const std::int32_t I : *Selecao)
            if (I >= 0 && I < Lista1->Items().Count()) {
                Lista1->SetSelected(I, true);
                Lista1->SetItemIndex(I);
            }
    const int F = objs->ShapeModel::Focused();
    if (F >= 0 && F < Lista1->Items().Count()) {
        Lista1->SetItemIndex(F);
        Lista1->SetSelected(F, true);
    }
}

void TFEditorDeObjetos1::objsDesenhaObjetoVetorial(void* objeto1, int x1, int y1, int x2, int y2, TCanvas* C) {
    const auto* O = static_cast<const TObjetoVetorial*>(objeto1);
    // Only scales and texts get a dotted frame, and only in editing. The preview and the icon,
    // drawn with editing off, show none.
    if (!objs->Editing() || !O || !C || (O->Tipo != tvEscala && O->Tipo != tvTexto))
        return;
    C->Pen().SetColor(clBlack);
    C->Pen().SetStyle(psDot);
    C->Pen().SetMode(pmCopy);
    C->Pen().SetWidth(1);
    C->Brush().SetStyle(bsClear);
    C->Rectangle(x1, y1, x2, y2);
    // The pen is put back to solid so later drawings on the canvas do not inherit the dots.
    C->Pen().SetStyle(psSolid);
}

void TFEditorDeObjetos1::objsAtitudeDoObjetoVetorial() {
    // After a shape's attitude changes, the list names are rebuilt and the scale rows are moved to
    // the top. The grid is then repainted to show the new order.
    AtualizaLista();
    EscalasPrimeiro();
    gassociacoes1->Invalidate();
}

void TFEditorDeObjetos1::DesenhaExecucao(TCanvas& C, int Largura, int Altura) {
    // The focus and size are saved because the run-time view changes both. The steps inside mirror
    // a canvas paint: Restaura, then AtualizaPrevia, then the associations, then drawing, then
    // Restaura.
    const int Focado = objs->ShapeModel::Focused();
    const int L = objs->Largura, A = objs->Altura;
    objs->Largura = Largura;
    objs->Altura = Altura;
    objs->SetEditing(false);
    objs->SetVisaoDeExecucao(true);
    try {
        FOriginal.Restaura(*objs);
        AtualizaPrevia();
        AplicaAssociacoes(*objs, &FOriginal);
        objs->DesenhaTudo(C);
    } catch (const Exception&) {
        // A picture that cannot be drawn is left as far as it got.
    }
    // Placed after the try so that a drawing stopped by an Exception also returns the shapes and
    // the editing state to the design.
    FOriginal.Restaura(*objs);
    objs->SetVisaoDeExecucao(false);
    objs->SetEditing(true);
    objs->Largura = L;
    objs->Altura = A;
    objs->SetFocused(Focado);
}

void TFEditorDeObjetos1::MPreview1Paint() {
    TCanvas& C = MPreview1->Canvas();
    C.Brush().SetColor(clBtnFace);
    C.Brush().SetStyle(bsSolid);
    C.Pen().SetColor(clBlack);
    C.Pen().SetStyle(psDot);
    C.Pen().SetMode(pmCopy);
    C.Pen().SetWidth(1); // the last shape drawn here may have left a wider pen
    // A dotted frame marks the preview's bounds. The run-time picture is drawn over it at the
    // panel's full size.
    C.Rectangle(0, 0, MPreview1->Width(), MPreview1->Height());
    C.Pen().SetStyle(psSolid);
    DesenhaExecucao(C, MPreview1->Width(), MPreview1->Height());
}

// List.

void TFEditorDeObjetos1::AtualizaLista() {
    TStrings& Items = Lista1->Items();
    Items.Clear();
    for (int I = 0; I < objs->NumeroDeObjetos(); ++I)
        Items.Add(NomeDoObjeto(*objs->PegaObjeto(I)));
    for (int I = 0; I < objs->NumeroDeObjetos(); ++I)
        if (objs->EstaSelecionado(I)) {
            Lista1->SetSelected(I, true);
            Lista1->SetItemIndex(I);
        }
}

void TFEditorDeObjetos1::AtualizaListaSeMudou() {
    const TStrings& Items = Lista1->Items();
    // The list is rebuilt only when the count or a name differs, not on every paint. For example,
    // with 3 items against 3 shapes, only a changed name triggers it.
    bool Mudou = Items.Count() != objs->NumeroDeObjetos();
    for (int I = 0; !Mudou && I < Items.Count(); ++I)
        Mudou = Items[I] != NomeDoObjeto(*objs->PegaObjeto(I));
    if (Mudou)
        AtualizaLista();
}

void TFEditorDeObjetos1::Lista1Click() {
    // A click that selects no item, such as one below the last item, leaves the canvas's selection
    // alone.
    if (Lista1->ItemIndex() < 0)
        return;
    objs->LimpaSelecao();
    for (int I = 0; I < Lista1->Items().Count(); ++I)
        if (Lista1->Selected(I))
            objs->Seleciona(I);
    objs->Refresh();
}

void TFEditorDeObjetos1::MoveUmLugar(bool ParaFrente) {
    // The list's current item is taken as the shape to move. After the move AtualizaLista
    // reselects from the canvas, so the highlight follows the moved shape.
    const int I = Lista1->ItemIndex();
    if (I < 0 || I >= objs->NumeroDeObjetos())
        return;
    objs->LimpaSelecao();
    objs->Seleciona(I);
    if (ParaFrente)
        objs->UmParaFrente();
    else
        objs->UmParaTras();
    objs->Refresh();
    AtualizaLista();
}

// Document.

void TFEditorDeObjetos1::IniciaGrades() { ::IniciaGrades(*gpropriedades1, *gassociacoes1); }
int TFEditorDeObjetos1::NumPropriedades() const { return ::NumPropriedades(*gpropriedades1); }
int TFEditorDeObjetos1::NumAssociacoes() const { return ::NumAssociacoes(*gassociacoes1); }

void TFEditorDeObjetos1::AtualizaPrevia() {
    // The tables are cleared and then filled in grid order, with table entry L - 1 taken from row
    // L. Each grid stops at its first row with an empty column 0, or at the first entry the tables
    // refuse.
    IniciaTabelas();
    for (int L = 1; L < gassociacoes1->RowCount() && !gassociacoes1->Cells(0, L).empty(); ++L)
        if (!PoeAssociacao(L - 1, gassociacoes1->Cells(0, L), gassociacoes1->Cells(2, L), gassociacoes1->Cells(3, L)))
            break;
    for (int L = 1; L < gpropriedades1->RowCount() && !gpropriedades1->Cells(0, L).empty(); ++L)
        if (!PoePropriedade(L - 1, gpropriedades1->Cells(0, L), gpropriedades1->Cells(1, L), gpropriedades1->Cells(2, L)))
            break;
}

// The rows whose object, the text before the first ".", is a scale are moved to the top, keeping
// their order. For example, A, S1, B, S2 becomes S1, S2, A, B.
void TFEditorDeObjetos1::EscalasPrimeiro() {
    std::vector<AnsiString> Tiradas;
    const int Ultima = gassociacoes1->ColCount() - 1;
    // L advances only when a row stays, because deleting a row moves the next one up into L.
    for (int L = 1; L < gassociacoes1->RowCount() && !gassociacoes1->Cells(0, L).empty();) {
        const AnsiString Objeto = gassociacoes1->Cells(0, L);
        const auto Ponto = Objeto.find('.');
        const int I = objs->AchaObjeto(Objeto.substr(0, Ponto));
        if (I >= 0 && objs->PegaObjeto(I)->Tipo == tvEscala) {
            Tiradas.push_back(gassociacoes1->plan2string(0, L, Ultima, L));
            gassociacoes1->apagalinha(L);
        } else {
            ++L;
        }
    }
    // The rows are inserted at row 1 from last to first, so the first row taken out ends on top.
    for (auto It = Tiradas.rbegin(); It != Tiradas.rend(); ++It) {
        gassociacoes1->inserelinha(1);
        gassociacoes1->string2plan(*It, 0, 1, Ultima, 1);
    }
}

void TFEditorDeObjetos1::MostraNome(const AnsiString& Nome) {
    SetCaption(AnsiString(TituloDoEditor) + " - " + ExtractFileName(Nome));
}

void TFEditorDeObjetos1::AbreObjetoVisual(const AnsiString& Nome) {
    // The design's values are back before the read. AbreDocumento raises before anything changes,
    // so a failed open leaves the current document as it was.
    FOriginal.Restaura(*objs);
    AnsiString NaoTerminada;
    try {
        AbreDocumento(Nome, *objs, *gpropriedades1, *gassociacoes1, &NaoTerminada);
    } catch (const Exception& E) {
        // A damaged or unreadable shapes file leaves the open document as it was.
        Aviso(FalhaAoAbrir(Nome, E));
        return;
    } catch (const std::bad_alloc&) {
        // Memory that cannot be had is a failure like the others, not the program's end.
        Aviso(FalhaAoAbrir(Nome, EOutOfMemory("Out of memory")));
        return;
    }
    // The name, the modified flag and the views change only after a successful open. A warning
    // about an unfinished save is shown once the canvas shows the opened document.
    FNomeAtual = Nome;
    FModificado = false;
    MostraNome(Nome);
    AtualizaLista();
    gassociacoes1->Invalidate();
    gpropriedades1->Invalidate();
    AtualizaPrevia();
    objs->Refresh();
    if (!NaoTerminada.empty())
        Aviso(NaoTerminada);
}

AnsiString TFEditorDeObjetos1::BytesDoIcone() {
    // The 24 x 24 icon has a black frame and holds the 16 x 16 run-time picture drawn at (3, 3).
    TBitmap Icone(24, 24);
    TCanvas& C = Icone.Canvas();
    C.Brush().SetColor(clBtnFace);
    C.Brush().SetStyle(bsSolid);
    C.Pen().SetColor(clBlack);
    C.Pen().SetStyle(psSolid);
    C.Rectangle(0, 0, 24, 24);
    TBitmap Figura(16, 16);
    TCanvas& F = Figura.Canvas();
    F.Brush().SetColor(clBtnFace);
    F.Brush().SetStyle(bsSolid);
    F.FillRect(Rect(0, 0, 16, 16));
    F.Pen().SetColor(clBlack);
    F.Pen().SetStyle(psDot);
    F.Brush().SetStyle(bsClear);
    F.Rectangle(0, 0, 16, 16);
    F.Pen().SetStyle(psSolid);
    DesenhaExecucao(F, 16, 16);
    C.Draw(3, 3, Figura);
    const auto Bytes = Icone.SaveToBytes();
    return AnsiString(Bytes.begin(), Bytes.end());
}

bool TFEditorDeObjetos1::SalvaObjetoVisual(const AnsiString& Nome) {
    // Restaura keeps the preview's applied values out of the saved shapes. EscalasPrimeiro puts
    // the scale rows first in the saved associations.
    FOriginal.Restaura(*objs);
    EscalasPrimeiro();
    AnsiString Icone;
    try {
        // Icone stays empty when drawing fails, and SalvaDocumento then writes no icon.
        Icone = BytesDoIcone();
    } catch (const Exception&) {
        // An icon that cannot be drawn leaves the old one; the document is saved all the same.
    }
    AnsiString Erro;
    const bool Salvo = SalvaDocumento(Nome, *objs, *gpropriedades1, *gassociacoes1, Icone, Erro);
    // The canvas is refreshed whether or not the save worked, since the steps above may have
    // changed what it shows.
    objs->Refresh();
    if (!Salvo) {
        Aviso("O objeto visual não foi salvo.\n"_a + Erro);
        return false;
    }
    // The name changes only on success, so a failed Save As keeps the old name in the title and
    // for Save.
    FNomeAtual = Nome;
    FModificado = false;
    MostraNome(Nome);
    return true;
}

// Menu.

void TFEditorDeObjetos1::Novo1Click() {
    if (!Confirma("Deseja mesmo criar novo objeto visual?"))
        return;
    FOriginal.Restaura(*objs);
    objs->LimpaObjetos();
    objs->Refresh();
    AtualizaLista();
    IniciaGrades();
    FNomeAtual.clear();
    FModificado = false;
    SetCaption(AnsiString(TituloDoEditor));
}

void TFEditorDeObjetos1::Abrir1Click() {
    // The dialog opens on the current document's name.
    OpenDialog1->FileName = FNomeAtual;
    if (OpenDialog1->Execute())
        AbreObjetoVisual(OpenDialog1->FileName);
}

void TFEditorDeObjetos1::Savar1Click() {
    // A document never saved or opened has no name, so Save asks for one.
    if (FNomeAtual.empty())
        Salvarcomo1Click();
    else
        SalvaObjetoVisual(FNomeAtual);
}

void TFEditorDeObjetos1::Salvarcomo1Click() {
    SaveDialog1->FileName = FNomeAtual;
    if (SaveDialog1->Execute())
        SalvaObjetoVisual(SaveDialog1->FileName);
}

// The walk goes up the parent chain from the active control, so a cell editor inside the grid
// counts as the grid.
bool TFEditorDeObjetos1::GradeFocada(const TGEX* Grade) const {
    // The grid's cell editor is the grid's for the commands.
    const TWinControl* Focado = ActiveControl();
    for (const TControl* C = Focado; C; C = C->Parent())
        if (C == Grade)
            return true;
    return false;
}

// The active control differs from G only while a cell editor inside it has the focus, that is,
// during an edit.
bool TFEditorDeObjetos1::EditandoCelula() const {
    for (const TGEX* G : {gpropriedades1, gassociacoes1})
        if (GradeFocada(G) && G->EditorMode() && ActiveControl() != G)
            return true;
    return false;
}

// Returning false leaves these four keys to the cell editor instead of the menu, so Delete, copy,
// paste and undo act on the cell's text.
bool TFEditorDeObjetos1::IsShortCut(std::uint16_t Key, TShiftState Shift) {
    const TShortCut Atalho = ShortCut(Key, Shift);
    if (EditandoCelula() && (Atalho == VK_DELETE || Atalho == (scCtrl | 'C') || Atalho == (scCtrl | 'V') ||
                             Atalho == (scCtrl | 'Z')))
        return false;
    return TForm::IsShortCut(Key, Shift);
}

// The command goes to the grid that has the focus; anything else copies the selected shapes.
void TFEditorDeObjetos1::Copiar1Click() {
    if (GradeFocada(gpropriedades1))
        gpropriedades1->copia();
    else if (GradeFocada(gassociacoes1))
        gassociacoes1->copia();
    else
        objs->CopiaObjetos();
}

void TFEditorDeObjetos1::Colar1Click() {
    if (GradeFocada(gpropriedades1))
        gpropriedades1->cola();
    else if (GradeFocada(gassociacoes1))
        gassociacoes1->cola();
    else {
        FOriginal.Restaura(*objs);
        objs->ColaObjetos();
        objs->Refresh();
        AtualizaLista();
    }
}

void TFEditorDeObjetos1::Apagar1Click() {
    // Delete acts only from the canvas or the list, so a key meant for a grid never removes
    // shapes.
    if (ActiveControl() != objs && ActiveControl() != Lista1)
        return;
    FOriginal.Restaura(*objs);
    objs->ApagaSelecionados();
    // The rows of shapes that are gone go too: column 0 or 1 naming, before its ".", no
    // shape. (Column 1 holds no text: it only shows " =".)
    for (int L = 1; L < gassociacoes1->RowCount() && !gassociacoes1->Cells(0, L).empty();) {
        bool Apaga = false;
        for (const int C : {0, 1}) {
            const AnsiString Texto = gassociacoes1->Cells(C, L);
            const auto Ponto = Texto.find('.');
            // A text without "." is kept. A text with one is deleted only when no shape has the
            // name before the dot.
            if (Ponto != AnsiString::npos && objs->AchaObjeto(Texto.substr(0, Ponto)) < 0)
                Apaga = true;
        }
        // L stays put after a deletion, because the next row moves up into it.
        if (Apaga)
            gassociacoes1->apagalinha(L);
        else
            ++L;
    }
    objs->Refresh();
    AtualizaLista();
    gassociacoes1->Invalidate();
}
