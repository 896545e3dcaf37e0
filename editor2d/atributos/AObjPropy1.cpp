// The "Atributos" dialog: its six pages built in code, the fields moved in and out, the
// owner-drawn samples, the colour and font choosers, the 3D block's file list and the
// dimension grid's drop-down lists.
#include "editor2d/atributos/AObjPropy1.h"

#include "data/grid/GEX.h"
#include "editor2d/ShapeGeometry.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/controls/ACorSeleciona.h"
#include "foundation/controls/ASBM.h"
#include "foundation/controls/FileList.h"
#include "foundation/drawing/AMGB.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Builders.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Panel.h"
#include "platform/gui/RadioButton.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <memory>

namespace {

// The client is 600 by 330. The pages take the top 290, which leaves the strip below for the OK
// and Cancel buttons that FixaBotoes places 33 up from the bottom.
constexpr int LarguraCliente = 600;
constexpr int AlturaCliente = 330;
constexpr int AlturaPagina = 290;
// Edits, combos and colour panels share this height, so a row of them lines up.
constexpr int AlturaEdit = 21;

// A gradient preview: the rectangle gradient towards its centre in the direction of its tag,
// from the second fill colour at the edges to the fill colour in the middle.
class TPreviaGradiente : public TPanel {
public:
    // Keeps the two colour panels, not their colours, and reads them at each paint, so a new
    // colour shows once EscolheCor invalidates the previews. Tag is the direction, 0 to 4, set in
    // CriaPrincipal.
    TPreviaGradiente(TComponent* AOwner, TPanel* Fundo, TPanel* Fundo2)
        : TPanel(AOwner), FFundo(Fundo), FFundo2(Fundo2) {}

protected:
    void Paint() override {
        const TRect R = ClientRect();
        Degrade(Canvas(), (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, R, FFundo->Color(), FFundo2->Color(),
                static_cast<int>(Tag));
    }

private:
    TPanel* FFundo;
    TPanel* FFundo2;
};

// Returns the number in the item's text, or 0 when the index is out of range or the text is not a
// number. The samples follow the text, not the index: CPadrao's index 1 holds "2" and draws brush
// style 2.
int NumeroDoItem(const TComboBox* C, int Index) {
    if (Index < 0 || Index >= C->Items().Count())
        return 0;
    return StrToIntDef(C->Items()[Index], 0);
}

} // namespace

// The six pages exist before any Cria method runs, since each one fills its page by index and
// CriaDimensoes adds its group to the main page. MostraCampos later picks the page to show and may
// move controls between pages.
TF_ObjvAtributosPropy1::TF_ObjvAtributosPropy1(TComponent* AOwner, TObjPropy* Canvas, TGEX* Propriedades)
    : TForm(AOwner), FCanvas(Canvas), FPropriedades(Propriedades) {
    SetName("F_ObjvAtributosPropy1");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption("Atributos");
    SetClientWidth(LarguraCliente);
    SetClientHeight(AlturaCliente);

    cd = new TCorSeleciona(this);
    // Visibility and Ativado stay hidden, but MostraCampos still fills them and Campos reads them,
    // so their values pass through the dialog unchanged.
    CVisibilidade = Check(this, "Visível"_a, 0, 0, 60);
    CVisibilidade->SetVisible(false);
    CAtivado = Check(this, " Ativado", 0, 0, 60);
    CAtivado->SetVisible(false);

    // All six pages share one place and start hidden; MostraPagina shows exactly one of them.
    for (int I = 0; I < 6; ++I) {
        auto* P = new TPanel(this);
        P->SetBevelOuter(bvNone);
        P->SetBounds(0, 0, LarguraCliente, AlturaPagina);
        P->SetParent(this);
        P->SetVisible(false);
        FPaginas[static_cast<std::size_t>(I)] = P;
    }
    const char* Titulos[] = {"Principal", "2", "3", "4", "5", "17"};
    for (int I = 0; I < 6; ++I)
        FPaginas[static_cast<std::size_t>(I)]->SetCaption(Titulos[I]);
    CriaPrincipal(FPaginas[paPrincipal]);
    CriaDimensoes();
    CriaBloco3D(FPaginas[paBloco3D]);
    CriaTela(FPaginas[paTela]);
    CriaEscala(FPaginas[paEscala]);
    CriaTexto(FPaginas[paTexto]);
    CriaFrame3D(FPaginas[paFrame3D]);
    // A panel's caption would show through the page's controls.
    for (TPanel* P : FPaginas)
        P->SetCaption("");

    Button2 = new TButton(this);
    Button2->SetCaption("&OK");
    Button2->SetParent(this);
    Button2->SetDefault(true);
    // OK raises the flag before closing. EditaAtributos reads it after ShowModal returns and
    // stores the fields only then.
    Button2->OnClick = [this](TObject*) {
        OkPressionado = true;
        Close();
    };
    Button1 = new TButton(this);
    Button1->SetCaption("&Cancelar");
    Button1->SetParent(this);
    Button1->Cancel = true;
    // Cancel only closes and leaves OkPressionado false, so nothing is stored.
    Button1->OnClick = [this](TObject*) { Close(); };
    FixaBotoes();
    // The flag is cleared at each showing, so a form shown again does not keep an earlier OK.
    OnShow = [this](TObject*) { OkPressionado = false; };
    MostraPagina(paPrincipal);
}

// ---- building ----

TEdit* TF_ObjvAtributosPropy1::Edit(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int LarguraRotulo,
                                    int Largura) {
    // The label sits 4 pixels lower so its text lines up with the edit. With empty text no label
    // is made; callers then pass 0 as LarguraRotulo, so the edit starts at X.
    if (!Texto.empty())
        NewLabel(this, Pai, Texto, X, Y + 4);
    return NewControl<TEdit>(this, Pai, Bounds(X + LarguraRotulo, Y, Largura, AlturaEdit));
}

TComboBox* TF_ObjvAtributosPropy1::Combo(TWinControl* Pai, const AnsiString& Texto, int X, int Y,
                                         int LarguraRotulo, int Largura) {
    if (!Texto.empty())
        NewLabel(this, Pai, Texto, X, Y + 4);
    return NewControl<TComboBox>(this, Pai, Bounds(X + LarguraRotulo, Y, Largura, AlturaEdit));
}

TComboBox* TF_ObjvAtributosPropy1::ComboDesenhado(TWinControl* Pai, const AnsiString& Texto, int X, int Y,
                                                  int LarguraRotulo, std::initializer_list<const char*> Itens) {
    // The items' texts are the numbers drawn as samples. The draw handler keeps C, so DesenhaItem
    // knows whether it draws a pattern, a line style or a thickness.
    TComboBox* C = Combo(Pai, Texto, X, Y, LarguraRotulo, 64);
    C->SetStyle(csOwnerDrawFixed);
    for (const char* I : Itens)
        C->Items().Add(I);
    C->OnDrawItem = [this, C](TWinControl*, int Index, TRect R, TOwnerDrawState S) {
        DesenhaItem(C, Index, R, S.Contains(odSelected));
    };
    return C;
}

TCheckBox* TF_ObjvAtributosPropy1::Check(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int Largura) {
    auto* C = NewControl<TCheckBox>(this, Pai, Bounds(X, Y, Largura, 17));
    C->SetCaption(Texto);
    return C;
}

TPanel* TF_ObjvAtributosPropy1::PainelDeCor(TWinControl* Pai, int X, int Y, int Largura) {
    auto* P = NewControl<TPanel>(this, Pai, Bounds(X, Y, Largura, AlturaEdit));
    P->SetBevelOuter(bvLowered);
    return P;
}

TGroupBox* TF_ObjvAtributosPropy1::Grupo(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int Largura,
                                         int Altura) {
    auto* G = NewControl<TGroupBox>(this, Pai, Bounds(X, Y, Largura, Altura));
    G->SetCaption(Texto);
    return G;
}

TButton* TF_ObjvAtributosPropy1::Reticencias(TWinControl* Pai, TEdit* Campo, int X, int Y) {
    auto* B = NewControl<TButton>(this, Pai, Bounds(X, Y, 21, AlturaEdit));
    B->SetCaption("...");
    // Does nothing unless AbreNavegador has been set; the field the button was made for is passed
    // to it.
    B->OnClick = [this, Campo](TObject*) {
        if (AbreNavegador)
            AbreNavegador(Campo);
    };
    return B;
}

void TF_ObjvAtributosPropy1::CriaPrincipal(TPanel* P) {
    ENome = Edit(P, "Nome:", 8, 6, 64, 220);
    // 31 is only the typing limit; MostraCampos lifts it when the shape already holds a longer
    // name.
    ENome->SetMaxLength(31);

    CLinha = Check(P, "Linha", 8, 38, 60);
    PCorLinha = PainelDeCor(P, 72, 36, 40);
    PCorLinha->OnClick = [this](TObject*) { EscolheCor(PCorLinha); };
    CEspessura = ComboDesenhado(P, "Espessura:", 8, 62, 64, {"0", "1", "2", "3", "4", "5", "6", "7"});
    CEstilo = ComboDesenhado(P, "Estilo:", 148, 62, 44, {"0", "1", "2", "3", "4"});
    EPropriedadeCorLinha = Combo(P, "Prop. cor:", 8, 88, 64, 220);

    CPreenchimento = Check(P, "Preenchimento", 8, 122, 100);
    NewLabel(this, P, "Cor:", 120, 122);
    PCorFundo = PainelDeCor(P, 148, 120, 40);
    PCorFundo->OnClick = [this](TObject*) { EscolheCor(PCorFundo); };
    CPadrao = ComboDesenhado(P, "Padrão:"_a, 8, 146, 64, {"0", "2", "3", "4", "5", "6", "7"});
    EPropriedadeCorFundo = Combo(P, "Prop. cor:", 8, 172, 64, 220);

    CPreenchimentoGradiente = Check(P, "Preenchimento 2 (para gradiente)", 8, 206, 210);
    PCorFundoGradiente = PainelDeCor(P, 222, 204, 40);
    PCorFundoGradiente->OnClick = [this](TObject*) { EscolheCor(PCorFundoGradiente); };
    // There are five radio and preview pairs, one per gradient direction. The preview's Tag and
    // the radio's place in RGrad are the same number I, which Campos reads back as Direcao;
    // clicking a preview checks its radio.
    for (int I = 0; I < 5; ++I) {
        auto* R = NewControl<TRadioButton>(this, P, Bounds(8 + I * 56, 240, 16, 17));
        RGrad[static_cast<std::size_t>(I)] = R;
        auto* Previa = new TPreviaGradiente(this, PCorFundo, PCorFundoGradiente);
        Previa->SetBevelOuter(bvNone);
        Previa->SetBounds(26 + I * 56, 232, 32, 32);
        Previa->Tag = I;
        Previa->SetParent(P);
        Previa->OnClick = [R](TObject*) { R->SetChecked(true); };
        Previas[static_cast<std::size_t>(I)] = Previa;
    }
}

void TF_ObjvAtributosPropy1::CriaDimensoes() {
    // The grid starts on the main page's right half; MostraCampos moves it to the 3D frame page
    // for that kind of shape.
    GDimensoes = Grupo(FPaginas[paPrincipal], " Dimensões "_a, 300, 4, 294, 280);
    GEX1 = new TGEX(this);
    GEX1->SetName("GEX1");
    GEX1->SetParent(GDimensoes);
    GEX1->SetBounds(6, 18, 282, 254);
    GEX1->SetColCount(8);
    GEX1->SetRowCount(13);
    GEX1->SetFixedCols(3);
    GEX1->SetFixedRows(1);
    GEX1->SetDefaultRowHeight(17);
    const int Larguras[8] = {54, 60, 90, 42, 41, 40, 37, 73};
    for (int C = 0; C < 8; ++C)
        GEX1->SetColWidths(C, Larguras[C]);
    for (int C = 3; C <= 6; ++C)
        GEX1->SetColWidths(C, -1);
    const char* Titulos[8] = {"Dim.", "Valor atual", "Propriedade", "e.x1", "e.y1", "e.x2", "e.y2", "Escala"};
    for (int C = 0; C < 8; ++C)
        GEX1->SetCells(C, 0, Titulos[C]);
    for (int D = 0; D < NumDimensoes; ++D)
        GEX1->SetCells(0, D + 1, TitulosDimensoes[static_cast<std::size_t>(D)]);
    // The grid asks through OnTCombo whether a cell has a drop-down list and how many rows it has.
    // It fills the rows through OnCDesenha and reports the chosen one through OnCClica; both go to
    // GEX1Linha, told apart by its last argument.
    GEX1->OnTCombo = [this](TObject*, bool& Tem, int& Linhas) { GEX1TCombo(Tem, Linhas); };
    GEX1->OnCDesenha = [this](TObject*, int Linha, AnsiString& Texto) { GEX1Linha(Linha, Texto, false); };
    GEX1->OnCClica = [this](TObject*, int Linha, AnsiString& Texto) { GEX1Linha(Linha, Texto, true); };
    // The scale column is set through its list only.
    GEX1->OnSelectCell = [](TObject*, int ACol, int, bool& Pode) { Pode = ACol != 7; };
    // Column 7 below the header is painted in the button colour, since it is not typed into.
    GEX1->OnAtributo = [](TObject*, TColor& Cor, TRect, TCanvas*, double&, int Col, int Lin, const AnsiString&) {
        if (Col == 7 && Lin >= 1)
            Cor = clBtnFace;
    };
}

void TF_ObjvAtributosPropy1::CriaBloco3D(TPanel* P) {
    EArquivo = Edit(P, "Arquivo:", 8, 8, 150, 150);
    ERotacao = Edit(P, "Rotação°: "_a, 8, 36, 150, 60);
    CCorBase1 = Check(P, "Cor base:", 8, 66, 100);
    PCorBase = PainelDeCor(P, 158, 64, 40);
    PCorBase->OnClick = [this](TObject*) { EscolheCor(PCorBase); };
    ETag3D = Edit(P, "Prop. (opcional): ", 8, 92, 150, 120);
    Reticencias(P, ETag3D, 280, 92);
    EPaginaTag = Edit(P, "Página para edição do tag: "_a, 8, 120, 150, 60);
    EEstados = Edit(P, "Estados: ", 8, 148, 150, 40);
    EEstado = Edit(P, "Estado: ", 8, 176, 150, 40);
    CDuploEstado = Check(P, "Duplo estado", 8, 206, 120);

    // The ".." button goes up one folder, and a double-click on a list item opens it when it is a
    // folder. The list shows only names that match the 3D file masks.
    SBM1 = new TSBM(this);
    SBM1->SetCaption("..");
    SBM1->SetBounds(318, 8, 24, 22);
    SBM1->SetParent(P);
    SBM1->OnClick = [this](TObject*) { SobeUmaPasta(); };
    FileList1 = NewControl<TFileList>(this, P, Bounds(318, 34, 274, 250));
    FileList1->SetMask("*.objeto3d;*.x3d");
    FileList1->SetViewColumns(TFileInfos{fiName});
    FileList1->OnDblClick = [this](TObject*) { AbrePastaDoItem(); };
}

void TF_ObjvAtributosPropy1::CriaTela(TPanel* P) {
    NewLabel(this, P, "Tela a ser associada ao bloco 3D:", 8, 8);
    EPagina1 = Edit(P, "", 8, 26, 0, 170);
    PaginaAssociada1 = NewControl<TListBox>(this, P, Bounds(8, 52, 170, 70));
    // Typing a page name selects it in the list when it is there; otherwise the first item is
    // selected, the "<Nenhuma>" entry that MostraCampos adds.
    EPagina1->OnChange = [this](TObject*) {
        const int I = PaginaAssociada1->Items().IndexOf(Trim(EPagina1->Text()));
        PaginaAssociada1->SetItemIndex(I >= 0 ? I : 0);
    };
    // The first item empties the field and any other copies its text in. No selection (-1) leaves
    // the field alone.
    PaginaAssociada1->OnClick = [this](TObject*) {
        const int I = PaginaAssociada1->ItemIndex();
        if (I == 0)
            EPagina1->SetText("");
        else if (I > 0)
            EPagina1->SetText(PaginaAssociada1->Items()[I]);
    };

    TLabel* Escolha = NewLabel(this, P, "Escolha a tela (página) do painel de objetos visuais a ser associada a este "_a
                                "bloco (equipamento) 3D.",
                             192, 8);
    Escolha->SetAutoSize(false);
    Escolha->SetWordWrap(true);
    Escolha->SetBounds(192, 8, 400, 32);
    ETagForca1 = Edit(P, "Tag (opcional): ", 192, 46, 90, 150);
    Reticencias(P, ETagForca1, 434, 46);
    TLabel* Atencao = NewLabel(this, P, "ATENÇÃO: Se o tag for especificado então os objetos visuais da tela "_a
                                "(página) escolhida serão associados a este tag."_a,
                             192, 76);
    Atencao->SetAutoSize(false);
    Atencao->SetWordWrap(true);
    Atencao->SetBounds(192, 76, 400, 46);
}

void TF_ObjvAtributosPropy1::CriaEscala(TPanel* P) {
    TGroupBox* G = Grupo(P, " Escala ", 8, 4, 584, 220);
    ENomeEscala = Edit(G, "Nome:", 10, 20, 84, 140);
    EMaximo = Edit(G, "Máximo: "_a, 10, 48, 84, 60);
    EMinimo = Edit(G, "Mínimo: "_a, 10, 76, 84, 60);
    EDivisoes = Edit(G, "Divisões: "_a, 10, 104, 84, 60);
    ESubDivisoes = Edit(G, "SubDivisões: "_a, 10, 132, 84, 60);
    CAlinhamento = Combo(G, "Alinhamento: ", 10, 160, 84, 110);
    CAlinhamento->SetStyle(csDropDownList);
    for (const char* A : AlinhamentosDaEscala)
        CAlinhamento->Items().Add(A);
    ELarguraEscala = Edit(G, "Largura:  ", 10, 188, 84, 60);

    // The font label holds the description as its caption, and also the font itself with its
    // colour; Campos reads both back.
    LFonteEscala = NewLabel(this, G, "", 260, 24);
    Button5 = NewControl<TButton>(this, G, Bounds(490, 18, 80, 25));
    Button5->SetCaption("Fonte...");
    Button5->OnClick = [this](TObject*) { EscolheFonte(LFonteEscala); };
    CDirecao = Combo(G, "Direção:  "_a, 260, 56, 80, 230);
    CDirecao->SetStyle(csDropDownList);
    for (const char* D : DirecoesDaEscala)
        CDirecao->Items().Add(D);
    EPropMaximo = Combo(G, "Prop. máximo: "_a, 260, 104, 80, 230);
    EPropMinimo = Combo(G, "Prop. mínimo: "_a, 260, 132, 80, 230);
}

void TF_ObjvAtributosPropy1::CriaTexto(TPanel* P) {
    TGroupBox* G = Grupo(P, " Texto ", 8, 4, 380, 220);
    ENomeTexto = Edit(G, "Nome:", 10, 20, 84, 140);
    ETexto = Edit(G, "Texto: ", 10, 48, 84, 280);
    CAlinhamentoTexto = Combo(G, "Alinhamento: ", 10, 76, 84, 110);
    CAlinhamentoTexto->SetStyle(csDropDownList);
    for (const char* A : AlinhamentosDoTexto)
        CAlinhamentoTexto->Items().Add(A);
    LFonteTexto = NewLabel(this, G, "", 10, 112);
    Button7 = NewControl<TButton>(this, G, Bounds(284, 106, 80, 25));
    Button7->SetCaption("Fonte...");
    Button7->OnClick = [this](TObject*) { EscolheFonte(LFonteTexto); };
    CPreencheTexto1 = Check(G, "Preenchimento:", 10, 146, 104);
    PCorPreencheTexto1 = PainelDeCor(G, 118, 144, 40);
    PCorPreencheTexto1->OnClick = [this](TObject*) { EscolheCor(PCorPreencheTexto1); };
    ETextoTag = Combo(G, "Prop. texto: ", 10, 180, 84, 200);

    TGroupBox* Formato = Grupo(P, " Formato ", 396, 4, 196, 56);
    EFormato = Combo(Formato, "", 10, 22, 0, 176);
    for (const char* F : FormatosDoTexto)
        EFormato->Items().Add(F);
    GCorPreenchimentoTexto = Grupo(P, " Propriedade cor do preenchimento ", 396, 68, 196, 56);
    GCorTexto = Grupo(P, " Propriedade cor do texto ", 396, 132, 196, 56);
}

void TF_ObjvAtributosPropy1::CriaFrame3D(TPanel* P) {
    ENome3D = Edit(P, "Nome:", 8, 6, 64, 200);
    // Holds the thickness list and the five frame kinds, so MostraCampos can hide them together
    // for a 3D line.
    PEspessura3D = new TPanel(this);
    PEspessura3D->SetBevelOuter(bvNone);
    PEspessura3D->SetBounds(4, 32, 290, 74);
    PEspessura3D->SetParent(P);
    CEspessura3D1 = ComboDesenhado(PEspessura3D, "Espessura:  ", 4, 4, 64, {"0", "1", "2", "3", "4", "5", "6", "7"});
    for (int I = 0; I < 5; ++I) {
        auto* R = NewControl<TRadioButton>(this, PEspessura3D, Bounds(4 + I * 56, 40, 16, 17));
        Frame3DTipo[static_cast<std::size_t>(I)] = R;
        auto* Amostra = NewControl<TPanel>(this, PEspessura3D, Bounds(22 + I * 56, 32, 30, 30));
        // The five samples of the frame kinds: raised, sunk, and their doubles and a flat one.
        const TPanelBevel Fora[5] = {bvRaised, bvLowered, bvRaised, bvLowered, bvSpace};
        const TPanelBevel Dentro[5] = {bvNone, bvNone, bvLowered, bvRaised, bvLowered};
        Amostra->SetBevelOuter(Fora[I]);
        Amostra->SetBevelInner(Dentro[I]);
        Amostra->SetBevelWidth(2);
        Amostra->OnClick = [R](TObject*) { R->SetChecked(true); };
        Amostras3D[static_cast<std::size_t>(I)] = Amostra;
    }
    NewLabel(this, P, "Cor:", 8, 116);
    PCorDeBotao1 = PainelDeCor(P, 72, 114, 40);
    PCorDeBotao1->OnClick = [this](TObject*) { EscolheCor(PCorDeBotao1); };
    CPreenchimento3D = Check(P, "Preenchimento", 130, 116, 110);
    GCorPreenchimento3D = Grupo(P, " Propriedade cor do preenchimento ", 8, 146, 286, 56);
    // An empty right half of the frame page, which the dimension group is moved into.
    PDimensoes3D = new TPanel(this);
    PDimensoes3D->SetBevelOuter(bvNone);
    PDimensoes3D->SetBounds(298, 0, 298, 288);
    PDimensoes3D->SetParent(P);
}

void TF_ObjvAtributosPropy1::FixaBotoes() {
    // With a client width of 600 the buttons start at 428 and 514. This runs again after
    // MostraCampos, because the tela page changes the height.
    const int Y = ClientHeight() - 33;
    Button2->SetBounds(LarguraCliente - 172, Y, 80, 25);
    Button1->SetBounds(LarguraCliente - 86, Y, 80, 25);
}

// FPagina also decides which page's fields Campos and Ligacoes read back.
void TF_ObjvAtributosPropy1::MostraPagina(int I) {
    FPagina = I;
    for (int P = 0; P < 6; ++P)
        FPaginas[static_cast<std::size_t>(P)]->SetVisible(P == I);
}

// ---- owner-drawn samples, colours and fonts ----

void TF_ObjvAtributosPropy1::DesenhaItem(TComboBox* C, int Index, const TRect& Rect, bool Selecionado) {
    TCanvas& Cv = C->Canvas();
    TRect R = Rect;
    // A selected item is filled with the highlight colour, and its sample is drawn on a
    // window-coloured rectangle 2 pixels inside, leaving a highlight frame.
    if (Selecionado) {
        Cv.Brush().SetColor(clHighlight);
        Cv.Brush().SetStyle(bsSolid);
        Cv.FillRect(R);
        Cv.Pen().SetColor(clHighlightText);
        R = TRect{R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
    } else
        Cv.Pen().SetColor(clWindowText);
    Cv.Brush().SetColor(clWindow);
    Cv.Brush().SetStyle(bsSolid);
    Cv.FillRect(R);
    const int N = NumeroDoItem(C, Index);
    const int Meio = (R.Top + R.Bottom) / 2;
    // Pattern samples are a black rectangle in brush style N (clamped to 0..7) with no outline.
    // Pen and brush styles are then reset for the next item.
    if (C == CPadrao) {
        Cv.Pen().SetStyle(psClear);
        Cv.Brush().SetColor(clBlack);
        Cv.Brush().SetStyle(static_cast<TBrushStyle>(std::clamp(N, 0, 7)));
        Cv.Rectangle(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
        Cv.Pen().SetStyle(psSolid);
        Cv.Brush().SetStyle(bsSolid);
        return;
    }
    // Line style samples use style N (0..4) at width 1. Every other owner-drawn list, which means
    // both thickness lists, draws a solid line N pixels wide; all of them use the line colour
    // panel's colour.
    if (C == CEstilo) {
        Cv.Pen().SetWidth(1);
        Cv.Pen().SetStyle(static_cast<TPenStyle>(std::clamp(N, 0, 4)));
    } else {
        Cv.Pen().SetWidth(std::clamp(N, 0, 255));
        Cv.Pen().SetStyle(psSolid);
    }
    Cv.Pen().SetColor(PCorLinha->Color());
    Cv.MoveTo(R.Left + 4, Meio);
    Cv.LineTo(R.Right - 4, Meio);
    // Reset so the next item's drawing does not start from this one's pen.
    Cv.Pen().SetStyle(psSolid);
    Cv.Pen().SetWidth(1);
}

// Returns false, with the panel unchanged, when cd->Executa returns false. The 3D button colour is
// also copied to the fill panel, and every gradient preview is repainted, since the previews read
// the fill panels when they paint.
bool TF_ObjvAtributosPropy1::EscolheCor(TPanel* Painel) {
    cd->SetColor(Painel->Color());
    if (!cd->Executa())
        return false;
    Painel->SetColor(cd->Color());
    if (Painel == PCorDeBotao1)
        PCorFundo->SetColor(cd->Color());
    for (TPanel* P : Previas)
        P->Invalidate();
    return true;
}

void TF_ObjvAtributosPropy1::MostraFonte(TLabel* L, const AnsiString& Descricao, TColor Cor) {
    // The description is parsed and written back in DescricaoDaFonte's form, with a trailing space
    // that Campos trims. The colour is set apart from the description.
    const TFonteLida F = LeDescricaoDaFonte(Descricao);
    L->Font().SetName(F.Nome);
    L->Font().SetSize(F.Tamanho);
    L->Font().SetStyle(F.Estilos);
    L->Font().SetColor(Cor);
    L->SetCaption(DescricaoDaFonte(F.Nome, F.Tamanho, F.Estilos) + " ");
}

void TF_ObjvAtributosPropy1::EscolheFonte(TLabel* L) {
    // The dialog starts from the label's font, and nothing changes on cancel. The dialog's colour
    // becomes the label's colour, which Campos stores as the line colour on the scale and text
    // pages.
    TFontDialog Dialogo(this);
    Dialogo.Font.Assign(L->Font());
    if (!Dialogo.Execute())
        return;
    MostraFonte(L, DescricaoDaFonte(Dialogo.Font.Name(), Dialogo.Font.Size(), Dialogo.Font.Style()),
                Dialogo.Font.Color());
}

// A thickness the eight items do not show gets an item of its own, so that it is shown and
// comes back as it was.
void TF_ObjvAtributosPropy1::EspessuraNaLista(TComboBox* C, std::int32_t Espessura) {
    // Example: thickness 12 keeps items "0" to "7", removes any extra item left from an earlier
    // showing, adds "12" as item 8 and selects it.
    if (Espessura < 0 || Espessura > 7) {
        while (C->Items().Count() > 8)
            C->Items().Delete(8);
        C->Items().Add(IntToStr(Espessura));
        C->SetItemIndex(8);
    } else
        C->SetItemIndex(Espessura);
}

std::int32_t TF_ObjvAtributosPropy1::EspessuraDaLista(const TComboBox* C, std::int32_t Atual) {
    // With nothing selected, Atual comes back, so an untouched list keeps the shape's thickness.
    const int I = C->ItemIndex();
    if (I < 0 || I >= C->Items().Count())
        return Atual;
    return StrToIntDef(C->Items()[I], Atual);
}

// ---- page "2": the file list ----

void TF_ObjvAtributosPropy1::ListaPasta(const AnsiString& Pasta) {
    // A folder that does not exist leaves the list where it was.
    if (!DirectoryExists(Pasta))
        return;
    FileList1->SetDirectory(IncludeTrailingPathDelimiter(Pasta));
}

void TF_ObjvAtributosPropy1::SobeUmaPasta() {
    // Example: "C:\a\b\" is cut to "C:\a\b", whose path is "C:\a\". An empty parent, or one equal
    // to the current folder, stops here.
    const AnsiString Pasta = ExcludeTrailingPathDelimiter(FileList1->Directory());
    const AnsiString Pai = ExtractFilePath(Pasta);
    if (Pai.empty() || Pai == FileList1->Directory())
        return;
    ListaPasta(Pai);
}

void TF_ObjvAtributosPropy1::AbrePastaDoItem() {
    const TListItem* Item = FileList1->Selected();
    if (!Item)
        return;
    // Only a folder is opened; double-clicking a file does nothing here.
    const AnsiString Caminho = IncludeTrailingPathDelimiter(FileList1->Directory()) + Item->Caption + "\\";
    if (DirectoryExists(Caminho))
        ListaPasta(Caminho);
}

// ---- the dimension grid's lists ----

std::vector<int> TF_ObjvAtributosPropy1::Escalas() const {
    // Returns the indices of the scale shapes in list order, or an empty list without a canvas.
    // Both grid lists number their rows from this order.
    std::vector<int> R;
    if (FCanvas)
        for (int I = 0; I < FCanvas->NumeroDeObjetos(); ++I)
            if (FCanvas->PegaObjeto(I)->Tipo == tvEscala)
                R.push_back(I);
    return R;
}

int TF_ObjvAtributosPropy1::NumPropriedades() const {
    // With a property grid there are always at least 8. Further rows count while column 0 is not
    // blank: 12 rows with rows 9 and 10 named and row 11 blank gives 10.
    constexpr int Fixas = 8;
    if (!FPropriedades)
        return 0;
    int N = Fixas;
    while (N + 1 < FPropriedades->RowCount() && !Trim(FPropriedades->Cells(0, N + 1)).empty())
        ++N;
    return N;
}

void TF_ObjvAtributosPropy1::GEX1TCombo(bool& Tem, int& Linhas) {
    // There is no list on the header row or outside columns 2 and 7. Column 2 has one row more
    // than there are properties, its first row being a blank choice; column 7 has one row per
    // scale, and a count of 0 means no list.
    Tem = false;
    if (GEX1->ComboLin < 1)
        return;
    if (GEX1->ComboCol == 2)
        Linhas = NumPropriedades() + 1;
    else if (GEX1->ComboCol == 7)
        Linhas = static_cast<int>(Escalas().size());
    else
        return;
    Tem = Linhas > 0;
}

void TF_ObjvAtributosPropy1::GEX1Linha(int Linha, AnsiString& Texto, bool Escolhida) {
    Texto.clear();
    // In column 2, list row 1 is blank and clears the cell, and row L shows property row L - 1.
    // Choosing a property also sets the same grid row's scale to the first scale's name, or to
    // "escala1" when there is none. Choosing the blank row leaves the scale as it was.
    if (GEX1->ComboCol == 2) {
        if (Linha >= 2 && FPropriedades)
            Texto = FPropriedades->Cells(0, Linha - 1);
        if (Escolhida && Linha >= 2) {
            const auto Lista = Escalas();
            GEX1->SetCells(7, GEX1->ComboLin,
                           Lista.empty() ? AnsiString("escala1")
                                         : NomeDasAssociacoes(TextoDoObjeto(*FCanvas->PegaObjeto(Lista[0]))));
        }
    } else if (GEX1->ComboCol == 7) {
        // In column 7, list row L names the L-th scale in Escalas' order.
        const auto Lista = Escalas();
        if (Linha >= 1 && Linha <= static_cast<int>(Lista.size()))
            Texto = NomeDasAssociacoes(TextoDoObjeto(*FCanvas->PegaObjeto(Lista[static_cast<std::size_t>(Linha - 1)])));
    }
}

// ---- fields in and out ----

void TF_ObjvAtributosPropy1::MostraDimensoes(double x1, double y1, double x2, double y2) {
    // Rows 1 to 8 show x1, y1, width, height, x2, y2 and the centre. Example: box (10, 20, 30, 60)
    // shows 10, 20, 20, 40, 30, 60, 20, 40.
    const double V[8] = {x1, y1, x2 - x1, y2 - y1, x2, y2, (x1 + x2) / 2, (y1 + y2) / 2};
    for (int I = 0; I < 8; ++I)
        GEX1->SetCells(1, I + 1, FloatToStr(V[I]));
}

void TF_ObjvAtributosPropy1::MostraCampos(const TCamposAtributos& C, const TLigacoes& L) {
    // The fields as read are kept so Campos can start from them; whatever the shown page does not
    // edit goes back unchanged.
    FLidos = C;
    const int Pagina = PaginaDoTipo(C.Tipo);
    // The limit is for typing: the edit would cut a longer text the shape already holds, and
    // OK would store the cut text.
    ENome->SetMaxLength(static_cast<int>(C.Nome.size()) <= 31 ? 31 : 0);
    ENome->SetText(C.Nome);
    PCorLinha->SetColor(C.CorLinha);
    PCorFundo->SetColor(C.CorFundo);
    PCorFundoGradiente->SetColor(C.CorFundo2);
    CVisibilidade->SetChecked(C.Visivel);
    CAtivado->SetChecked(C.Ativado);
    for (int I = 0; I < 5; ++I)
        RGrad[static_cast<std::size_t>(I)]->SetChecked(I == C.Direcao);
    CLinha->SetChecked(C.Linha);
    CEstilo->SetItemIndex(C.Estilo);
    CPreenchimento->SetChecked(C.Preenchimento);
    CPadrao->SetItemIndex(C.Padrao);
    CPreenchimentoGradiente->SetChecked(C.Gradiente);
    EspessuraNaLista(CEspessura, C.Espessura);

    // Step 6 of opening: every property name goes to the five property lists.
    for (TComboBox* Lista : {ETextoTag, EPropMaximo, EPropMinimo, EPropriedadeCorLinha, EPropriedadeCorFundo}) {
        // Each list is cleared first, so showing the form again does not repeat names. The names
        // are column 0's rows up to the first empty cell.
        Lista->Items().Clear();
        if (FPropriedades)
            for (int R = 1; R < FPropriedades->RowCount() && !FPropriedades->Cells(0, R).empty(); ++R)
                Lista->Items().Add(FPropriedades->Cells(0, R));
    }
    for (int D = 0; D < NumDimensoes; ++D) {
        GEX1->SetCells(2, D + 1, L.Dimensoes[static_cast<std::size_t>(D)].Propriedade);
        GEX1->SetCells(7, D + 1, L.Dimensoes[static_cast<std::size_t>(D)].Escala);
    }
    EPropMaximo->SetText(L.PropMaximo);
    EPropMinimo->SetText(L.PropMinimo);
    EPropriedadeCorFundo->SetText(L.PropCorFundo);
    EPropriedadeCorLinha->SetText(L.PropCorLinha);
    ETextoTag->SetText(L.TextoTag);

    switch (Pagina) {
    case paBloco3D: {
        EArquivo->SetText(C.Arquivo);
        CCorBase1->SetChecked(C.TemCorBase);
        PCorBase->SetColor(C.TemCorBase ? C.CorBase : clBtnFace);
        ERotacao->SetText(C.Rotacao);
        ETag3D->SetText(C.Tag);
        EPaginaTag->SetText(C.PaginaTag);
        EEstados->SetText(C.Estados);
        EEstado->SetText(C.Estado);
        CDuploEstado->SetChecked(C.DuploEstado);
        // Lists the file's own folder, or the program's plan3d folder when there is no file. The
        // item with the file's name is then selected, ignoring case.
        const AnsiString Pasta =
            C.Arquivo.empty() ? ProgramFolder() + "plan3d\\" : ExtractFilePath(C.Arquivo);
        ListaPasta(Pasta);
        for (int I = 0; I < FileList1->ItemCount(); ++I)
            if (AnsiLowerCase(FileList1->Item(I)->Caption) == AnsiLowerCase(ExtractFileName(C.Arquivo)))
                FileList1->Item(I)->Selected = true;
        break;
    }
    case paTela:
        PaginaAssociada1->Items().Clear();
        PaginaAssociada1->Items().Add("<Nenhuma>");
        EPagina1->SetText(C.Pagina);
        ETagForca1->SetText(C.TagForca);
        // The tela page shows a shorter window; FixaBotoes below moves the buttons up with it.
        SetHeight(205);
        break;
    case paEscala:
        ENomeEscala->SetText(C.NomeEscala);
        EMaximo->SetText(C.Maximo);
        EMinimo->SetText(C.Minimo);
        EDivisoes->SetText(C.Divisoes);
        ESubDivisoes->SetText(C.SubDivisoes);
        CAlinhamento->SetText(C.Alinhamento);
        ELarguraEscala->SetText(C.Largura);
        CDirecao->SetText(C.DirecaoEscala);
        MostraFonte(LFonteEscala, C.FonteEscala, C.CorLinha);
        break;
    case paTexto:
        ENomeTexto->SetText(C.NomeTexto);
        ETexto->SetText(C.Texto);
        CAlinhamentoTexto->SetText(C.AlinhamentoTexto);
        EFormato->SetText(C.Formato);
        MostraFonte(LFonteTexto, C.FonteTexto, C.CorLinha);
        CPreencheTexto1->SetChecked(C.Preenchimento);
        PCorPreencheTexto1->SetColor(C.CorFundo);
        // The colour property lists were made on the main page, which is hidden here, so the text
        // page moves them into its own groups.
        EPropriedadeCorFundo->SetParent(GCorPreenchimentoTexto);
        EPropriedadeCorFundo->SetBounds(10, 22, 176, AlturaEdit);
        EPropriedadeCorLinha->SetParent(GCorTexto);
        EPropriedadeCorLinha->SetBounds(10, 22, 176, AlturaEdit);
        break;
    case paFrame3D:
        ENome3D->SetText(C.Nome);
        EspessuraNaLista(CEspessura3D1, C.Espessura);
        for (int I = 0; I < 5; ++I)
            Frame3DTipo[static_cast<std::size_t>(I)]->SetChecked(I == C.TipoFrame);
        PCorDeBotao1->SetColor(C.CorFundo);
        CPreenchimento3D->SetChecked(C.Preenchimento);
        PEspessura3D->SetVisible(C.Tipo != tvLinha3D);
        // The 3D frame page does the same, and it also takes the dimension group into its
        // right-hand panel.
        EPropriedadeCorFundo->SetParent(GCorPreenchimento3D);
        EPropriedadeCorFundo->SetBounds(10, 22, 266, AlturaEdit);
        GDimensoes->SetParent(PDimensoes3D);
        GDimensoes->SetBounds(0, 4, 294, 280);
        break;
    default:
        break;
    }
    // The page is shown after its fields are set, and the buttons are placed again because the
    // height may have changed.
    MostraPagina(Pagina);
    FixaBotoes();
    // The 3D block's file list takes the focus when it lists something.
    SetActiveControl(Pagina == paPrincipal ? ENome
                     : Pagina == paBloco3D ? (FileList1->ItemCount() > 0 ? static_cast<TWinControl*>(FileList1) : EArquivo)
                     : Pagina == paTela    ? EPagina1
                     : Pagina == paEscala  ? ENomeEscala
                     : Pagina == paTexto   ? ENomeTexto
                                           : ENome3D);
}

TCamposAtributos TF_ObjvAtributosPropy1::Campos() const {
    // Starts from the fields as read, so values that no page shows come back as they went in.
    TCamposAtributos C = FLidos;
    C.Nome = ENome->Text();
    C.CorLinha = PCorLinha->Color();
    C.CorFundo = PCorFundo->Color();
    C.CorFundo2 = PCorFundoGradiente->Color();
    C.Visivel = CVisibilidade->Checked();
    C.Ativado = CAtivado->Checked();
    // -1 when no direction is checked.
    C.Direcao = -1;
    for (int I = 0; I < 5; ++I)
        if (RGrad[static_cast<std::size_t>(I)]->Checked())
            C.Direcao = I;
    C.Linha = CLinha->Checked();
    // Style and pattern go back as item indices, the same numbers MostraCampos selected.
    C.Estilo = CEstilo->ItemIndex();
    C.Preenchimento = CPreenchimento->Checked();
    C.Padrao = CPadrao->ItemIndex();
    C.Gradiente = CPreenchimentoGradiente->Checked();
    C.Espessura = EspessuraDaLista(CEspessura, FLidos.Espessura);
    switch (FPagina) {
    case paBloco3D:
        C.Arquivo = EArquivo->Text();
        C.TemCorBase = CCorBase1->Checked();
        C.CorBase = PCorBase->Color();
        C.Rotacao = ERotacao->Text();
        C.Tag = ETag3D->Text();
        C.PaginaTag = EPaginaTag->Text();
        C.Estados = EEstados->Text();
        C.Estado = EEstado->Text();
        C.DuploEstado = CDuploEstado->Checked();
        break;
    case paTela:
        C.Pagina = EPagina1->Text();
        C.TagForca = ETagForca1->Text();
        break;
    case paEscala:
        C.NomeEscala = ENomeEscala->Text();
        C.Maximo = EMaximo->Text();
        C.Minimo = EMinimo->Text();
        C.Divisoes = EDivisoes->Text();
        C.SubDivisoes = ESubDivisoes->Text();
        C.Alinhamento = CAlinhamento->Text();
        C.Largura = ELarguraEscala->Text();
        C.FonteEscala = Trim(LFonteEscala->Caption());
        C.DirecaoEscala = CDirecao->Text();
        // On the scale and text pages the line colour is the font label's colour, which replaces
        // the panel colour taken above.
        C.CorLinha = LFonteEscala->Font().Color();
        break;
    case paTexto:
        C.NomeTexto = ENomeTexto->Text();
        C.Texto = ETexto->Text();
        C.AlinhamentoTexto = CAlinhamentoTexto->Text();
        C.FonteTexto = Trim(LFonteTexto->Caption());
        C.Formato = EFormato->Text();
        C.CorLinha = LFonteTexto->Font().Color();
        C.CorFundo = PCorPreencheTexto1->Color();
        C.Preenchimento = CPreencheTexto1->Checked();
        break;
    case paFrame3D:
        C.Nome = ENome3D->Text();
        C.Preenchimento = CPreenchimento3D->Checked();
        C.Espessura = EspessuraDaLista(CEspessura3D1, FLidos.Espessura);
        C.CorFundo = PCorDeBotao1->Color();
        // When no frame kind is checked, the kind read from the shape stays.
        for (int I = 0; I < 5; ++I)
            if (Frame3DTipo[static_cast<std::size_t>(I)]->Checked())
                C.TipoFrame = I;
        break;
    default:
        break;
    }
    return C;
}

TLigacoes TF_ObjvAtributosPropy1::Ligacoes() const {
    TLigacoes L;
    for (int D = 0; D < NumDimensoes; ++D)
        L.Dimensoes[static_cast<std::size_t>(D)] = {GEX1->Cells(2, D + 1), GEX1->Cells(7, D + 1)};
    L.PropMaximo = EPropMaximo->Text();
    L.PropMinimo = EPropMinimo->Text();
    L.PropCorFundo = EPropriedadeCorFundo->Text();
    L.PropCorLinha = EPropriedadeCorLinha->Text();
    // The text property goes back only from the text page; elsewhere it keeps TLigacoes' starting
    // value.
    if (FPagina == paTexto)
        L.TextoTag = ETextoTag->Text();
    return L;
}

// ---- the entry point ----

namespace {

TLinhasAssociacao LeGrade(const TGEX& G) {
    // Copies every cell, header row included, as one row of ColCount texts per grid row.
    TLinhasAssociacao Linhas(static_cast<std::size_t>(G.RowCount()));
    for (int R = 0; R < G.RowCount(); ++R) {
        auto& Linha = Linhas[static_cast<std::size_t>(R)];
        Linha.resize(static_cast<std::size_t>(G.ColCount()));
        for (int C = 0; C < G.ColCount(); ++C)
            Linha[static_cast<std::size_t>(C)] = G.Cells(C, R);
    }
    return Linhas;
}

void GravaGrade(TGEX& G, const TLinhasAssociacao& Linhas) {
    // The grid grows to hold every row but never shrinks, and only cells whose text differs are
    // written. Texts past the grid's columns are dropped.
    if (static_cast<int>(Linhas.size()) > G.RowCount())
        G.SetRowCount(static_cast<int>(Linhas.size()));
    for (std::size_t R = 0; R < Linhas.size(); ++R)
        for (std::size_t C = 0; C < Linhas[R].size() && static_cast<int>(C) < G.ColCount(); ++C)
            if (G.Cells(static_cast<int>(C), static_cast<int>(R)) != Linhas[R][C])
                G.SetCells(static_cast<int>(C), static_cast<int>(R), Linhas[R][C]);
}

} // namespace

bool EditaAtributos(TObjPropy* Canvas, int Indice, TObjetoVetorial* Objeto, TGEX* Associacoes, TGEX* Propriedades) {
    // Without a shape, no dialog is shown and the result is false.
    if (!Objeto)
        return false;
    // F frees the form when the function returns.
    TComponent* Dono = Canvas ? static_cast<TComponent*>(Canvas->Owner()) : nullptr;
    const auto F = std::make_unique<TF_ObjvAtributosPropy1>(Dono, Canvas, Propriedades);
    const TCamposAtributos Lidos = LeCampos(*Objeto);
    const bool PaginaTexto = PaginaDoTipo(Objeto->Tipo) == paTexto;

    // A shape in a group (Bloco 1 or more) shows the selection's bounds when there is a canvas;
    // any other shape shows its own bounds.
    const TBox B = Canvas && Objeto->Bloco >= 1 ? Canvas->LimitesDaSelecao() : LimitesDoObjeto(*Objeto);
    F->MostraDimensoes(B.x1, B.y1, B.x2, B.y2);

    TLinhasAssociacao Linhas = Associacoes ? LeGrade(*Associacoes) : TLinhasAssociacao{};
    TLigacoes Ligacoes;
    // The shape's links are taken out of the association rows, matched on its upper-cased text.
    // Tomadas records which rows were taken, so DevolveAssociacoes can put them back.
    const std::vector<int> Tomadas =
        TomaAssociacoes(Linhas, AnsiUpperCase(TextoDoObjeto(*Objeto)), PaginaTexto, Ligacoes);
    F->MostraCampos(Lidos, Ligacoes);
    F->GEX1->ModoCombo = true;

    F->ShowModal();
    // On cancel, neither the shape nor the association grid is touched.
    if (!F->OkPressionado)
        return false;

    const TCamposAtributos Novos = F->Campos();
    GravaCampos(Novos, *Objeto);
    // A shape outside a group, or one with no canvas, gets its visibility directly; a grouped one
    // goes through the canvas's PoeVisivel.
    if (Objeto->Bloco < 1 || !Canvas)
        Objeto->Visivel = TextoVisivel(Novos.Visivel);
    else
        Canvas->PoeVisivel(TextoVisivel(Novos.Visivel));
    if (Associacoes) {
        // The object's text is read after GravaCampos, so the links go back under the name as
        // edited.
        DevolveAssociacoes(Linhas, Tomadas, TextoDoObjeto(*Objeto), F->Ligacoes(), PaginaTexto);
        GravaGrade(*Associacoes, Linhas);
    }
    (void)Indice;
    return true;
}
