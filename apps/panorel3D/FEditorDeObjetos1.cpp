// TFEditorDeObjetos1: the form, its start-up, the document commands, the element list and
// the attribute bar. The editing in Tela1 with the mouse and keys is FEditorDeObjetos1Edicao.
#include "apps/panorel3D/FEditorDeObjetos1.h"

#include "apps/panorel3D/Figuras3D.h"
#include "editor3d/Desenho3DTexto.h"
#include "editor3d/Desenho3DTextura.h"
#include "editor3d/dialogs/FE3DAtributos1.h"
#include "foundation/aleph.h"
#include "foundation/MensagemDeErro.h"
#include "foundation/beth.h"
#include "foundation/controls/ACorSeleciona.h"
#include "foundation/controls/ALBox.h"
#include "foundation/controls/ASBM.h"
#include "foundation/controls/VSplit.h"
#include "foundation/drawing/MPanel.h"
#include "foundation/toolbars/Amulfig.h"
#include "maintenance/controls/Alspined.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Builders.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/FileFind.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Entry 0 of the texture combo. TexturaEscolhida turns index 0 into an empty texture name, and
// MostraElemento falls back to it for unknown textures.
constexpr const char* Nenhuma = "<nenhuma>";
constexpr const char* FiltroObjetos = "Objetos3D Tavrix (*.lobj3d)|*.lobj3d|Todos os arquivos (*.*)|*.*";
constexpr TColor CorInicial = 0x02465046;
constexpr int AlturaBarra = 58;

// nearbyint uses the current floating-point rounding mode, which is round-to-nearest unless it has
// been changed.
int Arredonda(double V) { return static_cast<int>(std::nearbyint(V)); } // halves to even

// Shows a value the program chose (a key, an insertion done) without choosing it again.
void MostraValor(TMulfig& M, int Valor) {
    // Equal values return early, so a bar that already shows the value is not repainted.
    if (M.Valor() == Valor)
        return;
    // SemEvento keeps OnDepoisSeleciona from firing. Otherwise EscolheFerramenta and the other
    // handlers would run again, and choosing a tool resets the insertion template.
    M.SemEvento = true;
    M.SetValor(Valor);
    M.SemEvento = false;
    M.Invalidate();
}

// Tela1: the OpenGL panel. It also tells the form when the GUI layer cancels what the mouse
// was doing (the capture lost, a box or another window coming up, the form going away): a
// right drag gets no release then, and would go on turning the camera with a free mouse.
class TTela3D : public TMPanel {
public:
    using TMPanel::TMPanel;
    // Set by CriaPaineis to CancelaArrastos.
    std::function<void()> OnCancela;

protected:
    void WndProc(TMessage& Message) override {
        // The form's handler runs first, and the message then still reaches TMPanel for its own
        // handling.
        if ((Message.Msg == WM_CANCELMODE || Message.Msg == CM_CANCELMODE) && OnCancela)
            OnCancela();
        TMPanel::WndProc(Message);
    }
};

} // namespace

AnsiString TituloDoDocumento(const AnsiString& Arquivo) {
    // An empty name gives "Objetos 3D - Nenhum arquivo". Otherwise only the file name is used,
    // without its folder.
    return "Objetos 3D - " + (Arquivo.empty() ? AnsiString("Nenhum arquivo") : ExtractFileName(Arquivo));
}

AnsiString TextoNaLista(const AnsiString& Nome) {
    if (Nome.starts_with("@escala|"))
        return " ESCALA ";
    // A name marked with '!' that has a '|' is shown as its first field without the marker,
    // followed by the part of its second field after the first '=' (or the whole field when there
    // is no '='). The size check ensures something follows the marker.
    if (Nome.size() > 1 && Nome[0] == '!' && Nome.find('|') != AnsiString::npos) {
        const AnsiString Campo = CampoDoTexto(2, Nome);
        const auto Igual = Campo.find('=');
        const AnsiString Tag = Igual == AnsiString::npos ? Campo : Campo.substr(Igual + 1);
        return CampoDoTexto(1, Nome).substr(1) + "    (" + Tag + ")";
    }
    // A name marked with '#' that has a '|' shows its first field without the marker and its third
    // field in parentheses.
    if (Nome.size() > 1 && Nome[0] == '#' && Nome.find('|') != AnsiString::npos)
        return CampoDoTexto(1, Nome).substr(1) + "    (" + CampoDoTexto(3, Nome) + ")";
    return Nome;
}

// The constructor builds only the controls. View stays null until Inicia runs on show, so every
// handler that touches the view checks View first.
TFEditorDeObjetos1::TFEditorDeObjetos1(TComponent* AOwner) : TForm(AOwner) {
    SetName("FEditorDeObjetos1");
    SetCaption("Editor de objetos 3D");
    KeyPreview = true;
    SetBounds(0, 0, 1000, 700);
    SetWindowState(wsMaximized);
    Font().SetName("MS Sans Serif");

    CriaMenus();
    CriaBarra();
    CriaPaineis();
    cor1 = new TCorSeleciona(this);
    cor1->SetColor(clBlack);
    cor1->ValorEditavel = true; // this editor's chooser lets the value be typed

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = FiltroObjetos;
    OpenDialog1->DefaultExt = "LOBJ3D";
    OpenDialog1->Title = "Abrir";
    OpenDialog1->Options = {ofHideReadOnly, ofPathMustExist, ofFileMustExist};
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = FiltroObjetos;
    SaveDialog1->DefaultExt = "LOBJ3D";
    SaveDialog1->Title = "Salvar";
    SaveDialog1->Options = {ofOverwritePrompt, ofHideReadOnly, ofPathMustExist};

    // Tela1 already exists here because CriaPaineis ran above.
    SetActiveControl(Tela1);
    OnShow = [this](TObject*) { Inicia(); };
    OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) { Tecla(Key, Shift); };
    // Cancel in PodeDescartar's box, or a failed save, keeps the form open.
    OnCloseQuery = [this](TObject*, bool& Pode) { Pode = PodeDescartar(); };
    OnClose = [this](TObject*, TCloseAction&) {
        if (View)
            ViewDestroy(*View);
    };
}

