// TComboBox: the class library's combo box (a QComboBox): an edit with a drop-down list, a
// drop-down list alone, or owner-drawn lists of fixed or variable item height.
#pragma once

#include "platform/gui/OwnerDraw.h"
#include "platform/gui/Set.h"
#include "platform/gui/WinControl.h"

#include <cstdint>
#include <memory>

class TCanvas;
class TStrings;

enum TComboBoxStyle : std::uint8_t {
    csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable,
};

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    // The items; changes reach the window's list at once (and wait for it while it has none).
    TStrings& Items();
    const TStrings& Items() const;
    void SetItems(const TStrings& Value);

    // -1 when no item is selected. Setting it from code fires no event, as CB_SETCURSEL.
    int ItemIndex() const;
    void SetItemIndex(int Value);

    // The edit's text; for a drop-down list, the selected item's (setting it selects the item
    // of that text, or none).
    AnsiString Text() const override;
    void SetText(const AnsiString& Value) override;

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool DroppedDown() const;
    void SetDroppedDown(bool Value);

    // The canvas OnDrawItem draws on, with the item's rectangle in the list's coordinates.
    TCanvas& Canvas();

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    struct Impl;

protected:
    QWidget* CreateWidget() override;
    void WidgetCreated() override;
    std::uint32_t DialogCode() const override;
    // The text limit of the window alone (CB_LIMITTEXT), MaxLength left as it is; 0 or less:
    // no limit.
    void LimitText(int Limit);
    virtual void Change();
    virtual void DropDown();
    // Without OnDrawItem: the background, and the item's text 2 pixels from the left.
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);

private:
    friend struct Impl;
    void ApplyStyle();
    void ConnectEdit(QWidget* Window);
    std::unique_ptr<Impl> FComboImpl;
    TComboBoxStyle FStyle = csDropDown;
    int FDropDownCount = 8;
    int FItemHeight = 16;
    int FMaxLength = 0;
    bool FSorted = false;
};
