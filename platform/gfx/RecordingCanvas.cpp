// TRecordingCanvas: each override records, then draws through TCanvas.
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/Graphic.h"

// This holds the image the sized constructor draws on. The default constructor leaves FSurface
// null, so nothing is attached.
struct TRecordingCanvas::Surface {
    QImage Image;
};

// Scope is an RAII depth counter. Each override opens one, so only a call at depth 1 is logged.
// Overrides reached again from inside a base call run at depth 2 or more and are skipped. The
// destructor restores the depth even when drawing throws.
class TRecordingCanvas::Scope {
public:
    explicit Scope(TRecordingCanvas& Canvas) : FCanvas(Canvas) { ++FCanvas.FDepth; }
    ~Scope() { --FCanvas.FDepth; }
    bool Outermost() const { return FCanvas.FDepth == 1; }

private:
    TRecordingCanvas& FCanvas;
};

TRecordingCanvas::TRecordingCanvas() = default;

TRecordingCanvas::TRecordingCanvas(int Width, int Height) : FSurface(std::make_unique<Surface>()) {
    // Sizes are clamped to at least 1x1. The image is filled opaque white, and it must exist
    // before Attach hands its address to the canvas.
    FSurface->Image = QImage(std::max(1, Width), std::max(1, Height), QImage::Format_RGB32);
    FSurface->Image.fill(0xFFFFFFFFu);
    CanvasPrivate::Attach(*this, &FSurface->Image);
}

// Detach runs in the destructor body, before the members are destroyed, so the canvas stops
// referring to the image before FSurface frees it.
TRecordingCanvas::~TRecordingCanvas() { CanvasPrivate::Detach(*this); }

void TRecordingCanvas::Record(std::string Name, std::vector<int> Args, AnsiString Text) {
    // Calls made outside any Scope, at depth 0, are not recorded either.
    if (FDepth != 1)
        return;
    TCanvasCall Call;
    Call.Name = std::move(Name);
    Call.Args = std::move(Args);
    Call.Text = std::move(Text);
    // Pen, brush and font are copied as they stand at the call, before drawing. Later changes do
    // not alter entries already logged.
    Call.PenColor = Pen().Color();
    Call.PenWidth = Pen().Width();
    Call.PenStyle = Pen().Style();
    Call.PenMode = Pen().Mode();
    Call.BrushColor = Brush().Color();
    Call.BrushStyle = Brush().Style();
    Call.FontName = Font().Name();
    Call.FontHeight = Font().Height();
    Call.FontStyle = Font().Style();
    Call.FontColor = Font().Color();
    Call.FontOrientation = Font().Orientation();
    FCalls.push_back(std::move(Call));
}

// Matching calls are copied in recording order. No match gives an empty vector.
std::vector<TCanvasCall> TRecordingCanvas::CallsNamed(std::string_view Name) const {
    std::vector<TCanvasCall> Found;
    for (const TCanvasCall& Call : FCalls)
        if (Call.Name == Name)
            Found.push_back(Call);
    return Found;
}

std::string TRecordingCanvas::Log() const {
    std::string Text;
    for (const TCanvasCall& Call : FCalls) {
        // For example, Rectangle(1, 2, 3, 4) with no text logs "Rectangle(1, 2, 3, 4)". TextOut at
        // 5, 6 with Hi logs TextOut(5, 6, "Hi"). The text is inserted as is, without a leading
        // comma when there are no numbers.
        Text += Call.Name + "(";
        for (std::size_t I = 0; I < Call.Args.size(); ++I)
            Text += (I ? ", " : "") + std::to_string(Call.Args[I]);
        if (!Call.Text.empty())
            Text += std::string(Call.Args.empty() ? "" : ", ") + "\"" + Call.Text + "\"";
        Text += ")\n";
    }
    return Text;
}

namespace {

// Each point contributes X then Y. An empty span gives no arguments.
std::vector<int> Flatten(std::span<const TPoint> Points) {
    std::vector<int> Args;
    for (const TPoint& P : Points) {
        Args.push_back(P.X);
        Args.push_back(P.Y);
    }
    return Args;
}

// The order is Left, Top, Right, Bottom, as given and not normalised.
std::vector<int> Of(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }

} // namespace

void TRecordingCanvas::MoveTo(int X, int Y) {
    // Each override follows the same order: open a Scope, record, then draw through TCanvas.
    // Recording first keeps the entry even if drawing throws. Virtual calls made inside the base
    // method come back at a greater depth and are not logged.
    Scope S(*this);
    Record("MoveTo", {X, Y});
    TCanvas::MoveTo(X, Y);
}

void TRecordingCanvas::LineTo(int X, int Y) {
    Scope S(*this);
    Record("LineTo", {X, Y});
    TCanvas::LineTo(X, Y);
}

