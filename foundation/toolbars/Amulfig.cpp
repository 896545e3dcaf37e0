// TMulfig: layout, drawing, the mouse, the hint bubbles, the figures and the overflow menu.
#include "foundation/toolbars/Amulfig.h"

#include "foundation/controls/Alhint.h"
#include "foundation/menu/ALMenu.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/CursorPos.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

namespace {

constexpr int LarguraSeparador = 12;
// Delays handed to ShowHintBubble: the short one when the mouse moves from button to button, the
// long one when it first enters the bar.
constexpr int AtrasoAoMover = 100;
constexpr int AtrasoAoEntrar = 500;

// Layout runs in doubles; this turns a position into the pixel corner that is drawn and
// hit-tested.
int Arredonda(double Valor) { return static_cast<int>(Round(Valor)); }

// Frame corners, inclusive, on the bar's canvas.
struct TCaixa {
    int X1, Y1, X2, Y2;
    // Both ends are inclusive, so a hit test covers exactly the corners the button is drawn with.
    bool Contem(int X, int Y) const { return X >= X1 && X <= X2 && Y >= Y1 && Y <= Y2; }
};

// The pen is left at (X2, Y2), so callers can go on with LineTo to close a frame.
void Linha(TCanvas& C, TColor Cor, int X1, int Y1, int X2, int Y2) {
    C.Pen().SetColor(Cor);
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

} // namespace

TMulfig::TMulfig(TComponent* AOwner)
    : TCustomControl(AOwner), FLista(std::make_unique<TStringList>()), FLista2(std::make_unique<TStringList>()),
      FCelula(std::make_unique<TBitmap>(1, 1)) {
    SetBounds(0, 0, 200, 150);
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    SetParentFont(true);
}

TMulfig::~TMulfig() = default;

void TMulfig::SetValor(int Value) {
    // The handler may refuse the value or replace it through the reference; a refusal leaves
    // FValor and the drawing unchanged.
    if (!SemEvento && OnAntesSeleciona) {
        bool SelecionaOK = true;
        OnAntesSeleciona(this, SelecionaOK, Value);
        if (!SelecionaOK)
            return;
    }
    FValor = Value;
    // With SemEvento the value is stored without the after-event and without a repaint.
    if (SemEvento)
        return;
    if (OnDepoisSeleciona)
        OnDepoisSeleciona(this);
    DesenhaTudo();
}

// ---- figures ------------------------------------------------------------------------------

void TMulfig::SetFiguraNum(int Value) { FFiguras.SetNum(Value); }

TBitmap& TMulfig::Figura() { return FFiguras.Figura(); }

void TMulfig::SetFigura(const TBitmap& Value) { FFiguras.SetFigura(Value); }

// Entries past the last slot have no figure: the slots are a fixed table, the list is not.
const TBitmap* TMulfig::FiguraDe(int Index) const { return FFiguras.De(Index); }

void TMulfig::SetFiguraInsere(bool Value) {
    // The entry count bounds the shift, so no slot past the list's last entry moves.
    if (Value)
        FFiguras.Insere(FLista->Count());
}

void TMulfig::SetFiguraApaga(bool Value) {
    if (Value)
        FFiguras.Apaga(FLista->Count());
}

void TMulfig::Loaded() {
    TCustomControl::Loaded();
    // Runs once after streaming, so the figures loaded with the form are recoloured against the
    // display's face colour.
    TrocaFundoDasFiguras();
}

// The figures were drawn on the grey of a classic face (either of its two shades); on any
// other face colour that background takes the face's colour.
void TMulfig::TrocaFundoDasFiguras() {
    // clBtnFace is a system colour; it is turned into its actual RGB so it can be compared with
    // pixel bytes.
    const TColor Face = ColorToDisplayRGB(clBtnFace);
    const TColor Fundos[] = {RGB(212, 208, 200), RGB(192, 192, 192)};
    FFiguras.ParaCada([&](TBitmap& Slot) {
        // Forcing 24 bits makes each pixel three bytes in the scan line, which the loop relies on
        // when it steps Px by 3.
        Slot.SetPixelFormat(pf24bit);
        for (const TColor Fundo : Fundos) {
            if (Fundo == Face)
                continue;
            for (int Y = 0; Y < Slot.Height(); ++Y) {
                std::uint8_t* Px = Slot.ScanLine(Y); // B, G, R
                for (int X = 0; X < Slot.Width(); ++X, Px += 3)
                    if (Px[2] == GetRValue(Fundo) && Px[1] == GetGValue(Fundo) && Px[0] == GetBValue(Fundo)) {
                        Px[2] = GetRValue(Face);
                        Px[1] = GetGValue(Face);
                        Px[0] = GetBValue(Face);
                    }
            }
        }
    });
}

// ---- layout and drawing -------------------------------------------------------------------

bool TMulfig::Separador(int Index) const {
    return Index >= 0 && Index < FLista->Count() && FLista->Get(Index) == "-";
}

AnsiString TMulfig::Legenda(int Index) const {
    if (Index == BotaoMais)
        return ">";
    // Captions come from FLista2 only where it has an entry; the others, and every hint, use
    // FLista.
    if (MostraLista2 && Index < FLista2->Count())
        return FLista2->Get(Index);
    return FLista->Get(Index);
}

int TMulfig::DesenhaItens(int X, int Y, int Operacao, int Marca) {
    // On a full draw the marked button is always sunk; in a single-button redraw it is sunk only
    // while a press is held.
    const bool MarcaAbaixo = Operacao == opDesenha || (Operacao == opUm && FPressionado);
    return Percorre(X, Y, Operacao, Marca, MarcaAbaixo);
}

int TMulfig::Percorre(int MX, int MY, int Operacao, int Marca, bool MarcaAbaixo) {
    const int N = FLista->Count();
    // No entries, no buttons: the shared width below would divide by zero.
    if (N == 0)
        return -1;
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    // With Individual each button is LargX wide; otherwise the width is shared: LargX 0, Width
    // 200, BordaX 2, DX 10 and 4 entries give (200-1-4)/4-10 = 38.75.
    const double Celula = Individual ? LargX : ((LargX > 0 ? LargX : Width()) - 1 - 2 * BordaX) / double(N) - DX;
    // With LargY 20, BordaY 1 and DY 2 a row is 20-1-2-2 = 15 high.
    const double Altura = (LargY > 0 ? LargY : Height()) - 1 - 2 * BordaY - DY;
    const int Limite = Width() - 1;
    const bool Desenhando = Operacao == opDesenha || Operacao == opUm || Operacao == opQuente;
    // Fundo tracks the bottom of the last row, which opAjusta uses to fit the height.
    double X = BordaX, Y = BordaY - 1, Fundo = Y + Altura;

    auto Desenha = [&](int I, const TCaixa& Caixa) {
        // opAcha and opAjusta draw nothing; opUm repaints only the marked button.
        if (!Desenhando || (Operacao == opUm && I != Marca))
            return;
        // With Tipo 0 the selected button stays sunk while hot tracking repaints the bar.
        const bool Abaixo = (I == Marca && MarcaAbaixo) || (Operacao == opQuente && Tipo == 0 && I == FValor);
        // Hot highlighting only happens in W98 style and never while a press is held.
        const bool Quente = Operacao == opQuente && I == Marca && W98 && !FPressionado;
        DesenhaBotao(I, Rect(Caixa.X1, Caixa.Y1, Caixa.X2, Caixa.Y2), Abaixo, Quente);
    };

    for (int I = 0; I < N; ++I) {
        double W = Celula;
        if (Separador(I))
            W = LarguraSeparador;
        else if (LargX == -1)
            W = C.TextWidth(FLista->Get(I) + "    ") + DX;
        // A button folds unless it and one more cell of its width still fit, which keeps room for
        // the ">" at the right end.
        if (MenuExtra && SemQuebra && X + 2 * W + DX > Limite) {
            // This button and the rest fold into the ">" at the right end.
            PrimeiroOculto = I;
            // The ">" is half a cell wide, ending three pixels short of the right edge.
            const TCaixa Mais{Arredonda(Width() - W / 2), Arredonda(Y), Width() - 3, Arredonda(Y + Altura)};
            if (Operacao == opAcha && Mais.Contem(MX, MY))
                return BotaoMais;
            Desenha(BotaoMais, Mais);
            break;
        }
        // X stays a double, so fractional shared widths add up across the row and only the corners
        // are rounded.
        const TCaixa Caixa{Arredonda(X), Arredonda(Y), Arredonda(X + W), Arredonda(Y + Altura)};
        if (Operacao == opAcha && Caixa.Contem(MX, MY))
            return I;
        Desenha(I, Caixa);
        X += W + DX;
        // Only a button still to come opens a row: a break after the last one would fit
        // the height to an empty row below it.
        if (!SemQuebra && I + 1 < N && X + W > Limite) {
            Y += Altura + DY;
            Fundo += Altura + DY;
            X = BordaX;
        }
    }
    if (Operacao == opAjusta && LargY > 0 && !Individual) {
        // One row with Altura 15 and BordaY 1 ends at Fundo 15, giving a height of 17; a second
        // row adds 17 more, giving 34.
        const int Nova = Arredonda(Fundo) + 2 * BordaY;
        if (Nova != Height()) {
            // While set, DesenhaTudo returns at once, so a paint during SetHeight does not lay the
            // bar out again; it is cleared even when SetHeight throws.
            FSemRedesenho = true;
            try {
                SetHeight(Nova);
            } catch (...) {
                FSemRedesenho = false;
                throw;
            }
            FSemRedesenho = false;
        }
    }
    return -1;
}

// R holds the button's corners, both inclusive.
void TMulfig::DesenhaBotao(int Index, const TRect& R, bool Abaixo, bool Quente) {
    // The corners are inclusive, hence the +1; the minimum of 1 keeps the cell bitmap from having
    // zero size.
    const int W = std::max(R.Right - R.Left + 1, 1);
    const int H = std::max(R.Bottom - R.Top + 1, 1);
    // Each button is composed on the one reusable cell bitmap and copied onto the bar at R's
    // top-left with a single Draw.
    FCelula->SetSize(W, H);
    TCanvas& C = FCelula->Canvas();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(clBtnFace);
    C.FillRect(Rect(0, 0, W, H));
    C.Pen().SetStyle(psSolid);
    C.Pen().SetWidth(1);
    if (Separador(Index)) {
        // A separator is a groove: a shadow line and a highlight line side by side in the middle
        // of the cell.
        const int L = (W - 1) / 2;
        Linha(C, clBtnShadow, L, 1, L, H - 2);
        Linha(C, clBtnHighlight, L + 1, 1, L + 1, H - 2);
    } else {
        // In W98 style a button at rest gets its frame in the face colour, so it shows no edge
        // until it is hot or down.
        const bool Invisivel = W98 && !Quente && !Abaixo;
        // Raised buttons get a light top-left and a dark bottom-right edge; a sunk one swaps them.
        const TColor Primeira = Invisivel ? clBtnFace : Abaixo ? clBtnShadow : clBtnHighlight;
        const TColor Segunda = Invisivel ? clBtnFace : Abaixo ? clBtnHighlight : clBtnShadow;
        Linha(C, Primeira, 0, H - 1, 0, 0);
        C.LineTo(W - 1, 0);
        Linha(C, Segunda, W - 1, 0, W - 1, H - 1);
        C.LineTo(0, H - 1);
        // D 1 shifts the contents one pixel right and down while the button is down.
        PintaConteudo(C, Index, W, H, Abaixo ? 1 : 0);
    }
    TCanvas& Tela = Canvas();
    Tela.Draw(R.Left, R.Top, *FCelula);
    if (OnDesenhaMulfig)
        OnDesenhaMulfig(this, Index, R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1, Tela);
}

void TMulfig::PintaConteudo(TCanvas& C, int Index, int W, int H, int D) {
    const TBitmap* Fig = FiguraDe(Index);
    const AnsiString Texto = Legenda(Index);
    C.Font().Assign(Font());
    C.Brush().SetStyle(bsClear);
    // The text is clipped to the inside of the frame.
    const TRect Corte = Rect(1, 1, W - 2, H - 2);
    const TSize T = C.TextExtent(Texto);
    if (Fig && MostraLista2) {
        // With a caption shown, the figure is centred on the upper third and the text on the lower
        // third: with H 30, at 10 and 20.
        C.Draw((W - Fig->Width()) / 2 + D, H / 3 - Fig->Height() / 2 + D, *Fig);
        C.TextRect(Corte, (W - T.cx) / 2 + D, 2 * H / 3 - T.cy / 2 + D, Texto);
    } else if (Fig) {
        C.Draw((W - Fig->Width()) / 2 + D, (H - Fig->Height()) / 2 + D, *Fig);
    } else {
        C.TextRect(Corte, (W - T.cx) / 2 + D, (H - T.cy) / 2 + D, Texto);
    }
    C.Brush().SetStyle(bsSolid);
}

void TMulfig::DesenhaTudo() {
    if (FSemRedesenho)
        return;
    // The height is fitted first, so the fill below covers the bar as it ends up.
    if (FLista->Count() > 0)
        Percorre(0, 0, opAjusta, -1, false);
    TCanvas& C = Canvas();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(clBtnFace);
    // WndProc does not let the background be erased, so this fill is the only one the bar gets.
    C.FillRect(ClientRect());
    // A held ">" stays down through a repaint, as a held button does through Valor.
    if (FLista->Count() > 0)
        Percorre(0, 0, opDesenha, FMaisApertado ? BotaoMais : FValor, true);
    const int W = Width(), H = Height();
    if (Ctl3D) {
        C.Pen().SetStyle(psSolid);
        C.Pen().SetWidth(1);
        // A raised frame round the whole bar: light on the left and top, dark on the right and
        // bottom.
        Linha(C, clBtnHighlight, 0, H - 1, 0, 0);
        C.LineTo(W, 0);
        Linha(C, clBtnShadow, W - 1, 1, W - 1, H - 1);
        C.LineTo(0, H - 1);
    }
    // Drawn with every paint rather than toggled, so a repaint never leaves it inverted.
    if (Focused())
        C.DrawFocusRect(Rect(0, 0, W - 1, H - 1));
}

void TMulfig::Paint() { DesenhaTudo(); }

// ---- the mouse ----------------------------------------------------------------------------

void TMulfig::MostraHintDe(int Index, int Atraso) {
    if (Index < 0 || Index >= FLista->Count() || Separador(Index))
        HideHintBubble();
    else
        ShowHintBubble(FLista->Get(Index), Atraso);
    // Remembered, so MouseMove only re-shows the bubble when the button under the mouse changes.
    FHintMostrado = Index;
}

void TMulfig::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    int I = DesenhaItens(X, Y, opAcha, -1);
    if (I == BotaoMais) {
        // The ">" is no choice of its own: it is held like a push button and opens the menu
        // when released over it, in either mode, and no selection event sees its index.
        if (MostraHints)
            HideHintBubble();
        FPressionado = true;
        FMaisApertado = true;
        Percorre(0, 0, opUm, BotaoMais, true);
        return;
    }
    if (I >= 0) {
        if (!SemEvento && OnAntesSeleciona) {
            bool SelecionaOK = true;
            // The handler may replace I, and the replaced value is the one stored in FValor.
            OnAntesSeleciona(this, SelecionaOK, I);
            if (!SelecionaOK)
                return;
        }
        FValor = I;
        if (MostraHints)
            HideHintBubble();
        // Tipo 0 keeps the selection and reports it at the press; Tipo 1 acts as a push button
        // reported at release; other Tipo values only store FValor.
        if (Tipo == 0) {
            DesenhaTudo();
            if (!SemEvento && OnDepoisSeleciona)
                OnDepoisSeleciona(this);
        } else if (Tipo == 1) {
            FPressionado = true;
            Percorre(0, 0, opUm, FValor, true);
            return;
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TMulfig::MouseMove(TShiftState Shift, int X, int Y) {
    const int Sob = DesenhaItens(X, Y, opAcha, -1);
    // Hints follow the mouse except while a Tipo 1 press is held.
    if (MostraHints && (Tipo == 0 || (Tipo == 1 && !FPressionado)) && Sob != FHintMostrado)
        MostraHintDe(Sob, AtrasoAoMover);
    if (FPressionado) {
        const int Apertado = FMaisApertado ? BotaoMais : FValor;
        // The held button shows down only while the mouse is over it, rising as the mouse leaves
        // and sinking again as it returns.
        Percorre(0, 0, opUm, Apertado, Sob == Apertado);
    } else if (W98) {
        // W98 hot tracking: the button under the mouse is lit when nothing is held.
        Percorre(0, 0, opQuente, Sob, false);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TMulfig::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FMaisApertado) {
        const bool Sobre = DesenhaItens(X, Y, opAcha, -1) == BotaoMais;
        FPressionado = false;
        FMaisApertado = false;
        Percorre(0, 0, opUm, BotaoMais, false);
        // The menu opens only when the release is over the ">"; releasing elsewhere just raises
        // it.
        if (Sobre)
            AbreMenu(X, Y);
    } else if (Tipo == 1 && FPressionado) {
        const bool Sobre = DesenhaItens(X, Y, opAcha, -1) == FValor;
        // The choice is reported only when the release is over the pressed button.
        if (Sobre && !SemEvento && OnDepoisSeleciona)
            OnDepoisSeleciona(this);
        FPressionado = false;
        Percorre(0, 0, opUm, FValor, false);
        // In Tipo 1 Valor holds the pressed entry only until the release ends, so
        // OnDepoisSeleciona is the place to read it.
        FValor = -1;
    }
    // Tipo 0 does not pass the release on to the base class.
    if (Tipo != 0)
        TCustomControl::MouseUp(Button, Shift, X, Y);
}

// A press that the capture's loss or a modal box cut short is forgotten: nothing fires and
// nothing stays down.
void TMulfig::SoltaPressao() {
    if (!FPressionado)
        return;
    const int Apertado = FMaisApertado ? BotaoMais : FValor;
    FPressionado = false;
    FMaisApertado = false;
    Percorre(0, 0, opUm, Apertado, false);
    // The ">" never changed FValor, so only an ordinary Tipo 1 press clears it.
    if (Tipo == 1 && Apertado != BotaoMais)
        FValor = -1;
}

void TMulfig::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 0;
        return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        SoltaPressao();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // DesenhaTudo draws the focus rectangle only while focused, so each change of focus needs
        // a repaint.
        Invalidate();
        break;
    case CM_MOUSEENTER:
        if (MostraHints) {
            // The cursor position is read and turned into client coordinates for the hit test.
            const TPoint P = ScreenToClient(GetCursorPos());
            const int Sob = DesenhaItens(P.X, P.Y, opAcha, -1);
            if (Sob >= 0 && !Separador(Sob))
                ShowHintBubble(FLista->Get(Sob), AtrasoAoEntrar);
            FHintMostrado = Sob;
        }
        break;
    case CM_MOUSELEAVE:
        if (MostraHints)
            HideHintBubble();
        FHintMostrado = -100;
        // Leaving the bar clears the hot highlight unless a press is held.
        if (!FPressionado)
            Percorre(0, 0, opQuente, -1, false);
        break;
    default:
        break;
    }
    TCustomControl::WndProc(Message);
}

// ---- the overflow menu --------------------------------------------------------------------

void TMulfig::AbreMenu(int X, int Y) {
    // The menu is created once, owned by the bar, styled only here and reused on each opening.
    if (!FMenu) {
        FMenu = new TLMenu(this);
        FMenu->BordaX = 2;
        FMenu->BordaY = 0;
        FMenu->CorFundo = clBtnFace;
        FMenu->CorSelecao = clHighlight;
        FMenu->CorTexto = clWindowText;
        FMenu->CorTextoSelecionado = clHighlightText;
        FMenu->CorTras = clBlack;
        FMenu->DX = 30;
        FMenu->DY = 2;
        FMenu->LargX = 50;
        FMenu->LargY = 25;
        FMenu->Tipo = 1;
        FMenu->W98 = true;
        FMenu->Ctl3D = true;
        FMenu->OnClick = [this](TObject*, int Item) { EscolhidoNoMenu(Item); };
    }
    // Item K of the menu stands for entry FBaseDoMenu + K.
    FBaseDoMenu = std::clamp(PrimeiroOculto, 0, FLista->Count());
    TStringList Itens;
    for (int I = FBaseDoMenu; I < FLista->Count(); ++I)
        Itens.Add(FLista->Get(I));
    FMenu->SetLista(Itens);
    const TBitmap Nenhuma;
    // Menu slots whose entry has no figure get an empty bitmap, so figures from an earlier opening
    // are overwritten.
    for (int K = 0; K < Itens.Count() && K < TLMenu::FiguraSlots; ++K) {
        FMenu->SetFiguraNum(K);
        const TBitmap* Fig = FiguraDe(FBaseDoMenu + K);
        FMenu->SetFigura(Fig ? *Fig : Nenhuma);
    }
    // The reset to -1 runs with the menu's events silenced, and the caller's SemEvento setting is
    // restored afterwards.
    const bool Calado = FMenu->SemEvento;
    FMenu->SemEvento = true;
    FMenu->SetValor(-1);
    FMenu->SemEvento = Calado;
    // Where the release was is where the mouse is.
    const TPoint Em = ClientToScreen(Point(X, Y));
    FMenu->Mostra(this, Em.X, Em.Y);
}

void TMulfig::EscolhidoNoMenu(int Item) {
    const int Guardado = FValor;
    // While the handler runs, Valor is the chosen entry's index in the bar's list: with
    // PrimeiroOculto 5, item 2 gives 7. OnAntesSeleciona is not called for menu choices.
    FValor = FBaseDoMenu + Item;
    // The handler's failure must not leave Valor on the folded button.
    try {
        if (OnDepoisSeleciona)
            OnDepoisSeleciona(this);
    } catch (...) {
    }
    // Any exception from the handler is swallowed here, and the previous value comes back either
    // way.
    FValor = Guardado;
}
