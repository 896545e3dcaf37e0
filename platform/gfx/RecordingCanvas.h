// TRecordingCanvas: a canvas that logs each drawing call with its arguments and the pen,
// brush and font it was made with, for tests that assert what a control draws. It draws as
// well, on an image of its own when given a size, so pixels can be checked beside the log.
#pragma once

#include "platform/gfx/Canvas.h"

#include <string>
#include <string_view>
#include <vector>

struct TCanvasCall {
    std::string Name;       // the method: "Rectangle", "TextOut", "DrawText", ...
    std::vector<int> Args;  // integer arguments in order; points and rectangles flattened
    AnsiString Text;        // the text of text calls
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TPenMode PenMode = pmCopy;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    AnsiString FontName;
    int FontHeight = 0;
    TFontStyles FontStyle;
    TColor FontColor = clBlack;
    int FontOrientation = 0;
};

class TRecordingCanvas : public TCanvas {
public:
    TRecordingCanvas();                      // records only (text is still measured)
    TRecordingCanvas(int Width, int Height); // records and draws on a white image
    ~TRecordingCanvas() override;

    const std::vector<TCanvasCall>& Calls() const { return FCalls; }
    std::vector<TCanvasCall> CallsNamed(std::string_view Name) const;
    void Clear() { FCalls.clear(); }
    // One line per call, "Name(a, b, ...)" with the text quoted after the numbers.
    std::string Log() const;

    using TCanvas::Ellipse;
    using TCanvas::Rectangle;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void Polyline(std::span<const TPoint> Points) override;
    void Polygon(std::span<const TPoint> Points) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void FillRect(const TRect& Rect) override;
    void FrameRect(const TRect& Rect) override;
    void DrawFocusRect(const TRect& Rect) override;
    void InvertRect(const TRect& Rect) override;
    void FillRegion(const TRegion& Region) override;
    void TextOut(int X, int Y, const AnsiString& Text) override;
    void TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text) override;
    int DrawText(const AnsiString& Text, TRect& Rect, std::uint32_t Flags) override;
    void Draw(int X, int Y, const TGraphic& Graphic) override;
    void StretchDraw(const TRect& Rect, const TGraphic& Graphic) override;
    void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
    void BitBlt(int X, int Y, int Width, int Height, TCanvas* Source, int XSrc, int YSrc,
                std::int32_t Rop) override;
    void PatBlt(int X, int Y, int Width, int Height, std::int32_t Rop) override;

private:
    class Scope; // records the outermost call only (BitBlt may call PatBlt)
    void Record(std::string Name, std::vector<int> Args, AnsiString Text = {});

    struct Surface;
    std::unique_ptr<Surface> FSurface;
    std::vector<TCanvasCall> FCalls;
    int FDepth = 0;
};
