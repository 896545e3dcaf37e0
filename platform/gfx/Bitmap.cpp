// TBitmap: the canvas draws on a 32-bit image; scan lines in other formats are packed from it
// on demand and unpacked into it before the canvas is next used.
#include "platform/gfx/Bitmap_p.h"
#include "platform/gfx/BmpCodec_p.h"
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/PixelRows_p.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace BitmapPrivate {

// Gives the bits per pixel of each format's packed rows. 15- and 16-bit formats both use 16-bit
// words, 32-bit and custom use 32, and device and 24-bit fall through to 24.
int BitsOf(TPixelFormat Format) {
    switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf32bit:
    case pfCustom: return 32;
    case pfDevice:
    case pf24bit: break;
    }
    return 24;
}

} // namespace BitmapPrivate

namespace {

PixelRows::Masks MasksOf(TPixelFormat Format) {
    // The 16-bit format uses masks of 5, 6 and 5 bits, high to low; every other format takes
    // PixelRows' default masks for its depth.
    if (Format == pf16bit)
        return {0xF800, 0x07E0, 0x001F};
    return PixelRows::DefaultMasks(BitmapPrivate::BitsOf(Format));
}

// Formats of 8 bits or fewer index a palette.
bool HasPalette(TPixelFormat Format) { return BitmapPrivate::BitsOf(Format) <= 8; }

QImage WhiteImage(int Width, int Height) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    // Areas a resize adds start out opaque white.
    Image.fill(0xFFFFFFFFu);
    return Image;
}

} // namespace

int TBitmap::Impl::Bits() const { return BitmapPrivate::BitsOf(Format); }

// Flushes any pending canvas drawing into Image before the pixels are read or replaced.
void TBitmap::Impl::EndCanvas() {
    if (Canvas)
        CanvasPrivate::Flush(*Canvas);
}

// Makes Image the one current copy of the pixels before returning it. Packed rows edited through
// ScanLine are unpacked back, and 32-bit rows written in place get their top byte forced opaque.
// Anything that writes Rows or raw 32-bit rows must set the matching flag, since reads and drawing
// all come through here. Returns null for an empty bitmap.
QImage* TBitmap::Impl::CanvasImage() {
    if (RowsCurrent) {
        const std::int64_t Stride = PixelRows::Stride(Image.width(), Bits());
        for (int Y = 0; Y < Image.height(); ++Y)
            PixelRows::Unpack(Rows.data() + Y * Stride, Image.width(), Bits(), Palette, MasksOf(Format),
                              reinterpret_cast<QRgb*>(Image.scanLine(Y)));
        RowsCurrent = false;
    }
    if (ImageRowsOut) {
        // 32-bit rows were written in place: keep the image's unused byte opaque.
        for (int Y = 0; Y < Image.height(); ++Y) {
            auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
            for (int X = 0; X < Image.width(); ++X)
                Row[X] |= 0xFF000000u;
        }
        ImageRowsOut = false;
    }
    return Image.isNull() ? nullptr : &Image;
}

TBitmap::TBitmap() : FImpl(std::make_unique<Impl>()) {}

TBitmap::TBitmap(int Width, int Height) : TBitmap() { SetSize(Width, Height); }

TBitmap::~TBitmap() {
    // The canvas goes first: its painter is on the image.
    FImpl->Canvas.reset();
}