void TRecordingCanvas::Polyline(std::span<const TPoint> Points) {
    Scope S(*this);
    Record("Polyline", Flatten(Points));
    TCanvas::Polyline(Points);
}

void TRecordingCanvas::Polygon(std::span<const TPoint> Points) {
    Scope S(*this);
    Record("Polygon", Flatten(Points));
    TCanvas::Polygon(Points);
}

void TRecordingCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Scope S(*this);
    Record("Rectangle", {X1, Y1, X2, Y2});
    TCanvas::Rectangle(X1, Y1, X2, Y2);
}

void TRecordingCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    Scope S(*this);
    Record("RoundRect", {X1, Y1, X2, Y2, X3, Y3});
    TCanvas::RoundRect(X1, Y1, X2, Y2, X3, Y3);
}

void TRecordingCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Scope S(*this);
    Record("Ellipse", {X1, Y1, X2, Y2});
    TCanvas::Ellipse(X1, Y1, X2, Y2);
}

void TRecordingCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Scope S(*this);
    Record("Arc", {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    TCanvas::Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TRecordingCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Scope S(*this);
    Record("Pie", {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    TCanvas::Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TRecordingCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Scope S(*this);
    Record("Chord", {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    TCanvas::Chord(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TRecordingCanvas::FillRect(const TRect& Rect) {
    Scope S(*this);
    Record("FillRect", Of(Rect));
    TCanvas::FillRect(Rect);
}

void TRecordingCanvas::FrameRect(const TRect& Rect) {
    Scope S(*this);
    Record("FrameRect", Of(Rect));
    TCanvas::FrameRect(Rect);
}

void TRecordingCanvas::DrawFocusRect(const TRect& Rect) {
    Scope S(*this);
    Record("DrawFocusRect", Of(Rect));
    TCanvas::DrawFocusRect(Rect);
}

void TRecordingCanvas::InvertRect(const TRect& Rect) {
    Scope S(*this);
    Record("InvertRect", Of(Rect));
    TCanvas::InvertRect(Rect);
}

void TRecordingCanvas::FillRegion(const TRegion& Region) {
    Scope S(*this);
    // Only the bounding box is logged. An empty region logs four zeros.
    Record("FillRegion", Of(Region.BoundingBox()));
    TCanvas::FillRegion(Region);
}

void TRecordingCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    Scope S(*this);
    Record("TextOut", {X, Y}, Text);
    TCanvas::TextOut(X, Y, Text);
}

void TRecordingCanvas::TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text) {
    Scope S(*this);
    Record("TextRect", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, X, Y}, Text);
    TCanvas::TextRect(Rect, X, Y, Text);
}

int TRecordingCanvas::DrawText(const AnsiString& Text, TRect& Rect, std::uint32_t Flags) {
    Scope S(*this);
    // Rect is logged as passed in, before the base call, which takes it by non-const reference.
    Record("DrawText", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, static_cast<int>(Flags)}, Text);
    return TCanvas::DrawText(Text, Rect, Flags);
}

void TRecordingCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
    Scope S(*this);
    // The graphic's size is logged, not its pixels.
    Record("Draw", {X, Y, Graphic.Width(), Graphic.Height()});
    TCanvas::Draw(X, Y, Graphic);
}

void TRecordingCanvas::StretchDraw(const TRect& Rect, const TGraphic& Graphic) {
    Scope S(*this);
    Record("StretchDraw", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Graphic.Width(), Graphic.Height()});
    TCanvas::StretchDraw(Rect, Graphic);
}

void TRecordingCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
    Scope S(*this);
    Record("CopyRect", {Dest.Left, Dest.Top, Dest.Right, Dest.Bottom, SourceRect.Left, SourceRect.Top,
                        SourceRect.Right, SourceRect.Bottom, CopyMode()});
    TCanvas::CopyRect(Dest, Source, SourceRect);
}

void TRecordingCanvas::BitBlt(int X, int Y, int Width, int Height, TCanvas* Source, int XSrc, int YSrc,
                              std::int32_t Rop) {
    Scope S(*this);
    // The source canvas itself is not logged, only the offsets and the raster operation.
    Record("BitBlt", {X, Y, Width, Height, XSrc, YSrc, Rop});
    TCanvas::BitBlt(X, Y, Width, Height, Source, XSrc, YSrc, Rop);
}

void TRecordingCanvas::PatBlt(int X, int Y, int Width, int Height, std::int32_t Rop) {
    Scope S(*this);
    Record("PatBlt", {X, Y, Width, Height, Rop});
    // This is logged only when called directly; reached from another override, it runs at a
    // greater depth.
    TCanvas::PatBlt(X, Y, Width, Height, Rop);
}
