// TObjPropy: construction, the messages it handles itself, zoom, scrolling and the pixel
// mapping of percent coordinates.
#include "editor2d/canvas/AObjPropy.h"

#include "platform/gfx/Canvas.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Coordinates from a file or a huge zoom are kept within what a raster can hold: far past the
// control a point only needs to stay off it, and per-pixel primitives must not run for ever.
constexpr double LimitePixel = 16384;

int PixelSeguro(double v) {
    if (!(v == v))
        return 0; // NaN
    return static_cast<int>(Round(std::clamp(v, -LimitePixel, LimitePixel)));
}

} // namespace

TObjPropy::TObjPropy(TComponent* AOwner) : TCustomControl(AOwner) {
    SetParentFont(true);
    SetBounds(0, 0, 200, 150);
    Largura = 640;
    Altura = 480;
}

TObjPropy::~TObjPropy() {
    LimpaObjetos();
    LimpaSelecao();
}

void TObjPropy::WidgetCreated() {
    // The control has no scroll-bar styles: the ranges are kept for the scroll messages only.
    FFaixaX = Largura - 100;
    FFaixaY = Altura - 100;
    SetScroll(0, 0);
}

std::uint32_t TObjPropy::DialogCode() const { return TCustomControl::DialogCode() | DLGC_WANTARROWS; }

void TObjPropy::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 0; // painting fills the background
        return;
    case WM_PAINT:
        Paint();
        Message.Result = 0;
        return;
    case WM_SIZE:
        TCustomControl::WndProc(Message);
        Largura = Width();
        Altura = Height();
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        Scroll(Message.Msg == WM_VSCROLL, Message);
        return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        CancelaArrasto();
        TCustomControl::WndProc(Message);
        return;
    case WM_CAPTURECHANGED:
        // Taken by another window in the middle of a press: no release will come here.
        if (Message.LParam != 0 && Message.LParam != reinterpret_cast<std::intptr_t>(Handle()))
            CancelaArrasto();
        TCustomControl::WndProc(Message);
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}

void TObjPropy::Paint() { Pinta(Canvas()); }

void TObjPropy::ReDesenha() {
    if (!HandleAllocated())
        return;
    Pinta(Canvas());
}

void TObjPropy::ReDesenhaClipandoAsRegioes(int, int, int, int, int, int, int, int) {
    // The rectangles were only ever kept; the whole control is painted.
    ReDesenha();
}

void TObjPropy::SetZoom(double Value) {
    FZoom = Value == 0 ? 1.0 : Value;
    if (!HandleAllocated())
        return;
    TCanvas& C = Canvas();
    C.Brush().SetColor(Color());
    C.Brush().SetStyle(bsSolid);
    C.FillRect(ClientRect());
    ReDesenha();
}

void TObjPropy::SetDesenhando(bool Value) {
    // Switching a tool off in the middle of a drawing drops the points drawn so far, so the
    // next drawing does not start from stray template points.
    if (!Value && FDesenhando && Template().NumPontos > 0)
        LiberaBlocos(Template());
    FDesenhando = Value;
}

int TObjPropy::PxX(double x, double offx, double Zoom, int Largura_) const {
    const double v = Largura_ * (x - offx) / 100;
    return PixelSeguro(Zoom == 100 ? v : v * Zoom / 100);
}

int TObjPropy::PxY(double y, double offy, double Zoom, int Altura_) const {
    const double v = Altura_ * (y - offy) / 100;
    return PixelSeguro(Zoom == 100 ? v : v * Zoom / 100);
}

int TObjPropy::PixelX(double x) const { return PxX(x, 0, FZoom, Largura); }
int TObjPropy::PixelY(double y) const { return PxY(y, 0, FZoom, Altura); }

TObjPropy::Pos TObjPropy::Posicao(int X, int Y) const {
    Pos P{};
    P.x = Largura == 0 ? 0 : X * 100.0 / Largura * 100 / FZoom;
    P.y = Altura == 0 ? 0 : Y * 100.0 / Altura * 100 / FZoom;
    const double gx = GradeX == 0 ? 1 : GradeX, gy = GradeY == 0 ? 1 : GradeY;
    P.sx = std::trunc(P.x / gx) * gx - ScrollX();
    P.sy = std::trunc(P.y / gy) * gy - ScrollY();
    return P;
}

void TObjPropy::Scroll(bool Vertical, TMessage& Message) {
    const int Code = static_cast<int>(Message.WParam & 0xFFFF);
    const int Thumb = static_cast<int>(static_cast<std::int16_t>((Message.WParam >> 16) & 0xFFFF));
    const int Faixa = Vertical ? FFaixaY : FFaixaX;
    const int Pagina = ((Vertical ? Height() : Width()) - 17) / 2;
    double Off = Vertical ? ScrollY() : ScrollX();
    bool Mudou = true;
    switch (Code) {
    case SB_LINELEFT:
        if (Off > 1) Off -= 5;
        break;
    case SB_LINERIGHT:
        if (Off < Faixa) Off += 5;
        break;
    case SB_PAGELEFT:
        if (Off > 1) Off = std::max(1.0, Off - Pagina);
        break;
    case SB_PAGERIGHT:
        if (Off < Faixa) Off = std::min<double>(Faixa, Off + Pagina);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        Off = Thumb;
        break;
    default:
        Mudou = false;
    }
    Message.Result = 0;
    if (!Mudou)
        return;
    if (Vertical) {
        SetScroll(ScrollX(), Off);
        YTopo = static_cast<int>(Off);
    } else {
        SetScroll(Off, ScrollY());
    }
    ReDesenha();
}
