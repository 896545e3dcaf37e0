// TFont: the typeface, size, styles, colour and orientation text is drawn with.
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Types.h"
#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <initializer_list>

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// The class library's `set of TFontStyle`.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> Styles) {
        for (const TFontStyle Style : Styles)
            FBits |= Bit(Style);
    }

    constexpr bool Contains(TFontStyle Style) const { return (FBits & Bit(Style)) != 0; }
    constexpr void Include(TFontStyle Style) { FBits |= Bit(Style); }
    constexpr void Exclude(TFontStyle Style) { FBits &= static_cast<std::uint8_t>(~Bit(Style)); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint8_t Bits() const { return FBits; }

    friend constexpr TFontStyles operator+(TFontStyles A, TFontStyles B) {
        return FromBits(A.FBits | B.FBits);
    }
    friend constexpr TFontStyles operator-(TFontStyles A, TFontStyles B) {
        return FromBits(A.FBits & ~B.FBits);
    }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

    static constexpr TFontStyles FromBits(int Bits) {
        TFontStyles Result;
        Result.FBits = static_cast<std::uint8_t>(Bits & 0x0F);
        return Result;
    }

private:
    static constexpr std::uint8_t Bit(TFontStyle Style) {
        return static_cast<std::uint8_t>(1u << Style);
    }
    std::uint8_t FBits = 0;
};

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

class TFont : public TObject {
public:
    // Windows-1252. Windows names map to installed fonts when drawn ("MS Sans Serif" and
    // "Arial" to Liberation Sans, "Courier New" to Liberation Mono, "Times New Roman" to
    // Liberation Serif); the name itself is kept as set.
    const AnsiString& Name() const { return FName; }
    void SetName(const AnsiString& Value);

    // Height < 0: the character height in pixels (without internal leading); > 0: the cell
    // height in pixels. Size is in points at PixelsPerInch; each is kept from the other.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    int Size() const;
    void SetSize(int Value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);

    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // Angle of the baseline in tenths of a degree, counter-clockwise (900 reads upwards).
    int Orientation() const { return FOrientation; }
    void SetOrientation(int Value);

    // The average character width in pixels a font was asked for; 0 keeps the face's own.
    int Width() const { return FWidth; }
    void SetWidth(int Value);

    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);

    void Assign(const TFont& Source);

    std::uint32_t Generation() const { return FGeneration; }

    TNotifyEvent OnChange;

private:
    void Changed();

    AnsiString FName = "MS Sans Serif";
    int FHeight = -11;
    int FPixelsPerInch = 96;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FOrientation = 0;
    int FWidth = 0;
    TFontPitch FPitch = fpDefault;
    std::uint32_t FGeneration = 0;
};