TFEditorDeObjetos1::~TFEditorDeObjetos1() {
    if (View) {
        // The scene's display list is freed while the view it belongs to still exists.
        ApagaLista(Doc.Cena);
        ViewDestroy(*View);
    }
}

void TFEditorDeObjetos1::CriaMenus() {
    MainMenu1 = new TMainMenu(this);
    TMenuItem* Raiz = MainMenu1->Items();
    TMenuItem* Arquivo = NewMenuItem(this, Raiz, "&Arquivo");
    Novo1 = NewMenuItem(this, Arquivo, "&Novo", 0, [this] { Novo(); });
    Abrir1 = NewMenuItem(this, Arquivo, "&Abrir...", 0, [this] { Abrir(); });
    Salvar1 = NewMenuItem(this, Arquivo, "&Salvar", ShortCut('S', {ssCtrl}), [this] { Salvar(); });
    NewMenuItem(this, Arquivo, "-");
    SalvarComo1 = NewMenuItem(this, Arquivo, "Salvar &como....", 0, [this] { SalvarComo(); });
    NewMenuItem(this, Arquivo, "-");
    Sair1 = NewMenuItem(this, Arquivo, "Sai&r", 0, [this] { Close(); });

    Editar1 = NewMenuItem(this, Raiz, "&Editar");
    // Opening the menu: "Desfazer" is enabled exactly when there is something to undo.
    Editar1->OnClick = [this](TObject*) { Desfazer1->SetEnabled(Doc.PodeDesfazer()); };
    Desfazer1 = NewMenuItem(this, Editar1, "Desfazer", ShortCut('Z', {ssCtrl}), [this] { Desfazer(); });
    Copiar1 = NewMenuItem(this, Editar1, "Copiar", ShortCut('C', {ssCtrl}), [this] { Doc.CopiaSelecao(); });
    Colar1 = NewMenuItem(this, Editar1, "Colar", ShortCut('V', {ssCtrl}), [this] {
        // The pasted copies need a rebuilt scene and a refilled element list before the bar can
        // show them.
        Doc.ColaSelecao();
        ReconstroiCena();
        AtualizaListaElementos();
        MostraSelecionado(); // the copies are the selection now
    });
    NewMenuItem(this, Editar1, "-");
    // Delete first drops an active insertion tool, and deletes the selection only when no tool is
    // active (see Apagar).
    Apagar1 = NewMenuItem(this, Editar1, "Apagar", ShortCut(VK_DELETE, {}), [this] { Apagar(); });
    NewMenuItem(this, Editar1, "-");
    Grade1 = NewMenuItem(this, Editar1, "Grade...", 0, [this] { Grade(); });
    LuzEsquerda1 = NewMenuItem(this, Editar1, "Luz esquerda", 0, [this] {
        LuzEsquerda1->SetChecked(!LuzEsquerda1->Checked());
        // LightSide 0 when checked and 1 otherwise. The item starts checked, matching the
        // LightSide = 0 that Inicia sets, and stays hidden.
        View->LightSide = LuzEsquerda1->Checked() ? 0 : 1;
        RecriaVista();
    });
    LuzEsquerda1->SetChecked(true);
    LuzEsquerda1->SetVisible(false);
    EdicaoNormal1 =
        NewMenuItem(this, Editar1, "Edição normal"_a, ShortCut(VK_ESCAPE, {}), [this] { EdicaoNormal(); });

    TMenuItem* Ajuda = NewMenuItem(this, Raiz, "&?");
    Sobre1 = NewMenuItem(this, Ajuda, "&Sobre...", 0, [this] { Sobre(); });
    SetMenu(MainMenu1);
}

// A figure bar of the top row: Botoes buttons of 23 x 26 from X, the hints from Lista; its
// value is set by the caller once the figures are in.
TMulfig* TFEditorDeObjetos1::BarraDeFiguras(const AnsiString& Nome, int X, int Botoes, const AnsiString& Lista) {
    auto* M = new TMulfig(this);
    M->SetName(Nome);
    M->W98 = false;
    M->DX = 1;
    M->DY = 1;
    M->LargX = 23;
    M->LargY = 26;
    M->BordaX = 1;
    M->BordaY = 2;
    M->Individual = true;
    M->MostraHints = true;
    M->Tipo = 0;
    M->SemEvento = true; // no choice is made while the bar is being built
    M->Lista().SetText(Lista);
    // The width is 24 px per button plus 1, so four buttons give 97 px.
    M->SetBounds(X, 1, Botoes * 24 + 1, 28);
    M->SetParent(Barra);
    // Events are enabled again only after the hints are in and the bar is parented.
    M->SemEvento = false;
    return M;
}

