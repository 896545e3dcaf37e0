// TF_Browser: the layout, the three levels asked of the host, the cells drawn with their
// pictures, the cache walk and going to an entry by its text or its cache line.
#include "editor2d/browser/alsbrowser1.h"

#include "data/grid/GEX.h"
#include "editor2d/browser/ListasBrowser.h"
#include "editor2d/browser/alsbrowser.h"
#include "editor2d/browser/alsbrowser2.h"
#include "foundation/aleph.h"
#include "foundation/controls/ASBM.h"
#include "foundation/controls/VSplit.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

// The chooser being shown now. Executa sets it and clears it, and the destructor clears it only
// while it still points to that form.
TF_Browser* F_Browser = nullptr;

namespace {

// The index into Tipos is FTipo and also the item index of CTipo; Tipos[FTipo] is the name sent to
// the host for level 1.
constexpr const char* Tipos[] = {"Objetos", "Comandos"};
constexpr const char* Categorias[] = {"EXP_TEMPO", "EXP_ARQUIVO", "EXP_PLANILHA", "EXP_LB", "EXP_PAINEL",
                                      "EXP_LEITURAS", "EXP_GRID", "EXP_MEMORIA", "EXP_BITS",
                                      "EXP_COMUNICACAO", "EXP_TEXTO", "EXP_MATEMATICA", "EXP_TAGs"};
constexpr int LadoDaFigura = 16;

// Only ASCII letters start a search from a key press.
bool EhLetraDeBusca(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

// A small framed square with the category's initial: the pictures are the program's own.
void PintaFigura(TBitmap& B, TColor Fundo, const AnsiString& Letra) {
    // White background, a black-framed coloured square inset by one pixel, and the letter centred
    // at ((16 - width) / 2, (16 - height) / 2).
    B.SetSize(LadoDaFigura, LadoDaFigura);
    TCanvas& C = B.Canvas();
    C.Brush().SetColor(clWhite);
    C.FillRect(Rect(0, 0, LadoDaFigura, LadoDaFigura));
    C.Pen().SetColor(clBlack);
    C.Brush().SetColor(Fundo);
    C.Rectangle(1, 1, LadoDaFigura - 1, LadoDaFigura - 1);
    if (!Letra.empty()) {
        C.Brush().SetStyle(bsClear);
        C.Font().SetName("Arial");
        C.Font().SetHeight(-10);
        C.Font().SetStyle({fsBold});
        C.Font().SetColor(clWhite);
        C.TextOut((LadoDaFigura - C.TextWidth(Letra)) / 2, (LadoDaFigura - C.TextHeight(Letra)) / 2, Letra);
    }
}

} // namespace

TF_Browser::TF_Browser(TComponent* AOwner, TLSBrowser& Browser) : TForm(AOwner), FBrowser(Browser) {
    SetName("F_Browser");
    SetCaption("LS Browser - Selecione o comando ou o objeto");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(440);
    KeyPreview = true;

    // The form is built in code. The top bar holds the type chooser, the search button and the
    // reference label; the bottom panel holds the comment and the buttons; the three grids sit in
    // the middle inside two splitters.
    Panel4 = new TPanel(this);
    Panel4->SetName("Panel4");
    Panel4->SetAlign(alTop);
    Panel4->SetHeight(33);
    Panel4->SetParent(this);
    LTipo = new TLabel(this);
    LTipo->SetCaption("Tipo:  ");
    LTipo->SetBounds(8, 9, 36, 16);
    LTipo->SetParent(Panel4);
    CTipo = new TComboBox(this);
    CTipo->SetName("CTipo");
    CTipo->SetStyle(csDropDownList);
    CTipo->SetBounds(48, 5, 140, 23);
    CTipo->SetParent(Panel4);
    for (const char* T : Tipos)
        CTipo->Items().Add(T);
    // A negative ItemIndex, with nothing chosen, counts as the first type.
    CTipo->OnChange = [this](TObject*) { EscolheTipo(std::max(CTipo->ItemIndex(), 0)); };
    BProcura = new TSBM(this);
    BProcura->SetName("BProcura");
    BProcura->SetCaption("...");
    BProcura->SetBounds(192, 5, 25, 23);
    BProcura->SetParent(Panel4);
    // The button searches with no letter; ProcuraComando passes an empty text to the cache search.
    BProcura->OnClick = [this](TObject*) { ProcuraComando('\0'); };
    LComando = new TLabel(this);
    LComando->SetName("LComando");
    LComando->SetShowAccelChar(false); // references hold "&"

    LComando->SetBounds(228, 9, 520, 16);
    LComando->SetParent(Panel4);

    PBaixo = new TPanel(this);
    PBaixo->SetName("PBaixo");
    PBaixo->SetAlign(alBottom);
    PBaixo->SetHeight(82);
    PBaixo->SetParent(this);
    LComentario = new TLabel(this);
    LComentario->SetName("LComentario");
    LComentario->SetShowAccelChar(false);
    LComentario->SetAutoSize(false);
    LComentario->SetWordWrap(true);
    LComentario->SetAlignment(taCenter);
    LComentario->Font().SetName("Arial");
    LComentario->SetBounds(8, 6, 744, 36);
    LComentario->SetParent(PBaixo);
    BOK = new TButton(this);
    BOK->SetName("BOK");
    BOK->SetCaption("OK");
    BOK->SetDefault(true);
    BOK->SetBounds(290, 48, 85, 27);
    BOK->SetParent(PBaixo);
    BOK->OnClick = [this](TObject*) { Confirma(); };
    BCancelar = new TButton(this);
    BCancelar->SetName("BCancelar");
    BCancelar->SetCaption("Cancelar");
    BCancelar->Cancel = true;
    BCancelar->SetBounds(385, 48, 85, 27);
    BCancelar->SetParent(PBaixo);
    // Cancel leaves OK false, as DoShow set it, so Executa returns false.
    BCancelar->OnClick = [this](TObject*) { SetModalResult(mrCancel); };

    PFundo = new TPanel(this);
    PFundo->SetName("PFundo");
    PFundo->SetAlign(alClient);
    PFundo->SetParent(this);
    VSplit1 = new TVSplit(this);
    VSplit1->SetName("VSplit1");
    VSplit1->SetParent(PFundo);
    VSplit1->SetAlign(alClient);
    VSplit1->SetHorizontal(true);
    VSplit1->SetPosic(180);
    LGeral = CriaLista("LGeral", 0);
    LGeral->SetParent(VSplit1);
    VSplit2 = new TVSplit(this);
    VSplit2->SetName("VSplit2");
    VSplit2->SetParent(VSplit1);
    VSplit2->SetHorizontal(true);
    VSplit2->SetContrario(true);
    VSplit2->SetPosic(300);
    LLista = CriaLista("LLista", 1);
    LLista->SetParent(VSplit2);
    LProps = CriaLista("LProps", 2);
    LProps->SetParent(VSplit2);
    CriaFiguras();

    // A letter key is swallowed by setting Key to 0, so the focused control never sees it, and
    // starts a cache search for that letter.
    OnKeyPress = [this](TObject*, char& Key) {
        if (EhLetraDeBusca(Key)) {
            const char Letra = Key;
            Key = 0;
            ProcuraComando(Letra);
        }
    };
}

TF_Browser::~TF_Browser() {
    if (F_Browser == this)
        F_Browser = nullptr;
}

// Indice is the list's level, 0 to 2. Rows at or past FQuantas are placeholders, because a grid
// keeps at least one row, so selecting them is ignored.
TGEX* TF_Browser::CriaLista(const char* Nome, int Indice) {
    auto* G = new TGEX(this);
    G->SetName(Nome);
    G->SetColCount(1);
    G->SetRowCount(1);
    G->SetFixedCols(0);
    G->SetFixedRows(0);
    // One column as wide as the list, whatever the splitters make of it.
    G->OnResize = [G](TObject*) { G->SetColWidths(0, std::max(G->ClientWidth(), 1)); };
    G->SetDefaultRowHeight(20);
    G->SetScrollBars(ssVertical);
    TGridOptions O = G->Options();
    O.Exclude(goEditing);
    O.Include(goRowSelect);
    G->SetOptions(O);
    G->OnDrawCell = [this, Indice](TObject*, int, int ARow, TRect R, TGridDrawState) { DesenhaCelula(Indice, ARow, R); };
    // FMudando stops re-entry: while the lower levels load, the selections that Carrega and
    // Seleciona make do not run this handler again. Picking in list Indice reloads from level
    // Indice + 2 down, so a category (0) reloads the items (level 2) and then the properties (3).
    G->OnSelectCell = [this, Indice](TObject*, int, int ARow, bool&) {
        if (FMudando || ARow >= FQuantas[static_cast<std::size_t>(Indice)])
            return;
        FLinha[static_cast<std::size_t>(Indice)] = ARow;
        FMudando = true;
        CarregaAbaixo(Indice + 2);
        FMudando = false;
        Atualiza();
    };
    // Only the item and property lists confirm on double click; the category list does not.
    if (Indice > 0)
        G->OnDblClick = [this](TObject*) { Confirma(); };
    return G;
}

void TF_Browser::CriaFiguras() {
    // Pictures are kept by name in FFiguras; Figura looks them up without regard to case.
    auto Nova = [this](const AnsiString& Nome, TColor Cor, const AnsiString& Letra) {
        auto B = std::make_unique<TBitmap>();
        PintaFigura(*B, Cor, Letra);
        FFiguras[Nome] = std::move(B);
    };
    Nova("Image1", RGB(160, 160, 160), "'");
    Nova("Image3", RGB(0, 90, 170), "");
    Nova("Image4", RGB(0, 140, 70), "#");
    Nova("Image5", RGB(190, 40, 40), ">");
    // Image6 is only 8 pixels wide, a dot drawn after a category picture on lines marked "#".
    auto Marca = std::make_unique<TBitmap>();
    Marca->SetSize(8, LadoDaFigura);
    Marca->Canvas().Brush().SetColor(clWhite);
    Marca->Canvas().FillRect(Rect(0, 0, 8, LadoDaFigura));
    Marca->Canvas().Brush().SetColor(RGB(230, 180, 0));
    Marca->Canvas().Pen().SetColor(clBlack);
    Marca->Canvas().Ellipse(0, 4, 8, 12);
    FFiguras["Image6"] = std::move(Marca);
    // One colour per entry of Categorias, in the same order; both arrays are indexed by the same
    // I.
    const TColor Cores[] = {RGB(120, 60, 150), RGB(150, 110, 30), RGB(30, 120, 60), RGB(40, 70, 140),
                            RGB(0, 110, 130), RGB(150, 70, 20), RGB(60, 100, 40), RGB(110, 40, 90),
                            RGB(90, 90, 90), RGB(20, 90, 160), RGB(130, 30, 30), RGB(40, 40, 140), RGB(0, 120, 90)};
    for (std::size_t I = 0; I < std::size(Categorias); ++I)
        Nova(Categorias[I], Cores[I], AnsiString(1, Categorias[I][4]));
}

const TBitmap* TF_Browser::Figura(const AnsiString& Nome) const {
    // Component names are found without regard to case, as the class library finds them.
    for (const auto& [N, B] : FFiguras)
        if (AnsiSameText(N, Nome))
            return B.get();
    return nullptr;
}

// Gives Executa the picture of the selected category. Saida keeps its old contents when there are
// no categories or when no picture has that name.
void TF_Browser::FiguraDaCategoria(TBitmap& Saida) const {
    if (FQuantas[0] == 0)
        return;
    if (const TBitmap* B = Figura(NomeDaFigura(Linha(0, FLinha[0]))))
        Saida.Assign(*B);
}

// Any value other than 0 or 1 gives the property grid.
TGEX* TF_Browser::Grade(int Lista) const { return Lista == 0 ? LGeral : Lista == 1 ? LLista : LProps; }

// An index outside the filled rows gives an empty text, so callers can pass the remembered row of
// an empty list.
AnsiString TF_Browser::Linha(int Lista, int Indice) const {
    if (Indice < 0 || Indice >= FQuantas[static_cast<std::size_t>(Lista)])
        return {};
    return Grade(Lista)->Cells(0, Indice);
}

// Asks the host for one level (1 categories, 2 items, 3 properties) and shows what it gave.
bool TF_Browser::Carrega(int Nivel) {
    // Without a handler nothing loads, and the lists keep what they show.
    if (!FBrowser.OnCarrega)
        return false;
    // Level 1 sends the type name. Levels 2 and 3 send the cleaned selected line of the level
    // above: list 0 at FLinha[0] for level 2, and list 1 at FLinha[1] for level 3.
    AnsiString Item = Nivel == 1 ? AnsiString(Tipos[FTipo]) : LimpaLinha(Linha(Nivel - 2, FLinha[static_cast<std::size_t>(Nivel - 2)]));
    bool Pode = true;
    // The earlier cursor is restored on both paths; the catch restores it and rethrows, so the
    // caller still sees the failure.
    const TCursor Antes = Screen ? Screen->Cursor() : TCursor(crDefault);
    if (Screen)
        Screen->SetCursor(crHourGlass);
    try {
        FBrowser.OnCarrega(&FBrowser, Nivel, Item, Pode);
    } catch (...) {
        if (Screen)
            Screen->SetCursor(Antes);
        throw;
    }
    if (Screen)
        Screen->SetCursor(Antes);
    // When the host answers with Carrega false, the grid and its count stay as they were.
    if (!Pode)
        return false;
    const TStringList& Fonte = Nivel == 1 ? FBrowser.Geral() : Nivel == 2 ? FBrowser.Lista() : FBrowser.Props();
    const auto K = static_cast<std::size_t>(Nivel - 1);
    TGEX* G = Grade(Nivel - 1);
    // FQuantas counts the real lines while the grid keeps at least one row. Row 0 is blanked
    // first, so an empty level shows one blank row instead of stale text.
    FQuantas[K] = Fonte.Count();
    G->SetRowCount(std::max(Fonte.Count(), 1));
    G->SetCells(0, 0, "");
    for (int I = 0; I < Fonte.Count(); ++I)
        G->SetCells(0, I, Fonte[I]);
    // Each load selects the first line of its level.
    Seleciona(static_cast<int>(K), 0);
    // Only a property load shows or hides the property list, and an empty one hides it.
    if (Nivel == 3)
        MostraProps(Fonte.Count() > 0);
    // Item rows are 25 high when any item starts with "!" and 20 otherwise; this is checked after
    // every level load.
    bool Alta = false;
    for (int I = 0; I < FQuantas[1]; ++I)
        Alta = Alta || Linha(1, I).starts_with('!');
    LLista->SetDefaultRowHeight(Alta ? 25 : 20);
    return true;
}

// Loads the levels from Nivel down: the categories' items, the item's properties.
void TF_Browser::CarregaAbaixo(int Nivel) {
    // Levels load top-down, each from the selection the one above has just set. CarregaAbaixo(1)
    // loads the categories, then the items of category 0, then the properties of item 0.
    for (int N = Nivel; N <= 3; ++N) {
        const auto Acima = static_cast<std::size_t>(N - 2);
        // Acima is the list that level N is asked from. When it is empty, the grids of level N and
        // every level below are emptied and the walk stops.
        if (N > 1 && FQuantas[Acima] == 0) {
            // Nothing above to ask for: the lower lists empty.
            for (int K = N - 1; K < 3; ++K)
                FQuantas[static_cast<std::size_t>(K)] = 0, FLinha[static_cast<std::size_t>(K)] = 0,
                Grade(K)->SetRowCount(1), Grade(K)->SetCells(0, 0, "");
            MostraProps(false);
            return;
        }
        // The result is not checked: a refused level keeps its old lines, and the levels below
        // still reload from them.
        Carrega(N);
    }
}

void TF_Browser::MostraProps(bool Mostra) {
    FPropsVisivel = Mostra;
    LProps->SetVisible(Mostra);
    VSplit2->SetPosic(Mostra ? 300 : 0);
}

// SetRow would fire OnSelectCell, so FMudando is raised around it. It is then restored to its
// earlier value rather than to false, because Seleciona also runs inside OnSelectCell's own
// guarded section through Carrega. Invalidate redraws the grid so the highlight follows FLinha.
void TF_Browser::Seleciona(int Lista, int Indice) {
    FLinha[static_cast<std::size_t>(Lista)] = Indice;
    const bool Antes = FMudando;
    FMudando = true;
    Grade(Lista)->SetRow(Indice);
    FMudando = Antes;
    Grade(Lista)->Invalidate();
}

void TF_Browser::EscolheTipo(int Tipo) {
    // Clamped to the two types. All three levels reload from the top.
    FTipo = std::clamp(Tipo, 0, 1);
    if (CTipo->ItemIndex() != FTipo)
        CTipo->SetItemIndex(FTipo);
    CarregaAbaixo(1);
    Atualiza();
}

void TF_Browser::EscolheGeral(int Indice) {
    // An out-of-range index is ignored. Otherwise the levels below reset to their first lines.
    if (Indice < 0 || Indice >= FQuantas[0])
        return;
    Seleciona(0, Indice);
    CarregaAbaixo(2);
    Atualiza();
}

void TF_Browser::EscolheItem(int Indice) {
    if (Indice < 0 || Indice >= FQuantas[1])
        return;
    Seleciona(1, Indice);
    CarregaAbaixo(3);
    Atualiza();
}

void TF_Browser::EscolheProp(int Indice) {
    if (Indice < 0 || Indice >= FQuantas[2])
        return;
    Seleciona(2, Indice);
    Atualiza();
}

TSelecaoBrowser TF_Browser::Selecao() const {
    TSelecaoBrowser S;
    S.TemGeral = FQuantas[0] > 0;
    S.TemItem = FQuantas[1] > 0;
    S.Geral = Linha(0, FLinha[0]);
    S.Item = Linha(1, FLinha[1]);
    S.Prop = Linha(2, FLinha[2]);
    // True only when the property list is shown and holds lines.
    S.PropsVisivel = FPropsVisivel && FQuantas[2] > 0;
    return S;
}

void TF_Browser::Atualiza() {
    const TSelecaoBrowser S = Selecao();
    // The mark starts from the default empty MarcaAnterior on each update; the label shows the
    // AjustaTag form of the reference.
    const TReferencia R = ReferenciaDaSelecao(S);
    Referencia = R.Texto;
    Marca = R.Marca;
    ComentarioAtual = ComentarioDaSelecao(S, Referencia);
    LComando->SetCaption(AjustaTag(Referencia));
    LComentario->SetCaption(ComentarioAtual);
}

void TF_Browser::Confirma() {
    // Atualiza runs first, so Referencia matches the current selection even when no selection
    // event has updated it.
    Atualiza();
    OK = true;
    SetModalResult(mrOk);
}

void TF_Browser::DoShow() {
    if (FBrowser.OcultaCabecalho) {
        Panel4->Hide();
        LComentario->Hide();
    }
    // OK is reset on each show. An Exception from the host during the first fill is swallowed so
    // the form still opens; other exception types propagate.
    OK = false;
    SetActiveControl(LGeral);
    // A host that fails while the lists are first filled leaves them as they are.
    try {
        EscolheTipo(0);
        MontaCache();
        PosicionaTexto(TextoInicial);
    } catch (const Exception&) {
    }
    TForm::DoShow();
}

// The cache is filled once per run. It is read from the file when LeCache succeeds; otherwise it
// is built by walking every type (1, then 0), category, item and property through the same Escolhe
// calls a user would make.
void TF_Browser::MontaCache() {
    if (TLSBrowser::CachePronto())
        return;
    TStringList& Cache = TLSBrowser::Cache();
    const AnsiString Arquivo = TLSBrowser::ArquivoCache();
    if (LeCache(Arquivo, Cache)) {
        TLSBrowser::MarcaCachePronto();
        return;
    }
    Cache.Clear();
    auto Anota = [&Cache, this](int Prop) {
        // Each line holds the key of the current Referencia, which each Escolhe call refreshes
        // through Atualiza, then the type, the category row, the item row and the property row, or
        // -1 for an item without shown properties.
        Cache.Add(FormataLinhaCache({ChaveDoCache(Referencia), FTipo, FLinha[0], FLinha[1], Prop}));
    };
    try {
        for (const int T : {1, 0}) {
            EscolheTipo(T);
            for (int G = 0; G < FQuantas[0]; ++G) {
                EscolheGeral(G);
                for (int I = 0; I < FQuantas[1]; ++I) {
                    EscolheItem(I);
                    if (!FPropsVisivel)
                        Anota(-1);
                    for (int P = 0; FPropsVisivel && P < FQuantas[2]; ++P) {
                        EscolheProp(P);
                        Anota(P);
                    }
                }
            }
        }
    } catch (const Exception&) {
        // What the walk reached is kept, as a cache of what could be listed.
    }
    AnsiString Erro;
    (void)GravaCache(Arquivo, Cache, Erro); // unwritable: the run keeps it in memory
    TLSBrowser::MarcaCachePronto();
    EscolheTipo(0);
}

void TF_Browser::PosicionaTexto(const AnsiString& Inicial) {
    if (Inicial.empty())
        return;
    // The text is upper-cased first. "TAG=" and "PAINEL." forms are cut to their first part, with
    // the whole text kept in Guardado for the property match. "TAG=5.VALOR" becomes "TAG=5", and
    // "PAINEL.A.B" becomes "PAINEL.A".
    AnsiString T = AnsiUpperCase(Inicial);
    AnsiString Guardado;
    if (T.starts_with("TAG=")) {
        Guardado = T;
        T.resize(std::min(T.find('.'), T.size()));
    } else if (T.starts_with("PAINEL.")) {
        Guardado = T;
        if (const auto P = T.find('.', 7); P != AnsiString::npos)
            T.resize(P);
    }
    // Prefixed names take the generic "NOME" form: "GLOBAL.X.VALOR" becomes "GLOBAL.NOME.VALOR",
    // "TIMER.T1" becomes "TIMER.NOME", and "TIMER.RESET" stays as it is.
    for (const char* Prefixo : {"GLOBAL.", "VETOR.", "MATRIZ.", "TIMER.", "CLOCK."}) {
        if (!T.starts_with(Prefixo))
            continue;
        const std::size_t N = std::string_view(Prefixo).size();
        const AnsiString Resto = T.substr(N);
        if (const auto P = Resto.find('.'); P != AnsiString::npos)
            T = Prefixo + AnsiString("NOME") + Resto.substr(P);
        else if (Resto != "RESET")
            T = Prefixo + AnsiString("NOME");
        break;
    }
    // This goes to category 1, item QtdPainel - 1 and its first property. With QtdPainel 0 the
    // item index is -1, which EscolheItem ignores.
    if (T == "PAINEL.ESTEOBJETO") {
        EscolheTipo(0);
        EscolheGeral(1);
        EscolheItem(FBrowser.QtdPainel - 1);
        EscolheProp(0);
        return;
    }
    const auto Ponto = T.find('.');
    const AnsiString Antes = T.substr(0, Ponto);
    const AnsiString Depois = Ponto == AnsiString::npos ? AnsiString() : T.substr(Ponto + 1);
    // Tag items are counted from the end of category 0's items. With 10 items, "TAG$" picks item
    // 10 - 5 = 5. The property must equal the text after the first "." when upper-cased.
    const std::pair<const char*, int> Tags[] = {{"TAG", 6}, {"TAG$", 5}, {"TAG&&&", 4}, {"TAG$&&&", 3}};
    for (const auto& [Nome, DoFim] : Tags) {
        if (Antes != Nome)
            continue;
        EscolheTipo(0);
        EscolheGeral(0);
        EscolheItem(FQuantas[1] - DoFim);
        for (int P = 0; P < FQuantas[2]; ++P)
            if (AnsiUpperCase(Linha(2, P)) == Depois) {
                EscolheProp(P);
                break;
            }
        return;
    }
    // Otherwise the first cache line with the same key is used. A "PAINEL." key on a line not
    // ending in a tab and "#" moves the item by QtdPainel.
    const TStringList& Cache = TLSBrowser::Cache();
    for (int I = 0; I < Cache.Count(); ++I) {
        TLinhaCache L;
        if (!LeLinhaCache(Cache[I], L) || L.Texto != T)
            continue;
        EscolheTipo(L.Tipo);
        EscolheGeral(L.Geral);
        int Item = L.Item;
        if (T.starts_with("PAINEL.") && !Cache[I].ends_with("\t#"))
            Item += FBrowser.QtdPainel;
        EscolheItem(Item);
        if (L.Prop >= 0) {
            EscolheProp(L.Prop);
        } else if (!Guardado.empty()) {
            // With no cached property, the text after the second "." of Guardado is compared with
            // each property line upper-cased and without its first (mark) character. A line with a
            // blank or an accent is wrapped first: "#Cor de fundo" becomes PROP("COR DE FUNDO").
            const auto P1 = Guardado.find('.');
            const auto P2 = P1 == AnsiString::npos ? P1 : Guardado.find('.', P1 + 1);
            const AnsiString Alvo = P2 == AnsiString::npos ? AnsiString() : Trim(Guardado.substr(P2 + 1));
            for (int P = 0; P < FQuantas[2]; ++P) {
                AnsiString S = AnsiUpperCase(Linha(2, P)).substr(std::min<std::size_t>(1, Linha(2, P).size()));
                if (S.find(' ') != AnsiString::npos || TiraAcentos(S) != S)
                    S = "PROP(\"" + S + "\")";
                if (S == Alvo) {
                    EscolheProp(P);
                    break;
                }
            }
        }
        return;
    }
    // No match leaves the first type with its first lines.
    EscolheTipo(0);
}

void TF_Browser::VaiParaLinhaDoCache(const AnsiString& Texto) {
    TLinhaCache L;
    if (!LeLinhaCache(Texto, L))
        return;
    EscolheTipo(L.Tipo);
    EscolheGeral(L.Geral);
    int Item = L.Item;
    // For category 1 with panels, the stored item is first tried shifted by InicioPainel. If that
    // item's reference lacks the line's key, it moves on to QtdPainel plus the stored item: with
    // InicioPainel 2, QtdPainel 5 and item 1, it tries 3 and then 6.
    if (L.Geral == 1 && FBrowser.QtdPainel > 0) {
        Item += FBrowser.InicioPainel;
        EscolheItem(Item);
        if (ChaveDoCache(Referencia) != L.Texto)
            Item += FBrowser.QtdPainel - FBrowser.InicioPainel;
    }
    EscolheItem(Item);
    if (L.Prop >= 0)
        EscolheProp(L.Prop);
    Atualiza();
}

void TF_Browser::ProcuraComando(char Letra) {
    const AnsiString Linha = ProcuraNoCache(Letra == '\0' ? AnsiString() : AnsiString(1, Letra));
    // An empty answer from the search leaves the selection as it is.
    if (!Linha.empty())
        VaiParaLinhaDoCache(Linha);
}

void TF_Browser::DesenhaCelula(int Lista, int Indice, TRect R) {
    TCanvas& C = Grade(Lista)->Canvas();
    // Only the selected real row is highlighted; placeholder rows are just filled with the
    // background.
    const bool Selecionada = Indice == FLinha[static_cast<std::size_t>(Lista)] && Indice < FQuantas[static_cast<std::size_t>(Lista)];
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Selecionada ? clHighlight : clWindow);
    C.FillRect(R);
    if (Indice >= FQuantas[static_cast<std::size_t>(Lista)])
        return;
    const AnsiString L = Linha(Lista, Indice);
    const char Primeiro = L.empty() ? '\0' : L[0];
    const TBitmap* Desenho = nullptr;
    const TBitmap* Depois = nullptr;
    // "'" and ">" lines get fixed pictures, and lines starting with "!", "$", "%" or "*" get none.
    // The rest get the category picture (for items and properties, that of the selected category),
    // else Image4 for "#" or Image3; a "#" line that has a category picture also gets the Image6
    // dot.
    if (Primeiro == '\'') {
        Desenho = Figura("Image1");
    } else if (Primeiro == '>') {
        Desenho = Figura("Image5");
    } else if (AnsiString("!$%*").find(Primeiro) == AnsiString::npos || Primeiro == '\0') {
        const TBitmap* DaCategoria = Figura(NomeDaFigura(Lista == 0 ? L : Linha(0, FLinha[0])));
        Desenho = DaCategoria ? DaCategoria : Figura(Primeiro == '#' ? "Image4" : "Image3");
        if (DaCategoria && Primeiro == '#')
            Depois = Figura("Image6");
    }
    // Each picture is centred vertically, and the text starts 4 pixels after the last picture
    // drawn; ">" lines are drawn bold.
    int X = R.Left + 4;
    for (const TBitmap* B : {Desenho, Depois})
        if (B) {
            C.Draw(X, R.Top + (R.Bottom - R.Top - B->Height()) / 2, *B);
            X += B->Width() + 4;
        }
    C.Font().SetStyle(Primeiro == '>' ? TFontStyles{fsBold} : TFontStyles{});
    C.Font().SetColor(Selecionada ? clHighlightText : clBlack);
    C.Brush().SetStyle(bsClear);
    const AnsiString Texto = TextoDaCelula(L);
    C.TextOut(X, R.Top + (R.Bottom - R.Top - C.TextHeight(Texto)) / 2, Texto);
    C.Brush().SetStyle(bsSolid);
}
