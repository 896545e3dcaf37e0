// TCanvas's internals, shared by the canvas's sources, the bitmap, and the GUI layer (which
// wraps a control's QImage backing store in a canvas and presents that image).
#pragma once

#include "platform/gfx/Canvas.h"

#include <QFont>
#include <QFontMetrics>

#include <array>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

// A face realised for text: the QFont a TFont draws with and its metrics.
struct TRealisedFont {
    QFont Font;
    QFontMetrics Metrics;
};

struct TCanvas::Impl {
    explicit Impl(TCanvas& Owner) : Owner(Owner) {}
    ~Impl() { End(); }

    // The surface: a fixed image, or a source asked before every use (a bitmap converts its
    // scan lines back first). Either may be null: the canvas then draws nowhere.
    QImage* Image = nullptr;
    std::function<QImage*()> Source;
    // Where the canvas's (0, 0) lies in the image, and the part of the image it may touch
    // (a windowless control draws into its parent's image within its bounds).
    QPoint Origin;
    std::optional<QRect> DeviceClip;
    std::optional<QRegion> UserClip; // canvas coordinates

    TCanvas& Owner;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    // Where the pen stands: through PenAt and SetPenAt. TextOut leaves it after its text, whose
    // advance is measured only when the pen's place is asked for: drawing the text does not
    // need it, and measuring shapes the text a second time. Unmeasured holds that text and the
    // face it was drawn in, whatever font the canvas takes meanwhile.
    TPoint PenPos;
    struct TUnmeasured {
        QString Text;
        std::shared_ptr<const TRealisedFont> Face;
    };
    std::optional<TUnmeasured> Unmeasured;
    TPoint PenAt() {
        if (Unmeasured) {
            PenPos.X += Unmeasured->Face->Metrics.horizontalAdvance(Unmeasured->Text);
            Unmeasured.reset();
        }
        return PenPos;
    }
    void SetPenAt(TPoint P) {
        PenPos = P;
        Unmeasured.reset();
    }
    std::int32_t CopyMode = cmSrcCopy;
    TFillMode FillMode = fmAlternate;
    std::uint32_t TextAlign = TA_LEFT | TA_TOP;
    int BkModeOverride = 0;
    std::uint32_t BkModeBrushGeneration = 0;

    std::recursive_mutex Mutex;
    int Locks = 0;

    // Realised state: one painter kept open across calls, as a DC keeps its objects selected.
    std::unique_ptr<QPainter> Painter;
    QImage* PaintedImage = nullptr;
    bool ClipDirty = true;
    std::uint32_t FontGeneration = ~0u;
    // What Realisation was taken for (colour and orientation are not part of it).
    AnsiString FontName;
    int FontHeight = 0, FontWidth = 0;
    std::uint8_t FontStyle = 0;
    // The face realised for text, shared by the names that map to one installed face, and the
    // one the painter holds now (setting a font on the painter costs a face look-up per text).
    std::shared_ptr<const TRealisedFont> Realisation, PainterFont;
    // The advance of each single byte in the realised font, plus one (0: not measured yet):
    // editors draw their text one character at a time, and measuring shapes the text anew.
    std::array<int, 256> CharAdvances{};
    // The advances of longer texts in the realised font: a form repaints the same labels, and
    // TextOut must measure each to leave the pen after it.
    std::unordered_map<AnsiString, int> TextAdvances;
    // EffectiveClip for the painted image, kept while the clip does not change.
    QRegion ClipCache;
    QSize ClipCacheSize;
    bool ClipCacheValid = false;

    // Run before every drawing call: the GUI layer claims a shared backing store for this
    // canvas and, outside paint, asks for the store to be shown, so drawing through a canvas
    // kept from earlier reaches the screen as drawing on a window's DC does.
    std::function<void()> BeforeDrawing;

    QImage* Target() const { return Source ? Source() : Image; }
    // The painter on the surface with clip and origin applied; null without a surface.
    QPainter* Begin();
    // Ends the painter, so the image can be read, resized or handed out.
    void End();

    void NotifyChanging() { Owner.Changing(); }
    void NotifyChanged() { Owner.Changed(); }
    bool Opaque() const; // text background and pen-gap mode
    QRegion EffectiveClip(const QImage& Target) const; // device coordinates
    const QRegion& CachedClip(const QImage& Target);
    const QFont& RealisedFont();
    const QFontMetrics& FontMetrics();
    // FontMetrics().horizontalAdvance of Text (S is Text as Qt's string).
    int Advance(const AnsiString& Text, const QString& S);
    // Gives the painter the realised font unless it holds it already.
    void UseFont(QPainter& Painter);
};

namespace CanvasPrivate {

// Makes Canvas draw into Image (not owned, Format_RGB32 or Format_ARGB32_Premultiplied),
// with the canvas's (0, 0) at Origin and drawing limited to DeviceClip when given.
void Attach(TCanvas& Canvas, QImage* Image, QPoint Origin = {},
            std::optional<QRect> DeviceClip = std::nullopt);
// Makes Canvas ask Source for its image before every use.
void AttachSource(TCanvas& Canvas, std::function<QImage*()> Source);
void Detach(TCanvas& Canvas);

// The image the canvas draws on, with all drawing so far in it (null without a surface).
QImage* Image(TCanvas& Canvas);
// Ends the canvas's painter, so its image may be resized, converted or painted elsewhere.
void Flush(TCanvas& Canvas);

// The QFont a TFont draws with (name substituted, pixel height, styles, width, no
// antialiasing), and the family a Windows face name maps to.
QFont ToQFont(const TFont& Font);
QString MapFontFamily(const AnsiString& Name);

QColor ToQColor(TColor Color);
TColor FromQRgb(QRgb Pixel);
// GDI draws a tab as a character, not a jump to a tab stop (only DrawText's DT_EXPANDTABS
// does that), so tabs become blanks unless KeepTabs.
QString ToQString(const AnsiString& Text, bool KeepTabs = false);

// Copies Source (its rectangle SourceRect, stretched to Dest) onto Canvas through Rop;
// pixels of TransparentColor are skipped when it is given.
void DrawImage(TCanvas& Canvas, const QImage& Source, const QRect& SourceRect,
               const TRect& Dest, std::int32_t Rop, std::optional<QRgb> TransparentColor);

} // namespace CanvasPrivate
