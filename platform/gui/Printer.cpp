// The printer object: a PDF writer on a memory buffer (saved whole at the end) or a chosen
// printer, and a canvas that draws the class library's calls with a painter on the page.
#include "platform/gui/Printer.h"

#include "platform/gfx/Canvas_p.h"
#include "platform/rtl/SafeSave.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace {

// The canvas of a page: each drawing call of the class library done with the page's painter,
// so texts stay texts. Measuring is the canvas's own (the same fonts, in device pixels).
class TPrinterCanvas : public TCanvas {
public:
    // Set only while a document is open. While it is null every drawing call does nothing, though
    // TextOut still moves the pen position.
    QPainter* Painter = nullptr;

    void MoveTo(int X, int Y) override { SetPenPos({X, Y}); }
    // Draws from the pen position only when the pen is visible, but always moves the pen to the
    // end point.
    void LineTo(int X, int Y) override {
        if (Painter && SetPen()) {
            Painter->drawLine(PenPos().X, PenPos().Y, X, Y);
        }
        SetPenPos({X, Y});
    }
    // Draws each segment separately. Fewer than two points draws nothing, and the pen position is
    // left as it was.
    void Polyline(std::span<const TPoint> Points) override {
        if (!Painter || Points.size() < 2 || !SetPen())
            return;
        for (std::size_t I = 1; I < Points.size(); ++I)
            Painter->drawLine(Points[I - 1].X, Points[I - 1].Y, Points[I].X, Points[I].Y);
    }
    // Fills with no pen first, then outlines. SetPen resets the brush to none, so the outline pass
    // does not fill again.
    void Polygon(std::span<const TPoint> Points) override {
        if (!Painter || Points.empty())
            return;
        QPolygon Shape;
        for (const TPoint& P : Points)
            Shape << QPoint(P.X, P.Y);
        if (SetFill()) {
            Painter->setPen(Qt::NoPen);
            Painter->drawPolygon(Shape);
        }
        if (SetPen())
            Painter->drawPolygon(Shape);
    }
    // X2 and Y2 are exclusive, so the box covers X1..X2-1. A stroked QRect covers one pixel more
    // to the right and bottom, so the outline uses the box less one; (0,0,10,10) both fills and
    // outlines pixels 0..9.
    void Rectangle(int X1, int Y1, int X2, int Y2) override {
        if (!Painter)
            return;
        const QRect Box(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1));
        if (SetFill())
            Painter->fillRect(Box, Painter->brush());
        if (SetPen())
            Painter->drawRect(Box.adjusted(0, 0, -1, -1));
    }
    // Uses the same exclusive box as Rectangle. Fill and outline share it, with no adjustment for
    // the stroke.
    void Ellipse(int X1, int Y1, int X2, int Y2) override {
        if (!Painter)
            return;
        const QRect Box(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1));
        if (SetFill()) {
            Painter->setPen(Qt::NoPen);
            Painter->drawEllipse(Box);
        }
        if (SetPen())
            Painter->drawEllipse(Box);
    }
    void FillRect(const TRect& R) override {
        if (Painter && SetFill())
            Painter->fillRect(QRect(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1)), Painter->brush());
    }
    // Uses the brush colour with a cosmetic pen. The rect goes to Right-2 so the stroke, one pixel
    // wider than the QRect, ends on Right-1.
    void FrameRect(const TRect& R) override {
        if (!Painter)
            return;
        Painter->setPen(QPen(CanvasPrivate::ToQColor(Brush().Color()), 0));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(QRect(QPoint(R.Left, R.Top), QPoint(R.Right - 2, R.Bottom - 2)));
    }
    // The background box is the text's extent. Afterwards the pen moves to the text's right end,
    // and its Y stays the same.
    void TextOut(int X, int Y, const AnsiString& Text) override {
        const TSize Size = TextExtent(Text);
        TextAt(TRect{X, Y, X + Size.cx, Y + Size.cy}, X, Y, Text, false);
        SetPenPos({X + Size.cx, PenPos().Y});
    }
    void TextRect(const TRect& R, int X, int Y, const AnsiString& Text) override { TextAt(R, X, Y, Text, true); }
    // Horizontal centre wins over right, and vertical centre wins over bottom. Returns the height
    // the drawn text took, or 0 with no page.
    int DrawText(const AnsiString& Text, TRect& R, std::uint32_t Flags) override {
        if (!Painter)
            return 0;
        int Qt = Flags & DT_CENTER ? Qt::AlignHCenter : Flags & DT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        Qt |= Flags & DT_VCENTER ? Qt::AlignVCenter : Flags & DT_BOTTOM ? Qt::AlignBottom : Qt::AlignTop;
        if (Flags & DT_WORDBREAK)
            Qt |= Qt::TextWordWrap;
        const QRect Box(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1));
        SetFont();
        QRect Used;
        Painter->drawText(Box, Qt | ((Flags & DT_NOCLIP) ? Qt::TextDontClip : 0), CanvasPrivate::ToQString(Text),
                          &Used);
        return Used.height();
    }

