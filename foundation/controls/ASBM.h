// TSBM (unit ASBM): the suite's speed button. A windowless control with a caption, an optional
// glyph, optional group behaviour (one button of a group down), a flat look that shows its
// frame only under the mouse, and the suite's own hint bubble.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gui/GraphicControl.h"

#include <cstdint>

class TCanvas;

enum TLayout : std::uint8_t { blGlyphLeft, blGlyphBottom, blGlyphTop, blGlyphRight };

class TSBM : public TGraphicControl {
public:
    explicit TSBM(TComponent* AOwner);
    ~TSBM() override;

    // 0 centred, 1 left (glyph at the left), 2 right, 3 centred below a glyph.
    int TextoAlinhamento() const { return FTextoAlinhamento; }
    void SetTextoAlinhamento(int Value);
    const TBitmap& Glyph() const { return FGlyph; }
    void SetGlyph(const TBitmap& Value); // copies the picture
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    // Setting Down to a new value fires the click.
    bool ExecutaEventoDown() const { return FExecutaEventoDown; }
    void SetExecutaEventoDown(bool Value) { FExecutaEventoDown = Value; }
    // After a click the pressed look follows Down.
    bool EstadoDuplo() const { return FEstadoDuplo; }
    void SetEstadoDuplo(bool Value) { FEstadoDuplo = Value; }
    // The flat look: the frame is drawn only under the mouse or while pressed.
    bool W98() const { return FW98; }
    void SetW98(bool Value);
    // Hint in the suite's hint bubble.
    bool MostraHint() const { return FMostraHint; }
    void SetMostraHint(bool Value) { FMostraHint = Value; }

    // Stored only: the painting does not use them.
    TLayout Layout = blGlyphLeft;
    int Margin = -1;
    int NumGlyphs = 1;
    int Spacing = 4;

    // Sets Down without events or group effects; the pressed look becomes Value on a group
    // button and goes off on any other.
    void FDownaux(bool Value);

    // The state behind the look, for the code that draws beside the button and for tests.
    bool Pressed() const { return FPressionado; }
    bool Hovering() const { return FSobre; }
    std::uint32_t LastPressTick() const { return FUltimoToque; }

    // Draws the button's face as it looks now on any canvas: the layer's paint uses the
    // parent's store; a recording canvas shows what is drawn.
    void PaintOn(TCanvas& C);

    void WndProc(TMessage& Message) override;
    void Loaded() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    void BotaoSolto(int X, int Y);
    void SoltaGrupo();
    void TrocaFundoDoGlyph();
    bool Dentro(int X, int Y) const;

    int FTextoAlinhamento = 0;
    TBitmap FGlyph;
    bool FDown = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FExecutaEventoDown = false;
    bool FEstadoDuplo = false;
    bool FW98 = false;
    bool FMostraHint = false;

    bool FPressionado = false; // drawn sunken
    bool FRastreando = false;  // the left button went down on the button and is still held
    bool FSobre = false;       // the mouse is over the button
    std::uint32_t FUltimoToque = 0;
};