TLSpinEdit* TFEditorDeObjetos1::Spin(int X, int Y, int Min, int Max, int Passo) {
    auto* S = new TLSpinEdit(this);
    S->SetBounds(X, Y, 48, 22);
    S->SetMinValue(Min);
    S->SetMaxValue(Max);
    S->SetPasso(Passo);
    S->SetParent(Barra);
    S->Loaded();
    return S;
}

// Row 1 comes first: Mulfig1 value 0 is the cursor, and values 1 to 3 are the insertion tools that
// EscolheFerramenta turns into templates.
void TFEditorDeObjetos1::CriaBarra() {
    Barra = new TPanel(this);
    Barra->SetAlign(alTop);
    Barra->SetHeight(AlturaBarra);
    Barra->SetBevelOuter(bvNone);
    Barra->SetParent(this);

    // Row 1: the insertion tools, movement, axis and camera bars, and the view switches.
    Mulfig1 = BarraDeFiguras("Mulfig1", 4, 4, "Cursor\nCubo\nCilindro\nEsfera");
    Mulfig1->Lista2().SetText("Cursor\nCubo Chanfro\nCilindro\nEsfera");
    PoeFiguras(*Mulfig1, 4, FiguraDaFerramenta);
    Mulfig1->OnDepoisSeleciona = [this](TObject*) { EscolheFerramenta(Mulfig1->Valor()); };
    NewLabel(this, Barra, "Movimentação: "_a, 110, 6);
    MMovimento1 = BarraDeFiguras("MMovimento1", 186, 3,
                                 "Mover - Tecla G (grab)\nAlterar tamanho - Tecla S (scale)\n"
                                 "Rotacionar - Tecla R (rotate)");
    PoeFiguras(*MMovimento1, 3, FiguraDoMovimento);
    MMovimento1->OnDepoisSeleciona = [this](TObject*) { EscolheMovimento(MMovimento1->Valor()); };
    NewLabel(this, Barra, "Eixo: ", 290, 6);
    MEixo1 = BarraDeFiguras("MEixo1", 318, 4, "Eixo X (Tecla X)\nEixo Y (Tecla Y)\nEixo Z (Tecla Z)\nEixo XZ (Tecla Esc)");
    PoeFiguras(*MEixo1, 4, FiguraDoEixo);
    MEixo1->OnDepoisSeleciona = [this](TObject*) { EscolheEixo(MEixo1->Valor()); };
    NewLabel(this, Barra, "Visão:    "_a, 430, 6);
    Mulfig2 = BarraDeFiguras("Mulfig2", 472, 4,
                             "Visão xyz (Tecla 1)\nVisão XZ (Tecla 2)\nVisão XY (Tecla 3)\nVisão ZY (Tecla 4)"_a);
    Mulfig2->Lista2().SetText("xyz\nXZ\nXY\nZY");
    Mulfig2->Tipo = 1;
    // This must follow the creation of Mulfig1, MMovimento1 and MEixo1, because MostraNasBarras
    // sets all three. The camera bar Mulfig2 is not set by it.
    MostraNasBarras();
    Mulfig2->OnDepoisSeleciona = [this](TObject*) { EscolheCamera(Mulfig2->Valor()); };
    CPerspectiva1 = new TSBM(this);
    CPerspectiva1->SetBounds(590, 2, 23, 26);
    CPerspectiva1->SetCaption("P");
    CPerspectiva1->SetHint("Perspectiva");
    CPerspectiva1->SetShowHint(true);
    // A group of its own with AllowAllUp makes the button an independent toggle. It starts down,
    // and the mouse-up handler reads Down after the click has changed it.
    CPerspectiva1->SetGroupIndex(1);
    CPerspectiva1->SetAllowAllUp(true);
    CPerspectiva1->SetEstadoDuplo(true);
    CPerspectiva1->SetDown(true);
    CPerspectiva1->SetParent(Barra);
    CPerspectiva1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
        Perspectiva(CPerspectiva1->Down());
    };
    CSolidos1 = new TSBM(this);
    CSolidos1->SetBounds(615, 2, 23, 26);
    CSolidos1->SetCaption("S");
    CSolidos1->SetHint("Sólidos/Wireframe"_a);
    CSolidos1->SetShowHint(true);
    // A different group from the perspective button, so the two toggles do not affect each other.
    CSolidos1->SetGroupIndex(7);
    CSolidos1->SetAllowAllUp(true);
    CSolidos1->SetEstadoDuplo(true);
    CSolidos1->SetDown(true);
    CSolidos1->SetParent(Barra);
    CSolidos1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Solidos(CSolidos1->Down()); };

    // Row 2: the attributes of new and selected elements.
    const int Y = 30;
    NewLabel(this, Barra, "Cor: ", 4, Y + 4);
    PCor1 = NewControl<TPanel>(this, Barra, Bounds(30, Y + 3, 16, 16));
    PCor1->SetBevelOuter(bvLowered);
    PCor1->SetParentColor(false);
    // The swatch's colour also becomes the colour of each template made in EscolheFerramenta.
    PCor1->SetColor(CorInicial);
    PCor1->OnClick = [this](TObject*) { EscolheCor(); };
    NewLabel(this, Barra, "Chanfro:  ", 56, Y + 4);
    // The bevel is shown as Chanfro / 0.027, rounded by MostraElemento, so a Chanfro of 0.27 reads
    // 10.
    EChanfro1 = Spin(106, Y, 0, 100, 1);
    EChanfro1->ForcaMaxMin = true;
    // With the editor disabled, the value changes only through the arrows, within 0 to 100.
    EChanfro1->EditorEnabled = false;
    EChanfro1->OnChangeUser = [this](TObject*) {
        Doc.DefineChanfro(EChanfro1->Value());
        ReconstroiCena();
        FocaTela();
    };
    NewLabel(this, Barra, "Superior: ", 160, Y + 4);
    ESuperior1 = Spin(212, Y, 0, 100, 5);
    ESuperior1->ForcaMaxMin = true;
    ESuperior1->OnChangeUser = [this](TObject*) {
        Doc.DefineSuperior(ESuperior1->Value());
        ReconstroiCena();
        FocaTela();
    };
    NewLabel(this, Barra, "Axy:  ", 268, Y + 4);
    // Each angle box runs from -180 to 180 in steps of 45.
    EAxy = Spin(298, Y, -180, 180, 45);
    NewLabel(this, Barra, "Ayz:  ", 352, Y + 4);
    EAyz = Spin(382, Y, -180, 180, 45);
    NewLabel(this, Barra, "Axz: ", 436, Y + 4);
    EAxz = Spin(464, Y, -180, 180, 45);
    for (TLSpinEdit* S : {EAxy, EAyz, EAxz})
        S->OnChangeUser = [this](TObject*) { AnguloMudou(); };
    NewLabel(this, Barra, "Textura: ", 520, Y + 4);
    CTextura = new TComboBox(this);
    CTextura->SetStyle(csOwnerDrawVariable);
    // Rows are 25 px high, and DesenhaTextura draws a square thumbnail as wide as the row is tall.
    CTextura->SetItemHeight(25);
    CTextura->SetBounds(570, Y, 150, 24);
    CTextura->SetParent(Barra);
    CTextura->OnChange = [this](TObject*) { TexturaEscolhida(); };
    CTextura->OnDrawItem = [this](TWinControl*, int Index, TRect R, TOwnerDrawState S) {
        DesenhaTextura(Index, R, S.Contains(odSelected));
    };
    CInvisivel = NewControl<TCheckBox>(this, Barra, Bounds(730, Y + 2, 80, 20));
    CInvisivel->SetCaption("Invisível"_a);
    CInvisivel->OnClick = [this](TObject*) {
        // MostraElemento sets the checkbox while FMostrandoElemento is true. Without this return,
        // showing an element would write its invisibility back into the whole selection.
        if (FMostrandoElemento)
            return;
        Doc.DefineInvisivel(CInvisivel->Checked());
        ReconstroiCena();
        Lista1->Repaint();
        FocaTela();
    };
}

