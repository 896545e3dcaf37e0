// TLabel: the class library's windowless caption, drawn on its parent.
#pragma once

#include "platform/gui/GraphicControl.h"
#include "platform/gui/StdCtrls.h"

class TWinControl;

// A control with no window of its own: Paint draws on the parent's canvas.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);

    // Alt and the caption's accelerator focus this control.
    TWinControl* FocusControl = nullptr;

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    // Caption and font changes resize an auto-size label by the same measuring the setters use.
    void TextChanged() override { AdjustBounds(); }
    void FontChanged() override { AdjustBounds(); }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void AdjustBounds();
    std::uint32_t DrawFlags() const;

    // An index into DrawFlags' alignment table, so it must stay taLeftJustify, taRightJustify or
    // taCenter.
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    // On by default, so a new label fits its caption whenever the caption or font changes.
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    // When false, & is drawn as written and CM_DIALOGCHAR never moves focus.
    bool FShowAccelChar = true;
};