int TBitmap::Width() const { return FImpl->Image.width(); }
int TBitmap::Height() const { return FImpl->Image.height(); }
void TBitmap::SetWidth(int Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(int Value) { SetSize(Width(), Value); }
bool TBitmap::Empty() const { return FImpl->Image.isNull(); }

void TBitmap::SetSize(int NewWidth, int NewHeight) {
    // Negative sizes become 0, and a zero side leaves the bitmap empty.
    NewWidth = std::max(0, NewWidth);
    NewHeight = std::max(0, NewHeight);
    if (NewWidth == Width() && NewHeight == Height())
        return;
    // Pending drawing and packed-row edits are folded into the image before it is copied, so none
    // of them is lost.
    FImpl->EndCanvas();
    const QImage* Old = FImpl->CanvasImage();
    if (NewWidth == 0 || NewHeight == 0) {
        FImpl->Image = QImage();
    } else {
        QImage Resized = WhiteImage(NewWidth, NewHeight);
        if (Old) {
            // The overlap keeps its pixels, anchored at the top left. For example, going from
            // 100×50 to 80×60 keeps an 80×50 area, and the new rows below it are white.
            const int W = std::min(NewWidth, Old->width()), H = std::min(NewHeight, Old->height());
            for (int Y = 0; Y < H; ++Y)
                std::memcpy(Resized.scanLine(Y), Old->constScanLine(Y), static_cast<std::size_t>(W) * 4);
        }
        FImpl->Image = std::move(Resized);
    }
    Changed();
}

// The canvas is created on first use.
TCanvas& TBitmap::Canvas() {
    if (!FImpl->Canvas) {
        FImpl->Canvas = std::make_unique<TCanvas>();
        // The callback captures the Impl pointer, which stays valid for as long as the canvas
        // lives because the destructor drops the canvas first. Going through CanvasImage means the
        // canvas always draws on current pixels.
        CanvasPrivate::AttachSource(*FImpl->Canvas, [D = FImpl.get()] { return D->CanvasImage(); });
        // Drawing changes the bitmap, as the class library's bitmap canvas reports.
        FImpl->Canvas->OnChange = [this](TObject*) { Changed(); };
    }
    return *FImpl->Canvas;
}

TPixelFormat TBitmap::PixelFormat() const { return FImpl->Format; }

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (FImpl->Format == Value)
        return;
    FImpl->EndCanvas();
    // Pending edits are folded in under the old format, because unpacking reads Format and
    // Palette, which are about to change.
    FImpl->CanvasImage();
    FImpl->Format = Value;
    FImpl->Palette = HasPalette(Value) ? PixelRows::DefaultPalette(BitmapPrivate::BitsOf(Value))
                                       : QList<QRgb>();
    const int Bits = FImpl->Bits();
    if (Bits < 24 && !FImpl->Image.isNull()) {
        // Fewer bits: the pixels become what the new format can hold.
        std::vector<std::uint8_t> Row(static_cast<std::size_t>(PixelRows::Stride(Width(), Bits)));
        for (int Y = 0; Y < Height(); ++Y) {
            auto* Pixels = reinterpret_cast<QRgb*>(FImpl->Image.scanLine(Y));
            // Packing then unpacking each row leaves only values the new format can store, reusing
            // one row buffer for every line.
            PixelRows::Pack(Pixels, Width(), Bits, FImpl->Palette, MasksOf(Value), Row.data());
            PixelRows::Unpack(Row.data(), Width(), Bits, FImpl->Palette, MasksOf(Value), Pixels);
        }
    }
    Changed();
}

bool TBitmap::Monochrome() const { return FImpl->Format == pf1bit; }

void TBitmap::SetMonochrome(bool Value) {
    if (Value == Monochrome())
        return;
    // Turning monochrome off switches to the device format.
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

// For 32-bit formats this hands out the image's own row and marks it for the opacity fix. Other
// formats pack the whole image into Rows once and return pointers into that buffer until the
// canvas is next used; row Y starts at Y times Stride.
std::uint8_t* TBitmap::ScanLine(int Row) {
    if (Row < 0 || Row >= Height())
        throw EInvalidGraphicOperation("Scan line index out of range");
    // Drawing must reach the image before it is packed or exposed.
    FImpl->EndCanvas();
    const int Bits = FImpl->Bits();
    if (Bits == 32) {
        FImpl->CanvasImage();
        FImpl->ImageRowsOut = true;
        return FImpl->Image.scanLine(Row);
    }
    const std::int64_t Stride = PixelRows::Stride(Width(), Bits);
    if (!FImpl->RowsCurrent) {
        FImpl->CanvasImage();
        FImpl->Rows.assign(static_cast<std::size_t>(Stride * Height()), 0);
        for (int Y = 0; Y < Height(); ++Y)
            PixelRows::Pack(reinterpret_cast<const QRgb*>(FImpl->Image.constScanLine(Y)), Width(), Bits,
                            FImpl->Palette, MasksOf(FImpl->Format), FImpl->Rows.data() + Y * Stride);
        FImpl->RowsCurrent = true;
    }
    return FImpl->Rows.data() + Row * Stride;
}

TColor TBitmap::TransparentColor() const {
    // A fixed colour wins unless it is clDefault; otherwise an empty bitmap answers clDefault.
    if (FImpl->Mode == tmFixed && FImpl->TransparentColorValue != clDefault)
        return FImpl->TransparentColorValue;
    if (Empty())
        return clDefault;
    // As the class library answers: the bottom-left pixel, flagged palette-relative.
    const QImage* Image = FImpl->CanvasImage();
    return CanvasPrivate::FromQRgb(Image->pixel(0, Image->height() - 1)) | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor Value) {
    // clDefault means automatic mode and any other colour means fixed. Nothing changes, and no
    // change is reported, when both already match.
    if (FImpl->TransparentColorValue == Value && FImpl->Mode == (Value == clDefault ? tmAuto : tmFixed))
        return;
    FImpl->TransparentColorValue = Value;
    FImpl->Mode = Value == clDefault ? tmAuto : tmFixed;
    Changed();
}

TTransparentMode TBitmap::TransparentMode() const { return FImpl->Mode; }

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (FImpl->Mode == Value)
        return;
    if (Value == tmAuto)
        FImpl->TransparentColorValue = clDefault;
    else if (FImpl->TransparentColorValue == clDefault)
        FImpl->TransparentColorValue = TransparentColor();
    FImpl->Mode = Value;
    Changed();
}