void TFEditorDeObjetos1::CriaPaineis() {
    VSplit1 = new TVSplit(this);
    // VSplit1 fills the space below the bar. It holds VSplit2, with the 3D panel and the element
    // list, and VSplit3, with two empty panels.
    VSplit1->SetAlign(alClient);
    VSplit1->SetPosic(8);
    VSplit1->SetContrario(true);
    VSplit1->SetHorizontal(false);
    VSplit1->SetLargura(5);
    VSplit1->SetParent(this);

    VSplit2 = new TVSplit(this);
    VSplit2->SetPosic(153);
    VSplit2->SetContrario(true);
    VSplit2->SetHorizontal(true);
    VSplit2->SetLargura(5);
    VSplit2->SetParent(VSplit1);
    VSplit3 = new TVSplit(this);
    VSplit3->SetPosic(148);
    VSplit3->SetContrario(true);
    VSplit3->SetHorizontal(true);
    VSplit3->SetLargura(5);
    VSplit3->Tag = 1;
    VSplit3->SetParent(VSplit1);
    auto* Vazio1 = new TPanel(this);
    Vazio1->SetParent(VSplit3);
    auto* Vazio2 = new TPanel(this);
    Vazio2->Tag = 1;
    Vazio2->SetParent(VSplit3);

    auto* Tela = new TTela3D(this);
    Tela->OnCancela = [this] { CancelaArrastos(); };
    Tela1 = Tela;
    Tela1->SetTabStop(true);
    Tela1->SetParent(VSplit2);
    Tela1->OnPaint = [this](TObject*) { DesenhaCena(); };
    Tela1->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState S, int X, int Y) { TelaDesce(B, S, X, Y); };
    Tela1->OnMouseMove = [this](TObject*, TShiftState S, int X, int Y) { TelaMove(S, X, Y); };
    Tela1->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState S, int X, int Y) { TelaSobe(B, S, X, Y); };
    Tela1->OnResize = [this](TObject*) {
        // Before Inicia, View is null and has no context, so resizes are ignored until the context
        // exists.
        if (View && View->Context) {
            ViewResize(*View, Tela1->Width(), Tela1->Height());
            Doc.Cena.AlturaTela = Tela1->Height();
            DesenhaCena();
        }
    };

    PLista = new TPanel(this);
    PLista->Tag = 1;
    PLista->SetBorderWidth(4);
    PLista->SetBevelOuter(bvNone);
    PLista->SetParent(VSplit2);
    Lista1 = new TListBox(this);
    Lista1->SetAlign(alClient);
    Lista1->SetMultiSelect(true);
    Lista1->SetStyle(lbOwnerDrawFixed);
    Lista1->SetParent(PLista);
    Lista1->OnClick = [this](TObject*) { ListaClicada(); };
    Lista1->OnDblClick = [this](TObject*) { EditaNome(Lista1->ItemIndex()); };
    Lista1->OnDrawItem = [this](TWinControl*, int Index, TRect R, TOwnerDrawState S) {
        DesenhaLinha(Index, R, S.Contains(odSelected));
    };
}

