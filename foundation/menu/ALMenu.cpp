// TLMenu: measuring, placing, drawing and choosing.
#include "foundation/menu/ALMenu.h"

#include "foundation/drawing/AMGB.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <vector>

namespace {

// Picture pixels of exactly this grey, compared after ColorToDisplayRGB, take the item's
// background colour.
constexpr TColor CinzaFigura = RGB(192, 192, 192);

// The text an item shows: what follows its first ";", or all of it.
AnsiString TextoVisivel(const AnsiString& Item) {
    // Only the first ";" splits: "12;Open" shows "Open", and "a;b;c" shows "b;c".
    const auto Pos = Item.find(';');
    return Pos == AnsiString::npos ? Item : Item.substr(Pos + 1);
}

// The reference before the first ";"; empty when there is none.
AnsiString Referencia(const AnsiString& Item) {
    const auto Pos = Item.find(';');
    return Pos == AnsiString::npos ? AnsiString() : Item.substr(0, Pos);
}

// Leaves the brush colour set to Cor.
void Preenche(TCanvas& Tela, TColor Cor, const TRect& R) {
    Tela.Brush().SetColor(Cor);
    Tela.FillRect(R);
}

} // namespace

// One height per list item, in list order; Mede fills it and Desenha places items with it.
struct TLMenu::TMedida {
    std::vector<int> Alturas;
};

TLMenu::TLMenu(TComponent* AOwner)
    : TComponent(AOwner), FLista(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()) {
    FFont->SetName("MS Sans Serif");
    FFont->SetSize(8);
}

TLMenu::~TLMenu() {
    // The pop-up may be running the handler that freed this menu, so it goes after it.
    if (FPopup) {
        // Desliga drops the lambdas that capture this before the form is released.
        FPopup->Desliga();
        FPopup->Release();
        FPopup = nullptr;
    }
}

void TLMenu::SetLista(const TStrings& Value) { FLista->Assign(Value); }

void TLMenu::SetFont(const TFont& Value) { FFont->Assign(Value); }

void TLMenu::SetValor(int Value) {
    // SemEvento silences both events. A veto leaves FValor unchanged and skips OnDepoisSeleciona.
    if (!SemEvento && OnAntesSeleciona) {
        bool SelecionaOK = true;
        OnAntesSeleciona(this, SelecionaOK, Value);
        if (!SelecionaOK)
            return;
    }
    FValor = Value;
    if (!SemEvento && OnDepoisSeleciona)
        OnDepoisSeleciona(this);
}

void TLMenu::SetFiguraNum(int Value) { FFiguras.SetNum(Value); }

TBitmap& TLMenu::Figura() { return FFiguras.Figura(); }

void TLMenu::SetFigura(const TBitmap& Value) { FFiguras.SetFigura(Value); }

void TLMenu::SetFiguraInsere(bool Value) {
    // Only true acts; FFiguras gets the list's current item count.
    if (Value)
        FFiguras.Insere(FLista->Count());
}

void TLMenu::SetFiguraApaga(bool Value) {
    if (Value)
        FFiguras.Apaga(FLista->Count());
}

// Registering the same reference again replaces its handler.
void TLMenu::RegistraReferencia(const AnsiString& Ref, TNotifyEvent Handler) { FReferencias[Ref] = std::move(Handler); }

void TLMenu::RemoveReferencia(const AnsiString& Ref) { FReferencias.erase(Ref); }

bool TLMenu::Separador(int Index) const {
    // Only an item that is exactly "-" is a separator; an index out of range is not.
    return Index >= 0 && Index < FLista->Count() && FLista->Get(Index) == "-";
}

void TLMenu::Mostra(TControl* Dono, int X, int Y) {
    FDono = Dono;
    // Desenha takes the screen Y before the screen X.
    Desenha(true, true, 0, 0, Y, X);
}

TLMenu::TMedida TLMenu::Mede() {
    TBitmap Rascunho(1, 1);
    // Without a pop-up, a 1 x 1 scratch bitmap supplies font metrics.
    TCanvas& Tela = FPopup ? FPopup->Canvas() : Rascunho.Canvas();
    Tela.Font().Assign(*FFont);
    TMedida M;
    int Largura = 0;
    int Altura = DY;
    for (int I = 0; I < FLista->Count(); ++I) {
        int D = LargY;
        if (OnDesenhaMenu) {
            bool Visivel = true, NaoDesenha = false, SelecionaOK = true;
            // The handler starts from LargY in D; whatever D holds afterwards becomes the item's
            // height.
            OnDesenhaMenu(this, I, Tela, BordaX, 0, LargX - BordaX, LargY, D, true, Visivel, NaoDesenha, SelecionaOK);
        }
        M.Alturas.push_back(D);
        // Measures the whole list string, reference included, padded with a space each side plus 2
        // x DX.
        Largura = std::max(Largura, Tela.TextWidth(" " + FLista->Get(I) + " ") + 2 * DX);
        // Three items of 20 with DY = 2 and BordaY = 1: 2 + 3 x 21 - 1 + 2 = 66.
        Altura += D + BordaY;
    }
    if (FLista->Count() > 0)
        Altura -= BordaY;
    FLargura = std::max(Largura, LargX);
    FAltura = Altura + DY;
    return M;
}