private:
    // Returns false for a clear pen or the nop mode, so callers skip the stroke. The width is at
    // least 1. The brush is reset to none, so any fill must come before this call.
    bool SetPen() {
        const TPen& P = Pen();
        if (P.Style() == psClear || P.Mode() == pmNop)
            return false;
        QPen Q(CanvasPrivate::ToQColor(P.Color()), std::max(1, P.Width()));
        Q.setCapStyle(Qt::FlatCap);
        Q.setJoinStyle(Qt::MiterJoin);
        if (P.Style() == psDash)
            Q.setStyle(Qt::DashLine);
        else if (P.Style() == psDot)
            Q.setStyle(Qt::DotLine);
        Painter->setPen(Q);
        Painter->setBrush(Qt::NoBrush);
        return true;
    }
    // Sets only the brush. Returns false for bsClear, so callers skip the fill.
    bool SetFill() {
        if (Brush().Style() == bsClear)
            return false;
        Painter->setBrush(CanvasPrivate::ToQColor(Brush().Color()));
        return true;
    }
    // Leaves the pen in the font's colour, so a later stroke must call SetPen again.
    void SetFont() {
        Painter->setFont(CanvasPrivate::ToQFont(Font()));
        Painter->setPen(CanvasPrivate::ToQColor(Font().Color()));
    }
    // ExtTextOut: the box filled with the brush when the background is opaque, the text
    // clipped to it when Clipped.
    void TextAt(const TRect& R, int X, int Y, const AnsiString& Text, bool Clipped) {
        if (!Painter)
            return;
        const QRect Box(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1));
        // The background is filled only in opaque mode with a visible brush, even when the text is
        // empty.
        if (BkMode() == OPAQUE && Brush().Style() != bsClear)
            Painter->fillRect(Box, CanvasPrivate::ToQColor(Brush().Color()));
        if (Text.empty())
            return;
        Painter->save();
        if (Clipped)
            Painter->setClipRect(Box);
        SetFont();
        const QFontMetrics Metrics(Painter->font(), Painter->device());
        // Y is the top of the text, so the ascent is added to reach the baseline Qt draws on.
        // save/restore keeps the clip and font from reaching later calls.
        Painter->drawText(X, Y + Metrics.ascent(), CanvasPrivate::ToQString(Text));
        Painter->restore();
    }
};

} // namespace

struct TPrinter::Impl {
    TPrinterCanvas Canvas;
    QBuffer Pdf;
    std::unique_ptr<QPdfWriter> Writer;
    std::unique_ptr<QPrinter> Chosen;
    std::unique_ptr<QPainter> Painter;
    // The chosen printer when there is one, otherwise the PDF writer, which exists only while a
    // document is open.
    QPagedPaintDevice* Device() const {
        return Chosen ? static_cast<QPagedPaintDevice*>(Chosen.get()) : Writer.get();
    }
};

TPrinter::TPrinter() : FImpl(std::make_unique<Impl>()) {}
// An open document is aborted, so nothing is saved.
TPrinter::~TPrinter() {
    if (FPrinting)
        Abort();
}

bool TPrinter::HasPrinters() const { return !QPrinterInfo::availablePrinters().isEmpty(); }

// With no printers it returns true and the PDF output stays. A cancelled dialog returns false and
// keeps any earlier choice. An accepted dialog replaces it.
bool TPrinter::Setup() {
    if (!HasPrinters())
        return true;
    auto Chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog Dialog(Chosen.get());
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    FImpl->Chosen = std::move(Chosen);
    return true;
}

bool TPrinter::ToFile() const { return !FImpl->Chosen; }

void TPrinter::SetPageSizeMM(double Width, double Height) {
    if (Width > 0 && Height > 0) {
        FPageWidthMM = Width;
        FPageHeightMM = Height;
    }
}

