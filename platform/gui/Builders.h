// The few builders a form's constructor is written with: a control owned by the form and placed
// in a parent, a label at a point, a menu item with its caption, shortcut and handler. Each
// does what the form did by hand, in the same order, so the form looks and behaves the same.
#pragma once

#include "platform/gfx/Types.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/WinControl.h"

#include <functional>

// A new T owned by Owner (which frees it), named Name when one is given, with BoundsRect
// (Bounds(Left, Top, Width, Height)) in Parent.
template <class T>
T* NewControl(TComponent* Owner, TWinControl* Parent, const TRect& BoundsRect, const AnsiString& Name = {}) {
    auto* Control = new T(Owner);
    if (!Name.empty())
        Control->SetName(Name);
    Control->SetBoundsRect(BoundsRect);
    Control->SetParent(Parent);
    return Control;
}

// A label with Caption whose top left corner is at Left, Top in Parent; it sizes itself to the
// caption in its parent's font.
TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const AnsiString& Caption, int Left, int Top,
                 const AnsiString& Name = {});

// A menu item owned by Owner, added last to Parent: "-" makes a separator line, a shortcut of 0
// none, and without a handler the item does nothing when chosen (or only opens its sub-menu).
TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const AnsiString& Caption, TShortCut ShortCut = 0,
                       TNotifyEvent OnClick = nullptr);
// The same for a handler that does not need the item.
TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const AnsiString& Caption, TShortCut ShortCut,
                       std::function<void()> OnClick);