// The show handler's work. The view's context exists from here on, so every step that draws
// or loads textures comes after ViewCreateContext.
void TFEditorDeObjetos1::Inicia() {
    // OnShow can fire again when the form is shown again, and FIniciado keeps the view from being
    // created twice.
    if (FIniciado)
        return;
    FIniciado = true;
    View = ViewNew();
    Doc.Cena.View = View;
    // No display list exists yet.
    Doc.Cena.Lista = 0;
    Mulfig2->MostraLista2 = true;
    Mulfig2->Invalidate();
    View->LightSide = 0;
    Doc.ArquivoAtual.clear();
    DesmarcaTudo();
    // The orthographic volume spans -20 to 20 on each axis.
    View->OrthoMin = {-20, -20, -20};
    View->OrthoMax = {20, 20, 20};
    PreencheTexturas();
    CriaContexto();
    // A zero step. Grade later sets the same value on all three axes.
    Doc.Passo = {};
    AplicaCamera(*View, 0);
    ViewLookAt(*View);
    // The insertion template starts as a cube with colour 0.
    Doc.Modelo() = ModeloPadrao(tipoCubo, 0);
    DesenhaCena();
    OpenDialog1->InitialDir = ProgramFolder() + "Plan3D\\";
    SaveDialog1->InitialDir = OpenDialog1->InitialDir;
    SetCaption(TituloDoDocumento(""));
    // The start-up file is opened only after the context exists, so its scene can be built.
    if (!ArquivoInicial.empty())
        AbreArquivo(ArquivoInicial);
    FocaTela();
}

void TFEditorDeObjetos1::CriaContexto() {
    // Realign first, so the context is created at Tela1's final size.
    Realign();
    ViewCreateContext(*View, &Tela1->Canvas(), Tela1->Width(), Tela1->Height());
    ViewGenTextures(*View, 8);
    Doc.Cena.Tela = &Tela1->Canvas();
    Doc.Cena.AlturaTela = Tela1->Height();
}

void TFEditorDeObjetos1::PreencheTexturas() {
    CTextura->Items().Clear();
    CTextura->Items().Add(Nenhuma);
    TSearchRec F;
    // FindFirst returns 0 when something is found. FindClose is called only in that case. Folders
    // are skipped, and files are listed in the order the search returns them.
    if (FindFirst(ProgramFolder() + "PLAN3D\\TEX\\*.bmp", faAnyFile, F) == 0) {
        do {
            if (!(F.Attr & faDirectory))
                CTextura->Items().Add(F.Name);
        } while (FindNext(F) == 0);
        FindClose(F);
    }
    // The combo starts at "no texture".
    CTextura->SetItemIndex(0);
}

void TFEditorDeObjetos1::Resize() {
    TForm::Resize();
    if (View && View->Context) {
        ViewResize(*View, Tela1->Width(), Tela1->Height());
        Doc.Cena.AlturaTela = Tela1->Height();
        DesenhaCena();
    }
}

void TFEditorDeObjetos1::FocaTela() {
    // The check avoids SetFocus on a control that cannot take focus, which the VCL would reject
    // with an exception.
    if (Tela1->CanFocus())
        Tela1->SetFocus();
}

void TFEditorDeObjetos1::DesenhaCena() {
    if (!View)
        return;
    // Each draw and rebuild refreshes whether a template is being inserted and the panel height,
    // so the scene always uses the current tool and size.
    Doc.Cena.Inserindo = FFerramenta != 0;
    Doc.Cena.AlturaTela = Tela1->Height();
    ::DesenhaCena(Doc.Cena);
}

void TFEditorDeObjetos1::ReconstroiCena() {
    if (!View)
        return;
    Doc.Cena.Inserindo = FFerramenta != 0;
    Doc.Cena.AlturaTela = Tela1->Height();
    ::ReconstroiCena(Doc.Cena);
}

// The list is freed and the context is created again with the current Perspective, Fill and
// LightSide. Textures and the camera are then reapplied and the scene rebuilt. Changing any of
// those view flags needs this whole sequence.
void TFEditorDeObjetos1::RecriaVista() {
    ApagaLista(Doc.Cena);
    ViewCreateContext(*View, &Tela1->Canvas(), Tela1->Width(), Tela1->Height());
    ViewGenTextures(*View, 8);
    ViewLookAt(*View);
    ReconstroiCena();
    FocaTela();
}

void TFEditorDeObjetos1::Perspectiva(bool Ligada) {
    View->Perspective = Ligada ? 1 : 0;
    RecriaVista();
}

