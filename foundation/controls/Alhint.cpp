// The hint bubble. The original painted the box straight onto the screen's device context
// and put back a copy of the pixels under it when it went; a copy taken before another window
// repainted there was put back stale. Here the box is a window of its own that never takes
// activation, so taking it away leaves the screen as the windows under it draw themselves.
#include "foundation/controls/Alhint.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"

#include <algorithm>

namespace {

constexpr TColor CorFundo = RGB(253, 253, 238);
constexpr TColor CorBordaClara = RGB(251, 251, 251);

void FonteDaBolha(TFont& Fonte) {
    Fonte.SetName("MS Sans Serif");
    Fonte.SetSize(8);
    Fonte.SetStyle({});
    Fonte.SetColor(clBlack);
}

class TBolha : public TForm {
public:
    TBolha(TComponent* AOwner, const AnsiString& Texto) : TForm(AOwner), FTexto(Texto) {
        SetBorderStyle(bsNone);
        SetNoActivate(true);
        SetFormStyle(fsStayOnTop);
    }

    // right = left + text width + width of "W"; bottom = top + h + h div 3; the box covers
    // both edges, so it is one pixel wider and higher than that.
    TSize Tamanho() const {
        TCanvas Medida;
        FonteDaBolha(Medida.Font());
        const int Altura = Medida.TextHeight(FTexto.empty() ? AnsiString("W") : FTexto);
        return {Medida.TextWidth(FTexto) + Medida.TextWidth("W") + 1, Altura + Altura / 3 + 1};
    }

protected:
    void Paint() override {
        TCanvas& C = Canvas();
        const int Direita = Width() - 1;
        const int Baixo = Height() - 1;
        C.Brush().SetStyle(bsSolid);
        C.Brush().SetColor(CorFundo);
        C.FillRect(Rect(1, 1, Direita, Baixo));
        C.Pen().SetColor(CorBordaClara);
        C.MoveTo(0, Baixo);
        C.LineTo(0, 0);
        C.LineTo(Direita, 0);
        C.Pen().SetColor(clBlack);
        C.MoveTo(Direita, 0);
        C.LineTo(Direita, Baixo);
        C.LineTo(-1, Baixo);
        FonteDaBolha(C.Font());
        C.Brush().SetStyle(bsClear);
        const int AlturaTexto = C.TextHeight(FTexto.empty() ? AnsiString("W") : FTexto);
        C.TextOut(C.TextWidth(" "), (Height() - AlturaTexto) / 2, FTexto);
    }

private:
    AnsiString FTexto;
};

// The unit's state. It lives as a component of the application object so that a bubble
// still up when the program ends goes with the windows, not after them.
class TEstadoBolha : public TComponent {
public:
    explicit TEstadoBolha(TComponent* AOwner) : TComponent(AOwner) {}
    ~TEstadoBolha() override;

    TTimer* Relogio = nullptr;
    TBolha* Bolha = nullptr;
    TPoint Cursor = Point(-100, -100);
    TPoint Deslocamento = Point(0, 20);
    AnsiString Texto;

    bool Pendente() const { return Relogio && Relogio->Enabled(); }
    void Dispara();
    // The original killed its timer and freed the message window that held it; one timer
    // kept stopped does the same without freeing a timer inside its own tick.
    void SoltaRelogio() {
        if (Relogio)
            Relogio->SetEnabled(false);
    }
};

TEstadoBolha* Estado = nullptr;

TEstadoBolha::~TEstadoBolha() {
    if (Estado == this)
        Estado = nullptr;
}

TEstadoBolha* EstadoDaBolha() {
    if (!Estado && Application)
        Estado = new TEstadoBolha(Application);
    return Estado;
}

void TEstadoBolha::Dispara() {
    // The timer shows the bubble once: it goes before anything else happens.
    SoltaRelogio();
    Cursor = GetCursorPos();
    auto* Nova = new TBolha(this, Texto);
    const TSize Tamanho = Nova->Tamanho();
    Nova->SetBounds(Cursor.X + Deslocamento.X, Cursor.Y + Deslocamento.Y, Tamanho.cx, Tamanho.cy);
    Bolha = Nova;
    Nova->Show();
}

} // namespace

void ShowHintBubble(const AnsiString& Texto, int Atraso) {
    TEstadoBolha* E = EstadoDaBolha();
    if (!E)
        return;
    E->Texto = Texto;
    HideHintBubble();
    if (E->Pendente())
        return;
    if (!E->Relogio) {
        E->Relogio = new TTimer(E);
        E->Relogio->SetEnabled(false);
        E->Relogio->OnTimer = [E](TObject*) { E->Dispara(); };
    }
    // SetTimer takes at least 10 ms; a zero interval would stop our timer instead.
    E->Relogio->SetInterval(static_cast<std::uint32_t>(std::max(Atraso, 10)));
    E->Relogio->SetEnabled(true);
}

void HideHintBubble() {
    TEstadoBolha* E = Estado;
    if (!E)
        return;
    E->SoltaRelogio();
    if (E->Bolha) {
        TBolha* Velha = E->Bolha;
        E->Bolha = nullptr;
        Velha->Hide();
        Velha->Free();
    }
}

TCustomForm* HintBubbleWindow() {
    return Estado ? Estado->Bolha : nullptr;
}