void TBitmap::Assign(const TBitmap& Source) {
    if (&Source == this)
        return;
    FImpl->EndCanvas();
    // The source's pending edits are folded in first, and copy() gives this bitmap pixels of its
    // own.
    const QImage* Pixels = Source.FImpl->CanvasImage();
    FImpl->Image = Pixels ? Pixels->copy() : QImage();
    FImpl->RowsCurrent = false;
    FImpl->ImageRowsOut = false;
    FImpl->Format = Source.FImpl->Format;
    FImpl->Palette = Source.FImpl->Palette;
    FImpl->TransparentColorValue = Source.FImpl->TransparentColorValue;
    FImpl->Mode = Source.FImpl->Mode;
    SetTransparent(Source.Transparent());
    Changed();
}

void TBitmap::Assign(const TGraphic& Source) {
    if (const auto* Bitmap = dynamic_cast<const TBitmap*>(&Source)) {
        Assign(*Bitmap);
        return;
    }
    // Any other graphic is rendered: the bitmap is reset to an empty 24-bit image, sized to the
    // source, and the source is drawn onto it.
    FImpl->EndCanvas();
    FImpl->Image = QImage();
    FImpl->RowsCurrent = false;
    FImpl->Format = pf24bit;
    FImpl->Palette.clear();
    SetSize(Source.Width(), Source.Height());
    if (Empty())
        return;
    TCanvas& Target = Canvas();
    const std::int32_t Mode = Target.CopyMode();
    // Source copy makes the drawn pixels replace the white fill whatever copy mode the canvas had;
    // the old mode is put back afterward.
    Target.SetCopyMode(cmSrcCopy);
    Target.Draw(0, 0, Source);
    Target.SetCopyMode(Mode);
    Changed();
}

void TBitmap::DrawOn(TCanvas& Target, const TRect& Rect) const {
    const QImage* Pixels = FImpl->CanvasImage();
    if (!Pixels)
        return;
    std::optional<QRgb> Key;
    // A transparent bitmap passes its transparent colour to DrawImage as a key.
    if (Transparent())
        Key = CanvasPrivate::ToQColor(TransparentColor()).rgb();
    CanvasPrivate::DrawImage(Target, *Pixels, Pixels->rect(), Rect, Target.CopyMode(), Key);
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> Bytes) {
    BmpCodec::Decoded Result = BmpCodec::Decode(Bytes); // throws before anything changes
    // Both flags are dropped because Rows and the raw rows belong to the image being replaced.
    FImpl->EndCanvas();
    FImpl->RowsCurrent = false;
    FImpl->ImageRowsOut = false;
    FImpl->Image = std::move(Result.Image);
    FImpl->Format = Result.Format;
    FImpl->Palette = std::move(Result.Palette);
    Changed();
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const {
    const QImage* Pixels = FImpl->CanvasImage();
    // The bitmap is always written as 24-bit whatever its pixel format, and an empty bitmap
    // encodes an empty image.
    return BmpCodec::Encode24(Pixels ? *Pixels : QImage());
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
    auto Copy = std::make_unique<TBitmap>();
    Copy->Assign(*this);
    return Copy;
}

namespace BitmapPrivate {

const QImage& Image(const TBitmap& Bitmap) {
    // A static empty image stands in for an empty bitmap, so a reference can always be returned.
    static const QImage None;
    const QImage* Pixels = Bitmap.Data().CanvasImage();
    return Pixels ? *Pixels : None;
}

void SetImage(TBitmap& Bitmap, const QImage& Image, TPixelFormat Format, const QList<QRgb>& Palette) {
    TBitmap::Impl& D = Bitmap.Data();
    D.EndCanvas();
    D.RowsCurrent = false;
    D.ImageRowsOut = false;
    // The image is stored as 32-bit so the canvas and the packers see the layout they work on.
    // Unlike the other setters, this one reports no change.
    D.Image = Image.convertToFormat(QImage::Format_RGB32);
    D.Format = Format;
    D.Palette = Palette;
}

} // namespace BitmapPrivate