void TFEditorDeObjetos1::Solidos(bool Ligado) {
    View->Fill = Ligado ? 1 : 0;
    RecriaVista();
}

// ---- document commands -------------------------------------------------------------------

void TFEditorDeObjetos1::AbreArquivo(const AnsiString& Arquivo) {
    try {
        // On failure the message is shown and the caption, scene and list keep their previous
        // state.
        Doc.Abre(Arquivo);
    } catch (const Exception& E) {
        Aviso(FalhaAoAbrir(Arquivo, E));
        return;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as an EOutOfMemory, so it gets the same message as
        // other open failures.
        Aviso(FalhaAoAbrir(Arquivo, EOutOfMemory("Out of memory")));
        return;
    }
    SetCaption(TituloDoDocumento(Arquivo));
    ReconstroiCena();
    AtualizaListaElementos();
}

bool TFEditorDeObjetos1::SalvaArquivo(const AnsiString& Arquivo) {
    // An empty argument falls back to the current file. If both are empty, the call returns false
    // without a message.
    const AnsiString Nome = Arquivo.empty() ? Doc.ArquivoAtual : Arquivo;
    if (Nome.empty())
        return false;
    try {
        Doc.Salva(Nome);
    } catch (const Exception& E) {
        Aviso(FalhaAoSalvar(Nome, E));
        return false;
    } catch (const std::bad_alloc&) {
        Aviso(FalhaAoSalvar(Nome, EOutOfMemory("Out of memory")));
        return false;
    }
    return true;
}

// Changes would be lost: the user saves them, drops them, or stays.
bool TFEditorDeObjetos1::PodeDescartar() {
    if (!Doc.Modificado())
        return true;
    const AnsiString Nome = Doc.ArquivoAtual.empty() ? AnsiString("o objeto") : ExtractFileName(Doc.ArquivoAtual);
    switch (ShowMessageBox("Salvar as alterações em "_a + Nome + "?", "CONFIRMAÇÃO"_a,
                           MB_YESNOCANCEL | MB_ICONQUESTION)) {
    // Yes returns the result of Salvar, so a cancelled Save As dialog or a failed write refuses
    // the discard.
    case IDYES: return Salvar();
    case IDNO: return true;
    default: return false;
    }
}

void TFEditorDeObjetos1::Novo() {
    // A modified document goes through the save, discard or stay box. An unmodified one only needs
    // a yes/no confirmation.
    if (Doc.Modificado() ? !PodeDescartar() : !Confirma("Deseja criar novo objeto?"))
        return;
    // Textures are released only after the user has agreed. AbreArquivo("") then retitles the form
    // "Nenhum arquivo".
    LiberaTexturas();
    AbreArquivo("");
}

void TFEditorDeObjetos1::Abrir() {
    if (!PodeDescartar())
        return;
    OpenDialog1->FileName = Doc.ArquivoAtual;
    if (!OpenDialog1->Execute())
        return;
    LiberaTexturas();
    AbreArquivo(OpenDialog1->FileName);
}

bool TFEditorDeObjetos1::Salvar() {
    if (Doc.ArquivoAtual.empty())
        return SalvarComo();
    return SalvaArquivo(Doc.ArquivoAtual);
}

bool TFEditorDeObjetos1::SalvarComo() {
    SaveDialog1->FileName = Doc.ArquivoAtual;
    if (!SaveDialog1->Execute())
        return false;
    if (!SalvaArquivo(SaveDialog1->FileName))
        return false;
    // The document's file name changes only after a successful write, so a failed Save As keeps
    // the old name.
    Doc.ArquivoAtual = SaveDialog1->FileName;
    SetCaption(TituloDoDocumento(Doc.ArquivoAtual));
    return true;
}

void TFEditorDeObjetos1::Sobre() { ShowMessageBox("Editor de objetos 3D", "Sobre", MB_OK | MB_ICONINFORMATION); }

// ---- selection and the element list ------------------------------------------------------

void TFEditorDeObjetos1::SelecionaElemento(int I) {
    // The bar and the list follow only when the document accepted the selection and the index is
    // in range.
    if (!Doc.SelecionaElemento(I) || I < 0 || I >= Doc.Total())
        return;
    MostraElemento(I);
    MarcaNaLista(I);
}

void TFEditorDeObjetos1::MostraElemento(int I) {
    if (I < 0 || I >= Doc.Total())
        return;
    const TElemento3D& E = Doc.Elemento(I);
    // The previous flag is saved and restored rather than cleared, so a nested call, as
    // MostraAngulos makes here, does not turn the guard off for its caller.
    const bool Antes = FMostrandoElemento;
    FMostrandoElemento = true;
    PCor1->SetColor(E.Cor);
    EChanfro1->SetValue(Arredonda(E.Chanfro / 0.027));
    ESuperior1->SetValue(Arredonda(E.Superior));
    MostraAngulos(I);
    // A texture not in the combo, and no texture at all, both show entry 0.
    const int Item = E.Textura.Length() ? CTextura->Items().IndexOf(E.Textura.Str()) : 0;
    CTextura->SetItemIndex(Item < 0 ? 0 : Item);
    CInvisivel->SetChecked(E.Invisivel != 0);
    FMostrandoElemento = Antes;
}