// Paints when Desenhando is true and returns -1; otherwise only hit-tests and returns the item
// under MouseX, MouseY, or -1.
int TLMenu::Desenha(bool Desenhando, bool Mostrando, int MouseX, int MouseY, int TelaY, int TelaX) {
    FTelaX = TelaX;
    FTelaY = TelaY;
    if (Desenhando && !FPopup) {
        FPopup = new TF_LMenu(nullptr);
        FPopup->AoMover = [this](int X, int Y) { MouseSobre(X, Y); };
        FPopup->AoSoltar = [this](int X, int Y) { MouseSolto(X, Y); };
        FPopup->AoTeclar = [this](std::uint16_t& Key) { Tecla(Key); };
        FPopup->AoSair = [this] { MouseSaiu(); };
        FPopup->AoPerderFoco = [this] { Fecha(); };
        // Repaints in place, without moving or showing the form again.
        FPopup->AoPintar = [this] {
            PintaFundo(FPopup->Canvas());
            Desenha(true, false, 0, 0, FTelaY, FTelaX);
        };
    }
    // Measured again on each call, so handlers that change heights are honoured.
    const TMedida M = Mede();
    if (Desenhando && Mostrando) {
        try {
            this->Mostrando(TelaX, TelaY);
        } catch (...) {
        }
        // Showing can end with the pop-up closed, so FPopup is checked again.
        if (!FPopup)
            return -1;
        PintaFundo(FPopup->Canvas());
    }
    TBitmap Rascunho(1, 1);
    TCanvas& Tela = (Desenhando && FPopup) ? FPopup->Canvas() : Rascunho.Canvas();
    int Resultado = -1;
    int Y = DY;
    for (int I = 0; I < FLista->Count(); ++I) {
        const TRect R = Rect(BordaX, Y, FLargura - BordaX, Y + M.Alturas[static_cast<std::size_t>(I)]);
        const int D = PintaItem(Tela, I, R, Desenhando);
        // Both edges count. With BordaY 0 a shared row goes to the lower item, which is tested
        // later.
        if (!Desenhando && MouseX >= 0 && MouseX <= FLargura && MouseY >= Y && MouseY <= Y + D)
            Resultado = I;
        Y += D + BordaY;
    }
    return Desenhando ? -1 : Resultado;
}

void TLMenu::Mostrando(int X, int Y) {
    // Moves only up and left, keeping 5 pixels from the right and bottom screen edges.
    if (Y + FAltura > Screen->Height())
        Y = Screen->Height() - FAltura - 5;
    if (X + FLargura > Screen->Width())
        X = Screen->Width() - FLargura - 5;
    FPopup->SetBounds(X, Y, FLargura, FAltura);
    FPopup->Show();
    FPopup->SetFocus();
}

void TLMenu::PintaFundo(TCanvas& Tela) const {
    const int W = FLargura, H = FAltura;
    if (!Ctl3D) {
        Preenche(Tela, CorTras, Rect(0, 0, W, H));
        return;
    }
    // Button-face panel with highlight rows inside the top and left, shadow on the outer bottom
    // and right, and a lighter shadow inside those.
    Preenche(Tela, clBtnFace, Rect(0, 0, W, H));
    Preenche(Tela, clBtnHighlight, Rect(1, 1, W - 1, 2));
    Preenche(Tela, clBtnHighlight, Rect(1, 1, 2, H - 1));
    Preenche(Tela, clBtnShadow, Rect(0, H - 1, W, H));
    Preenche(Tela, clBtnShadow, Rect(W - 1, 0, W, H));
    const TColor Clara = SomaCor(clBtnShadow, 10, 10, 10);
    Preenche(Tela, Clara, Rect(1, H - 2, W - 1, H - 1));
    Preenche(Tela, Clara, Rect(W - 2, 1, W - 1, H - 1));
}

