// Menus: trees of TMenuItem, the form's main menu bar and pop-up menus, and shortcuts with the
// texts the class library gives them ("Ctrl+S", "Del", "Esc", "F2").
#pragma once

#include "platform/gfx/Types.h"
#include "platform/gui/Component.h"
#include "platform/gui/Messages.h"
#include "platform/rtl/Exceptions.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TControl;
class TMenu;

// "Shift+", "Ctrl+", "Alt+" (in that order) and the key's name; empty for a key without one.
AnsiString ShortCutToText(TShortCut Value);
// The shortcut a text names, modifiers in any order and any case; 0 when it names none.
TShortCut TextToShortCut(const AnsiString& Text);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // "&" marks the accelerator ("&&" is an ampersand); "-" makes a separator line.
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    bool IsLine() const { return FCaption == "-"; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EMenuError when Index is out of range.
    TMenuItem* Items(int Index) const;
    TMenuItem* Parent() const { return FParent; }
    int MenuIndex() const;
    int IndexOf(const TMenuItem* Item) const;
    // An item belongs to one menu: adding one that has a parent raises EMenuError.
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    // Takes the item out of this one without freeing it.
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();
    // The sub-item whose caption, without its "&", is ACaption (case ignored); nullptr if none.
    TMenuItem* Find(const AnsiString& ACaption) const;
    // The item with this shortcut here or below, hidden ones included; nullptr if none.
    TMenuItem* FindShortCut(TShortCut Value);
    TMenu* GetParentMenu() const;

    // Fires OnClick: the item was chosen, or its sub-menu is opening.
    virtual void Click();
    TNotifyEvent OnClick;

    // For the layer: unique for the life of the process, never reused.
    std::uint64_t Id() const { return FId; }
    static TMenuItem* FindById(std::uint64_t Id);

private:
    friend class TMenu;
    void Changed();

    AnsiString FCaption;
    TShortCut FShortCut = 0;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on a menu's root item
    std::vector<TMenuItem*> FItems;
    std::uint64_t FId;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    // The root: its sub-items are the menu's titles (main menu) or lines (pop-up).
    TMenuItem* Items() const { return FItems; }
    // Runs the item with this shortcut, as a key the form routes to its menus; false when no
    // item has it or it (or a menu above it) is disabled, so the key goes on to the controls.
    bool IsShortCut(TShortCut Value);

    // For the layer: an item of this menu changed.
    virtual void MenuChanged() {}

private:
    TMenuItem* FItems;
};

// The menu bar of a form (TCustomForm::SetMenu): a bar SM_CYMENU + 1 = 20 pixels high above
// the client area.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;

    static constexpr int BarHeight = 20;

    // For the layer: the bar as a child of Window, made on first call; the titles follow the
    // items at the next turn of the message loop.
    QWidget* Bar(QWidget* Window);
    // Opens the title whose accelerator is Key (Alt+letter); false when none has it.
    bool OpenByAccelerator(char Key);
    // Opens the first title (F10).
    bool OpenFirst();
    void MenuChanged() override;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

enum TPopupAlignment : std::uint8_t { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Opens at a screen point and returns once the menu has closed; the chosen item's OnClick
    // runs at the next turn of the message loop, as Windows posts its WM_COMMAND.
    virtual void Popup(int X, int Y);

    bool AutoPopup = true;
    TPopupAlignment Alignment = paLeft;
    // The control whose right click opened the menu.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);
    TPoint PopupPoint() const { return FPopupPoint; }

    TNotifyEvent OnPopup;

protected:
    virtual void DoPopup();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FPopupComponent = nullptr;
    TPoint FPopupPoint{-1, -1};
};

ZENT_DECLARE_EXCEPTION(EMenuError, Exception);

// A drop-down or pop-up menu is on the screen (the menu loop runs).
bool IsMenuOpen();

// The lines of the innermost menu on the screen, as shown: caption with its "&", shortcut text,
// check mark, enabled; separators have the caption "-".
struct TShownMenuItem {
    AnsiString Caption;
    AnsiString ShortCutText;
    bool Checked = false;
    bool Enabled = true;
};
std::vector<TShownMenuItem> ShownMenu();
// Where the innermost menu on the screen has its top-left corner, in Control's client
// coordinates; (-1, -1) when none is open.
TPoint ShownMenuOrigin(TControl& Control);