// A change made behind the bar's back (an undo, a paste, a drag, the keys) would leave it
// showing values the element no longer has; the angle boxes are applied together, so the
// next change in one of them would put the stale angles of the other two back.
void TFEditorDeObjetos1::MostraSelecionado() {
    const std::vector<int> Indices = Doc.IndicesSelecionados();
    if (Indices.empty())
        return;
    // The last selected element is preferred while it is still selected. Otherwise the highest
    // selected index is used.
    const bool Ultimo = std::find(Indices.begin(), Indices.end(), Doc.UltimoSelecionado) != Indices.end();
    MostraElemento(Ultimo ? Doc.UltimoSelecionado : Indices.back());
}

void TFEditorDeObjetos1::DesmarcaTudo() {
    Doc.DesmarcaTudo();
    Lista1->SetItemIndex(-1);
    // The list is multi-select, so each line is cleared on its own.
    for (int L = 0; L < Lista1->Items().Count(); ++L)
        Lista1->SetSelected(L, false);
}

void TFEditorDeObjetos1::MarcaNaLista(int I) {
    if (I < 0 || I >= Doc.Total())
        return;
    // The line is found by name. IndexOf returns the first match, so with duplicate names the
    // first line is marked.
    const int L = Lista1->Items().IndexOf(Doc.Elemento(I).Nome.Str());
    if (L >= 0) {
        Lista1->SetSelected(L, true);
        Lista1->SetItemIndex(L);
    }
    Lista1->Repaint();
}

void TFEditorDeObjetos1::AtualizaListaElementos() {
    Lista1->Items().Clear();
    // Line L always shows element L, which ListaClicada relies on when it maps lines to elements.
    for (int I = 0; I < Doc.Total(); ++I)
        Lista1->Items().Add(Doc.Elemento(I).Nome.Str());
    for (int I : Doc.IndicesSelecionados())
        MarcaNaLista(I);
}

void TFEditorDeObjetos1::MostraAngulos(int I) {
    if (I < 0 || I >= Doc.Total())
        return;
    const TElemento3D& E = Doc.Elemento(I);
    const bool Antes = FMostrandoElemento;
    FMostrandoElemento = true;
    EAxy->SetValue(Arredonda(E.Axy));
    EAyz->SetValue(Arredonda(E.Ayz));
    EAxz->SetValue(Arredonda(E.Axz));
    FMostrandoElemento = Antes;
}

void TFEditorDeObjetos1::ListaClicada() {
    if (Lista1->ItemIndex() < 0)
        return;
    Doc.DesmarcaTudo();
    // The L < Doc.Total() bound skips any list lines without a matching element.
    for (int L = 0; L < Lista1->Items().Count() && L < Doc.Total(); ++L)
        if (Lista1->Selected(L))
            SelecionaElemento(L);
    ReconstroiCena();
    FocaTela();
}

void TFEditorDeObjetos1::EditaNome(int Linha) {
    if (Linha < 0 || Linha >= Doc.Total())
        return;
    const AnsiString Texto = EditaElemento3D(this, Doc.Elemento(Linha).Nome.Str());
    // The list is refilled only when Renomeia reports success.
    if (Doc.Renomeia(Linha, Texto))
        AtualizaListaElementos();
}

void TFEditorDeObjetos1::DesenhaLinha(int Index, TRect R, bool Selecionada) {
    TCanvas& C = Lista1->Canvas();
    C.Brush().SetColor(Selecionada ? clHighlight : clWindow);
    C.FillRect(R);
    TColor Texto = Selecionada ? clHighlightText : clWindowText;
    if (Doc.ElementoInvisivel(Index))
        Texto = clBtnFace;
    C.Font().SetColor(Texto);
    C.Brush().SetStyle(bsClear);
    const AnsiString S = " " + TextoNaLista(Lista1->Items().Strings(Index));
    // The text is centred vertically in the row.
    C.TextOut(R.Left, R.Top + (R.Bottom - R.Top - C.TextHeight(S)) / 2, S);
    C.Brush().SetStyle(bsSolid);
}

void TFEditorDeObjetos1::DesenhaTextura(int Index, TRect R, bool Selecionada) {
    TCanvas& C = CTextura->Canvas();
    C.Brush().SetColor(Selecionada ? clHighlight : clWindow);
    C.Font().SetColor(Selecionada ? clHighlightText : clWindowText);
    C.FillRect(R);
    const AnsiString Nome = CTextura->Items().Strings(Index);
    int X = R.Left;
    const int Lado = R.Bottom - R.Top;
    if (Index > 0) {
        // The top-left Lado x Lado square of the bitmap is copied. The text is still shifted right
        // by Lado when the bitmap fails to load, so names stay aligned.
        if (TBitmap* B = CarregaTextura(CaminhoNaPasta(ProgramFolder() + "PLAN3D\\TEX\\", Nome)); B && !B->Empty())
            C.CopyRect(Rect(X, R.Top, X + Lado, R.Bottom), B->Canvas(), Rect(0, 0, Lado, Lado));
        X += Lado;
    }
    C.Brush().SetStyle(bsClear);
    const AnsiString S = " " + Nome;
    C.TextOut(X, R.Top + (Lado - C.TextHeight(S)) / 2, S);
    C.Brush().SetStyle(bsSolid);
}

// ---- the attribute bar --------------------------------------------------------------------