int TLMenu::PintaItem(TCanvas& Tela, int Index, const TRect& R, bool Desenhando) {
    int D = R.Bottom - R.Top;
    bool Visivel = true, NaoDesenha = false, SelecionaOK = true;
    if (OnDesenhaMenu)
        OnDesenhaMenu(this, Index, Tela, R.Left, R.Top, R.Right, R.Bottom, D, !Desenhando, Visivel, NaoDesenha,
                      SelecionaOK);
    const int W = R.Right - R.Left;
    // When hit-testing, or when the handler draws the item itself, only the height is returned.
    if (!Desenhando || NaoDesenha || !Visivel || W <= 0 || D <= 0)
        return D;
    const bool Destacado = Index == FValor && !Separador(Index);
    const TColor Fundo = Destacado ? CorSelecao : CorFundo;
    const TColor Texto = Destacado ? CorTextoSelecionado : CorTexto;
    // Painted off screen and copied with one Draw.
    TBitmap Item(W, D);
    TCanvas& C = Item.Canvas();
    C.Font().Assign(*FFont);
    if (Separador(Index)) {
        Preenche(C, Fundo, Rect(0, 0, W, D));
        // The separator line sits at LargY / 2 whatever the item's height.
        Preenche(C, clBtnShadow, Rect(0, LargY / 2, W, LargY / 2 + 1));
        Preenche(C, clBtnHighlight, Rect(0, LargY / 2 + 1, W, LargY / 2 + 2));
        // The left DX columns are the picture gutter.
        Preenche(C, clBtnFace, Rect(0, 0, DX, D));
    } else if (Degrade) {
        PintaDegrade(C, Index, W, Fundo, Texto);
    } else {
        PintaTexto(C, Index, W, D, Fundo, Texto);
    }
    try {
        // An exception while drawing the picture does not stop the item being shown.
        PintaFigura(C, Index, D, Fundo);
    } catch (...) {
    }
    Tela.Draw(R.Left, R.Top, Item);
    return D;
}

