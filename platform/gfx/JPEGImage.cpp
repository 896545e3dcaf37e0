// TJPEGImage over the IJG 6 API of libjpeg(-turbo). libjpeg reports fatal errors through
// error_exit, which must not return: it longjmps back to the decode call, whose frame holds
// no object with a destructor, so nothing is skipped; the exception is thrown after.
#include "platform/gfx/JPEGImage.h"
#include "platform/gfx/Canvas_p.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

struct TJPEGImage::Impl {
    QImage Image; // Format_RGB32
    std::vector<std::uint8_t> Bytes;
    bool Grayscale = false;
};

namespace {

struct ErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
    int Code = 0;
    char Text[JMSG_LENGTH_MAX] = {};
};

extern "C" void OnError(j_common_ptr Info) {
    auto* Manager = reinterpret_cast<ErrorManager*>(Info->err);
    Manager->Code = Manager->Public.msg_code;
    (*Manager->Public.format_message)(Info, Manager->Text);
    std::longjmp(Manager->Jump, 1);
}

// Warnings (a corrupt stretch, a premature end) are counted and the first kept: a picture
// with any is refused below, since libjpeg guessed part of its pixels.
extern "C" void OnMessage(j_common_ptr Info, int Level) {
    if (Level != -1)
        return;
    auto* Manager = reinterpret_cast<ErrorManager*>(Info->err);
    if (Manager->Public.num_warnings++ == 0) {
        Manager->Code = Manager->Public.msg_code;
        (*Manager->Public.format_message)(Info, Manager->Text);
    }
}

struct Result {
    int Width = 0, Height = 0;
    bool Grayscale = false;
    bool Failed = false;
    bool Warned = false;
    int Code = 0;
    char Text[JMSG_LENGTH_MAX] = {};
};

constexpr long MaxPixels = 1L << 28;

// Decodes into Out (resized here, once the header is read). Only trivially destructible
// objects live in this frame, as longjmp requires.
void Decode(const std::uint8_t* Data, std::size_t Size, QImage* Out, Result* R) {
    jpeg_decompress_struct Info;
    ErrorManager Errors;
    Info.err = jpeg_std_error(&Errors.Public);
    Errors.Public.error_exit = OnError;
    Errors.Public.emit_message = OnMessage;
    if (setjmp(Errors.Jump)) {
        R->Failed = true;
        R->Code = Errors.Code;
        std::memcpy(R->Text, Errors.Text, sizeof R->Text);
        jpeg_destroy_decompress(&Info);
        return;
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, const_cast<unsigned char*>(Data), static_cast<unsigned long>(Size));
    jpeg_read_header(&Info, TRUE);
    R->Grayscale = Info.jpeg_color_space == JCS_GRAYSCALE;
    const bool Cmyk = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
    Info.out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
    // Checked before libjpeg allocates for it: a forged header must not ask for gigabytes.
    if (static_cast<long>(Info.image_width) * static_cast<long>(Info.image_height) > MaxPixels) {
        R->Failed = true;
        std::snprintf(R->Text, sizeof R->Text, "the image is too large");
        jpeg_destroy_decompress(&Info);
        return;
    }
    jpeg_start_decompress(&Info);
    R->Width = static_cast<int>(Info.output_width);
    R->Height = static_cast<int>(Info.output_height);
    *Out = QImage(R->Width, R->Height, QImage::Format_RGB32);
    const int Components = Info.output_components;
    JSAMPARRAY Row = (*Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&Info), JPOOL_IMAGE,
                                               Info.output_width * static_cast<JDIMENSION>(Components), 1);
    while (Info.output_scanline < Info.output_height) {
        const int Y = static_cast<int>(Info.output_scanline);
        jpeg_read_scanlines(&Info, Row, 1);
        auto* Pixels = reinterpret_cast<QRgb*>(Out->scanLine(Y));
        const JSAMPLE* S = Row[0];
        for (int X = 0; X < R->Width; ++X, S += Components) {
            if (Components == 4) // Adobe writes CMYK inverted
                Pixels[X] = qRgb(S[0] * S[3] / 255, S[1] * S[3] / 255, S[2] * S[3] / 255);
            else
                Pixels[X] = qRgb(S[0], S[1], S[2]);
        }
    }
    R->Warned = Errors.Public.num_warnings > 0;
    R->Code = Errors.Code;
    std::memcpy(R->Text, Errors.Text, sizeof R->Text);
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
}

} // namespace

TJPEGImage::TJPEGImage() : FImpl(std::make_unique<Impl>()) {}
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return FImpl->Image.width(); }
int TJPEGImage::Height() const { return FImpl->Image.height(); }
void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
bool TJPEGImage::Empty() const { return FImpl->Image.isNull(); }
bool TJPEGImage::Grayscale() const { return FImpl->Grayscale; }

void TJPEGImage::Assign(const TJPEGImage& Source) {
    if (&Source == this)
        return;
    *FImpl = *Source.FImpl;
    SetTransparent(Source.Transparent());
    Changed();
}

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> Bytes) {
    QImage Image;
    Result R;
    Decode(Bytes.data(), Bytes.size(), &Image, &R);
    if (R.Failed || R.Warned)
        throw EJPEG("JPEG error #" + std::to_string(R.Code) + ": " + R.Text);
    FImpl->Image = std::move(Image);
    FImpl->Bytes.assign(Bytes.begin(), Bytes.end());
    FImpl->Grayscale = R.Grayscale;
    Changed();
}

std::vector<std::uint8_t> TJPEGImage::SaveToBytes() const {
    if (FImpl->Bytes.empty())
        throw EInvalidGraphicOperation("Cannot save an empty JPEG image");
    return FImpl->Bytes;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    auto Copy = std::make_unique<TJPEGImage>();
    Copy->Assign(*this);
    return Copy;
}

void TJPEGImage::DrawOn(TCanvas& Canvas, const TRect& Rect) const {
    if (FImpl->Image.isNull())
        return;
    CanvasPrivate::DrawImage(Canvas, FImpl->Image, FImpl->Image.rect(), Rect, Canvas.CopyMode(), std::nullopt);
}