// Example: 50 becomes 72, and 3000 becomes 2400.
void TPrinter::SetResolution(int Dpi) { FResolution = std::clamp(Dpi, 72, 2400); }

// While printing, this is the device's own width. Otherwise it is computed from millimetres and
// resolution, using the height in landscape. A4 portrait at 300 dpi gives 210 / 25.4 * 300 =
// 2480.3, which rounds to 2480; PageHeight gives 3508.
int TPrinter::PageWidth() const {
    if (const QPagedPaintDevice* D = FImpl->Device(); D && FPrinting)
        return D->width();
    const double MM = FOrientation == poPortrait ? FPageWidthMM : FPageHeightMM;
    return static_cast<int>(std::lround(MM / 25.4 * FResolution));
}

int TPrinter::PageHeight() const {
    if (const QPagedPaintDevice* D = FImpl->Device(); D && FPrinting)
        return D->height();
    const double MM = FOrientation == poPortrait ? FPageHeightMM : FPageWidthMM;
    return static_cast<int>(std::lround(MM / 25.4 * FResolution));
}

// The page layout, with zero margins, is taken from the settings at this call. For a PDF the
// buffer is emptied and reopened so no bytes of an earlier document remain. If the painter cannot
// begin, the painter and writer are dropped and FPrinting stays false.
void TPrinter::BeginDoc() {
    if (FPrinting)
        throw EPrinter("Printing in progress");
    Impl& D = *FImpl;
    const QPageLayout Layout(QPageSize(QSizeF(FPageWidthMM, FPageHeightMM), QPageSize::Millimeter),
                             FOrientation == poPortrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                             QMarginsF(0, 0, 0, 0));
    if (D.Chosen) {
        D.Chosen->setPageLayout(Layout);
        D.Chosen->setDocName(CanvasPrivate::ToQString(Title));
    } else {
        D.Pdf.close();
        D.Pdf.setData(QByteArray());
        D.Pdf.open(QIODevice::WriteOnly);
        D.Writer = std::make_unique<QPdfWriter>(&D.Pdf);
        D.Writer->setResolution(FResolution);
        D.Writer->setPageLayout(Layout);
        D.Writer->setTitle(CanvasPrivate::ToQString(Title));
        D.Writer->setCreator("Zent");
    }
    D.Painter = std::make_unique<QPainter>();
    if (!D.Painter->begin(D.Device())) {
        D.Painter.reset();
        D.Writer.reset();
        throw EPrinter("Cannot start printing");
    }
    D.Canvas.Painter = D.Painter.get();
    // The canvas font is told the page's resolution, so its sizes are taken at that resolution.
    D.Canvas.Font().SetPixelsPerInch(FResolution);
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    if (!FPrinting)
        throw EPrinter("Printer is not currently printing");
    FImpl->Device()->newPage();
    ++FPageNumber;
}

// The painter is ended and FPrinting cleared before anything can throw, so after a failure
// BeginDoc can run again. For a PDF the buffer is copied and emptied before the failure check, and
// the file is saved only when the painter ended cleanly.
void TPrinter::EndDoc() {
    if (!FPrinting)
        throw EPrinter("Printer is not currently printing");
    Impl& D = *FImpl;
    D.Canvas.Painter = nullptr;
    const bool Ended = D.Painter->end();
    D.Painter.reset();
    FPrinting = false;
    if (D.Chosen) {
        if (!Ended)
            throw EPrinter("Printing failed");
        return;
    }
    D.Writer.reset(); // the PDF's trailer is written when the writer goes
    const QByteArray Bytes = D.Pdf.data();
    D.Pdf.close();
    D.Pdf.setData(QByteArray());
    if (!Ended)
        throw EPrinter("Printing failed");
    SaveFileSafely(FFileName, std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
}

// Unlike EndDoc, writes nothing and drops the buffer, then sets Aborted. It does nothing when no
// document is open. A chosen printer stays chosen.
void TPrinter::Abort() {
    if (!FPrinting)
        return;
    Impl& D = *FImpl;
    D.Canvas.Painter = nullptr;
    D.Painter->end();
    D.Painter.reset();
    D.Writer.reset();
    D.Pdf.close();
    D.Pdf.setData(QByteArray());
    FPrinting = false;
    FAborted = true;
}

TCanvas& TPrinter::Canvas() { return FImpl->Canvas; }

// A function-local static, created on the first call and shared by every caller.
TPrinter* Printer() {
    static TPrinter Unit;
    return &Unit;
}