void TLMenu::PintaTexto(TCanvas& C, int Index, int W, int D, TColor Fundo, TColor Texto) {
    Preenche(C, Fundo, Rect(DX, 0, W, D));
    if (Index == FValor) {
        C.Brush().SetColor(CorSelecao);
        Caixa3D(C, DX - 5, 0, W - 1, D - 1, 0);
    }
    C.SetBkMode(TRANSPARENT);
    C.Font().SetColor(Texto);
    TRect Area = Rect(DX, 0, W, D);
    C.DrawText("  " + TextoVisivel(FLista->Get(Index)), Area, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
    Preenche(C, clBtnFace, Rect(0, 0, DX, D));
}

void TLMenu::PintaDegrade(TCanvas& C, int Index, int W, TColor Fundo, TColor Texto) const {
    // Flat for the top two thirds, then darker row by row, 51 less per channel at LargY.
    const int Topo = 2 * LargY / 3;
    Preenche(C, Fundo, Rect(0, 0, W, Topo));
    for (int Linha = Topo; Linha < LargY; ++Linha) {
        // LargY = 18: Topo = 12, and rows 12 to 17 get 0, 8, 17, 25, 34 and 42 less.
        const int Menos = (LargY - Topo) > 0 ? 51 * (Linha - Topo) / (LargY - Topo) : 0;
        Preenche(C, SomaCor(Fundo, -Menos, -Menos, -Menos), Rect(0, Linha, W, Linha + 1));
    }
    C.SetBkMode(TRANSPARENT);
    C.Font().SetColor(Texto);
    const AnsiString T = " " + FLista->Get(Index);
    C.TextOut(DX, (LargY - C.TextHeight(T)) / 2, T);
}

void TLMenu::PintaFigura(TCanvas& C, int Index, int D, TColor Fundo) const {
    if (!TemFigura(Index))
        return;
    TBitmap Copia;
    // Works on a copy, so the stored picture keeps its grey pixels.
    Copia.Assign(*FFiguras.De(Index));
    TCanvas& F = Copia.Canvas();
    const TColor Troca = ColorToDisplayRGB(Fundo);
    for (int Y = 0; Y < Copia.Height(); ++Y)
        for (int X = 0; X < Copia.Width(); ++X)
            if (ColorToDisplayRGB(F.Pixels(X, Y)) == CinzaFigura)
                F.SetPixels(X, Y, Troca);
    // Drawn at x = 7, centred vertically in the item.
    C.Draw(7, (D - Copia.Height()) / 2, Copia);
}

int TLMenu::ItemEm(int X, int Y) { return Desenha(false, false, X, Y, FTelaY, FTelaX); }

void TLMenu::Redesenha() {
    if (FPopup)
        Desenha(true, false, 0, 0, FTelaY, FTelaX);
}

void TLMenu::MouseSobre(int X, int Y) {
    const int Item = ItemEm(X, Y);
    // A move within the same item causes no event and no redraw.
    if (Item == FValor)
        return;
    SetValor(Item);
    Redesenha();
}

void TLMenu::MouseSaiu() {
    SetValor(-1);
    Redesenha();
}

void TLMenu::MouseSolto(int X, int Y) {
    const int Item = ItemEm(X, Y);
    if (Item != FValor) {
        SetValor(Item);
        Redesenha();
    }
    // A release outside the items or on a separator keeps the menu open.
    if (FValor < 0 || FValor >= FLista->Count() || Separador(FValor))
        return;
    // The index and reference are read before closing, because closing and the handlers can change
    // the menu.
    const int Escolhido = FValor;
    const AnsiString Ref = Referencia(FLista->Get(Escolhido));
    Fechar();
    if (OnClick)
        OnClick(this, Escolhido);
    // The reference names a registered handler, never an address.
    if (!Ref.empty() && Ref != "0") {
        const auto Handler = FReferencias.find(Ref);
        if (Handler != FReferencias.end() && Handler->second)
            Handler->second(this);
    }
    // Freeing comes last; nothing may touch the menu after it.
    if (LiberaAposUso)
        Libera();
}

void TLMenu::Tecla(std::uint16_t& Key) {
    const int N = FLista->Count();
    switch (Key) {
    case VK_ESCAPE: Fecha(); return;
    case VK_UP:
        if (N > 0)
            SetValor(FValor <= 0 || FValor >= N ? N - 1 : FValor - 1);
        break;
    case VK_DOWN:
        if (N > 0)
            SetValor(FValor < 0 || FValor >= N - 1 ? 0 : FValor + 1);
        break;
    // Other keys return without a redraw.
    default: return;
    }
    Redesenha();
}

void TLMenu::Fechar() {
    TF_LMenu* P = FPopup;
    if (!P)
        return;
    // Cleared before unhooking, so a nested call sees no pop-up and returns.
    FPopup = nullptr;
    // Unhooked first: hiding takes the focus away, which must not close it twice.
    P->Desliga();
    P->Hide();
    P->Release();
}

void TLMenu::Fecha() {
    // Fechar only closes; Fecha also frees the menu when LiberaAposUso is set.
    Fechar();
    if (LiberaAposUso)
        Libera();
}

void TLMenu::Libera() {
    // An exception from OnLiberar is swallowed, so Free always runs.
    try {
        if (OnLiberar)
            OnLiberar(this);
    } catch (...) {
    }
    Free();
}

TF_LMenu::TF_LMenu(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetCaption("F_LMenu");
}

void TF_LMenu::Desliga() {
    AoMover = nullptr;
    AoSoltar = nullptr;
    AoTeclar = nullptr;
    AoSair = nullptr;
    AoPerderFoco = nullptr;
    AoPintar = nullptr;
}

void TF_LMenu::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    // Asks for the arrow keys so they reach KeyDown.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case CM_MOUSEENTER: FMouseDentro = true; break;
    case CM_MOUSELEAVE:
        FMouseDentro = false;
        if (AoSair)
            AoSair();
        break;
    case WM_CANCELMODE:
    // Cancel mode closes like a focus loss and is not passed on to TForm.
    case CM_CANCELMODE:
        if (AoPerderFoco) {
            const auto Slot = AoPerderFoco;
            Slot();
        }
        return;
    default: break;
    }
    TForm::WndProc(Message);
}

void TF_LMenu::MouseMove(TShiftState Shift, int X, int Y) {
    FMouseDentro = true;
    TForm::MouseMove(Shift, X, Y);
    if (AoMover)
        AoMover(X, Y);
}

void TF_LMenu::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TForm::MouseUp(Button, Shift, X, Y);
    // A copy: choosing unhooks this form and may free the menu that the slot belongs to.
    if (const auto Slot = AoSoltar)
        Slot(X, Y);
}

void TF_LMenu::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    TForm::KeyDown(Key, Shift);
    if (const auto Slot = AoTeclar)
        Slot(Key);
}

void TF_LMenu::Deactivate() {
    TForm::Deactivate();
    // A copy, since closing clears AoPerderFoco while it runs.
    if (const auto Slot = AoPerderFoco)
        Slot();
}

void TF_LMenu::Paint() {
    TForm::Paint();
    if (AoPintar)
        AoPintar();
}
