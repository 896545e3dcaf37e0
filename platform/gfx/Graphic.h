// TGraphic: what a canvas can draw and a picture can hold (bitmaps, JPEG images).
#pragma once

#include "platform/gfx/Types.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TCanvas;
class TStream;

// A picture file that cannot be read: its message says what is wrong with it.
ZENT_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
ZENT_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

class TGraphic : public TObject {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual bool Empty() const = 0;

    // Draw skips the transparent colour's pixels when set.
    bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);

    // File names are Windows-1252, as every name the suite keeps.
    void LoadFromFile(const AnsiString& FileName);
    void SaveToFile(const AnsiString& FileName) const;
    // A stream is read from its position to its end.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;
    virtual void LoadFromBytes(std::span<const std::uint8_t> Bytes) = 0;
    virtual std::vector<std::uint8_t> SaveToBytes() const = 0;

    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    // Draws the whole graphic stretched to Rect, through the canvas's copy mode.
    virtual void DrawOn(TCanvas& Canvas, const TRect& Rect) const = 0;
    void Changed();

private:
    bool FTransparent = false;
};
