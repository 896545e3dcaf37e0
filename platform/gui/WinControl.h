// TWinControl: a control with a window (a Qt widget behind it): child controls and their
// alignment, the keyboard in the class library's order, focus, the handle and its scroll bars.
#pragma once

#include "platform/gui/Control.h"

#include <vector>

class QWidget;
struct TWinControlImpl;

using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

struct TScrollInfo {
    int Min = 0, Max = 100, Page = 0, Pos = 0;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window handle, made on first use; messages sent to it reach WndProc.
    HWND Handle();
    bool HandleAllocated() const;
    void HandleNeeded() { (void)Handle(); }

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(static_cast<std::size_t>(Index)); }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(const TControl* AControl) const;
    // The topmost visible child under the point (client coordinates), windowed or not.
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false) const;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();

    int TabOrder() const;
    void SetTabOrder(int Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    bool Focused() const;
    virtual bool CanFocus() const;
    // Raises EInvalidOperation when the control is hidden or disabled, as the class library does.
    virtual void SetFocus();
    // The next control in tab order after CurControl among this one's descendants.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent) const;
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    // Window scroll bars (WS_HSCROLL / WS_VSCROLL): shown while the range is not empty, moved
    // by the user through WM_HSCROLL / WM_VSCROLL.
    void SetScrollRange(int Bar, int Min, int Max);
    void SetScrollPos(int Bar, int Pos);
    int GetScrollPos(int Bar) const;
    TScrollInfo ScrollInfo(int Bar) const;
    void ShowScrollBar(int Bar, bool Show);

    void Invalidate() override;
    // Marks part of the client area for the next paint (Win32 InvalidateRect).
    void InvalidateRect(const TRect& R);
    void Update() override;
    bool Showing() const override;
    void WndProc(TMessage& Message) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // The Qt widget behind the handle, for platform/ only. Both forms create the handle when
    // there is none yet: the control looks the same to its users before and after.
    QWidget* Widget();
    const QWidget* Widget() const;
    TWinControlImpl* Impl() const { return FImpl.get(); }

protected:
    virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    // A child came, went, moved, changed size or visibility (the class library's
    // RequestAlign, which reached the parent whatever the child's Align). Containers that lay
    // out children of their own (toolbars, dock bars) answer it; the default does nothing.
    virtual void ControlChanged(TControl* AControl) { (void)AControl; }
    // Makes the Qt widget; the default is a plain window that presents a backing store.
    virtual QWidget* CreateWidget();
    virtual void WidgetCreated() {}
    // The DLGC_* answer to WM_GETDLGCODE.
    virtual std::uint32_t DialogCode() const { return 0; }
    void VisibleChanged() override;
    void EnabledChanged() override;
    void ColorChanged() override;
    void FontChanged() override;
    void CursorChanged() override;
    void HintChanged() override;
    void TextChanged() override;
    void BoundsChanged(bool Resized) override;
    // Moves the widget to the control's bounds; forms place their frame instead.
    virtual void PlaceWidget();

public:
    // Keyboard dispatch in the class library's order; used by the Qt bridge. True when the
    // key was taken and the native control must not see it.
    bool DoKeyDown(std::uint16_t& Key, TShiftState Shift);
    bool DoKeyUp(std::uint16_t& Key, TShiftState Shift);
    bool DoKeyPress(char& Key);

    // Every windowed descendant, in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    // WM_ERASEBKGND's default: the invalid part of the backing store takes Color.
    void EraseBackground();

    // Win32 SM_CXVSCROLL / SM_CYHSCROLL of the classic scheme.
    static constexpr int ScrollBarSize = 16;

private:
    friend class TControl;
    friend struct TWinControlImpl;
    void ReparentChildWidget(TWinControl* Child);

    std::unique_ptr<TWinControlImpl> FImpl;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    int FAlignLevel = 0;
    bool FAligning = false;
    bool FTabStop = false;
    TScrollInfo FScroll[2];
    bool FScrollShown[2] = {false, false};
};
