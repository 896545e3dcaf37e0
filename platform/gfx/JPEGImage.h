// TJPEGImage: a JPEG picture decoded through libjpeg, drawn like a 24-bit bitmap.
#pragma once

#include "platform/gfx/Graphic.h"

#include <memory>

// A JPEG stream libjpeg refuses: "JPEG error #<libjpeg's message code>: <its text>".
ZENT_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

class TBitmap;

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    int Width() const override;
    int Height() const override;
    // A JPEG's size is its picture's: setting it is refused, as by the class library.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    bool Empty() const override;
    bool Grayscale() const;

    void Assign(const TJPEGImage& Source);
    void LoadFromBytes(std::span<const std::uint8_t> Bytes) override;
    // Gives back the bytes it was loaded from: no second lossy pass.
    std::vector<std::uint8_t> SaveToBytes() const override;
    std::unique_ptr<TGraphic> Clone() const override;

    struct Impl;

protected:
    void DrawOn(TCanvas& Canvas, const TRect& Rect) const override;

private:
    std::unique_ptr<Impl> FImpl;
};