void TFEditorDeObjetos1::EscolheCor() {
    // The chooser opens on the swatch's colour. The swatch and the selection change only when it
    // is confirmed, and focus returns to the 3D panel either way.
    cor1->SetColor(PCor1->Color());
    if (cor1->Executa()) {
        PCor1->SetColor(cor1->Color());
        Doc.DefineCor(cor1->Color());
        ReconstroiCena();
    }
    FocaTela();
}

void TFEditorDeObjetos1::AnguloMudou() {
    if (FMostrandoElemento)
        return;
    // All three angles are written at once, which is why the bar must show the selected element's
    // current angles.
    Doc.DefineAngulos(EAxy->Value(), EAyz->Value(), EAxz->Value());
    ReconstroiCena();
    FocaTela();
}

void TFEditorDeObjetos1::TexturaEscolhida() {
    if (FMostrandoElemento || CTextura->ItemIndex() < 0)
        return;
    const AnsiString Nome = CTextura->ItemIndex() == 0 ? AnsiString() : CTextura->Items().Strings(CTextura->ItemIndex());
    Doc.DefineTextura(Nome);
    ReconstroiCena();
    FocaTela();
}

// ---- tools, camera and view commands ------------------------------------------------------

void TFEditorDeObjetos1::EscolheFerramenta(int Valor) {
    FFerramenta = Valor;
    // Values 1 to 3 pick template type Valor - 1, so 1 gives type 0. Any other value, including
    // the cursor's 0, leaves insertion mode.
    if (Valor > 0 && Valor <= 3) {
        DesmarcaTudo();
        // A chosen tool starts from the default template: visible, without texture, in the
        // swatch's colour; only its name stays.
        TElemento3D& M = Doc.Modelo();
        const AnsiString Nome = M.Nome.Str();
        M = ModeloPadrao(Valor - 1, PCor1->Color());
        M.Nome = Nome;
        ReconstroiCena();
    } else {
        FFerramenta = 0;
        ReconstroiCena();
    }
    MostraNasBarras();
    FocaTela();
}

void TFEditorDeObjetos1::EscolheMovimento(int Valor) {
    // Out-of-range values are clamped, so 5 becomes 2.
    FMovimento = static_cast<TMovimento3D>(std::clamp(Valor, 0, 2));
    MostraNasBarras();
    FocaTela();
}

void TFEditorDeObjetos1::EscolheEixo(int Valor) {
    // Clamped to the four axis choices, where 3 is the XZ plane.
    FEixo = static_cast<TEixo3D>(std::clamp(Valor, 0, 3));
    MostraNasBarras();
    FocaTela();
}

void TFEditorDeObjetos1::MostraNasBarras() {
    MostraValor(*Mulfig1, FFerramenta);
    MostraValor(*MMovimento1, FMovimento);
    MostraValor(*MEixo1, FEixo);
}

void TFEditorDeObjetos1::EscolheCamera(int Preset) {
    FCamera = Preset;
    AplicaCamera(*View, Preset);
    FocaTela();
    // The camera preset is applied before the look-at, so the redraw uses the new eye.
    ViewLookAt(*View);
    DesenhaCena();
}

void TFEditorDeObjetos1::Desfazer() {
    if (Doc.Desfaz()) {
        // The list and the bar are refreshed only when something was undone. The scene is rebuilt
        // in both cases.
        AtualizaListaElementos();
        MostraSelecionado();
    }
    ReconstroiCena();
}

void TFEditorDeObjetos1::Apagar() {
    if (FFerramenta != 0) {
        FFerramenta = 0;
        MostraNasBarras();
    } else {
        Doc.ApagaSelecao();
        AtualizaListaElementos();
    }
    ReconstroiCena();
}

void TFEditorDeObjetos1::EdicaoNormal() {
    // Resets to moving on the XZ plane with the cursor tool, then turns perspective and solids
    // back on.
    FMovimento = movMover;
    FEixo = eixoXZ;
    FFerramenta = 0;
    MostraNasBarras();
    // Escape during a drag ends it here, as a lost capture would.
    if (Tela1->MouseCapture())
        Tela1->Perform(WM_CANCELMODE);
    CancelaArrastos();
    CPerspectiva1->SetDown(true);
    CSolidos1->SetDown(true);
    CPerspectiva1->Invalidate();
    CSolidos1->Invalidate();
    // SetDown does not run the buttons' mouse-up handlers, so the view flags are set here directly
    // and the view is recreated once.
    View->Perspective = 1;
    View->Fill = 1;
    RecriaVista();
}

void TFEditorDeObjetos1::Grade() {
    AnsiString Resposta;
    // The grid value shown comes from the Y step, taken as the current grid.
    const AnsiString Atual = NumeroParaTexto(Doc.Passo.Y);
    PedeValor(this, "Grade", "Grade (Atual " + Atual + ")", Atual, 5, 0.1, 0.1, true, Resposta);
    // Cancelling the box or leaving it blank keeps the current step.
    if (PedeValorCancelado || Trim(Resposta).empty())
        return;
    const double G = TextoParaNumero(Resposta);
    // !(G > 0) rejects zero, negatives and NaN, and isfinite rejects infinity. An accepted G is
    // used on all three axes.
    if (!(G > 0) || !std::isfinite(G))
        return;
    Doc.Passo = {G, G, G};
}
