// TComboBox over a QComboBox. The items live in our list (Windows-1252, with their objects)
// and are mirrored into the window's list, so they survive the window's absence. Owner-drawn
// styles paint through a delegate that hands each item to DrawItem on a bitmap canvas.
#include "platform/gui/ComboBox.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Bitmap_p.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <utility>
#include <vector>

using namespace GuiPrivate;

namespace {

// Owner-drawn styles hand item painting to DrawItem, both in the delegate and on the box's face.
bool OwnerDrawn(TComboBoxStyle Style) {
    return Style == csOwnerDrawFixed || Style == csOwnerDrawVariable;
}

// Only csDropDown and csSimple have an edit line; the other styles show a fixed list.
bool Editable(TComboBoxStyle Style) {
    return Style == csDropDown || Style == csSimple;
}

TRect FromQRect(const QRect& R) {
    // A QRect's right and bottom are inclusive while a TRect's are exclusive, so QRect(0, 0, 10,
    // 5), whose right is 9 and bottom is 4, becomes Rect(0, 0, 10, 5).
    return Rect(R.left(), R.top(), R.right() + 1, R.bottom() + 1);
}

} // namespace

// The combo box's item list: kept here, written through to the window's list.
class TComboBoxStrings : public TStrings {
public:
    explicit TComboBoxStrings(TComboBox& Owner) : FOwner(Owner) {}

    int Count() const override { return static_cast<int>(FItems.size()); }
    AnsiString Get(int Index) const override { return At(Index).first; }
    TObject* GetObject(int Index) const override { return At(Index).second; }
    // Objects are kept only here; the window's list holds texts alone.
    void PutObject(int Index, TObject* AObject) override { At(Index).second = AObject; }
    void Put(int Index, std::string_view S) override {
        At(Index).first = AnsiString(S);
        // The text changes at the same index in both lists, so the two stay aligned.
        if (QComboBox* Box = Window())
            Box->setItemText(Index, ToQString(AnsiString(S)));
    }
    void Insert(int Index, std::string_view S) override { InsertAt(Index, S, nullptr); }
    // Sorted boxes place a new item by the collation, after its equals (CB_ADDSTRING).
    int Add(std::string_view S) override { return AddObject(S, nullptr); }
    int AddObject(std::string_view S, TObject* AObject) override {
        int Index = Count();
        // The scan walks past every item that compares less than or equal. For example, with "a",
        // "b", "b", "c", adding "b" returns index 3, after both existing "b" items.
        if (FOwner.Sorted()) {
            Index = 0;
            while (Index < Count() && AnsiCompareText(FItems[static_cast<std::size_t>(Index)].first, S) <= 0)
                ++Index;
        }
        InsertAt(Index, S, AObject);
        return Index;
    }
    void Delete(int Index) override {
        (void)At(Index);
        FItems.erase(FItems.begin() + Index);
        if (QComboBox* Box = Window()) {
            const QSignalBlocker Quiet(Box);
            Box->removeItem(Index);
        }
    }
    void Clear() override {
        FItems.clear();
        if (QComboBox* Box = Window()) {
            const QSignalBlocker Quiet(Box);
            // The edit's text is saved first because clearing a QComboBox also empties its edit.
            const QString Kept = Box->isEditable() ? Box->currentText() : QString();
            Box->clear();
            if (Box->isEditable())
                Box->setEditText(Kept); // CB_RESETCONTENT leaves the edit's text
        }
    }

    void Sort() {
        // stable_sort keeps equal items in their current order, and each object moves together
        // with its text.
        std::stable_sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
            return AnsiCompareText(A.first, B.first) < 0;
        });
        // Refilling the window's list leaves it with no selection.
        Fill();
    }

    // Puts every item into a new window's list.
    void Fill() {
        QComboBox* Box = Window();
        if (!Box)
            return;
        const QSignalBlocker Quiet(Box);
        // The current text is kept only to restore an editable box's edit after the refill.
        const QString Kept = Box->currentText();
        Box->clear();
        for (const auto& [Text, Object] : FItems)
            Box->addItem(ToQString(Text));
        // addItem into an empty Qt list selects the first item, so the selection is reset to none
        // here.
        Box->setCurrentIndex(-1);
        if (Box->isEditable())
            Box->setEditText(Kept);
    }

private:
    using TItem = std::pair<AnsiString, TObject*>;
    const TItem& At(int Index) const {
        if (Index < 0 || Index >= Count())
            IndexError(Index);
        return FItems[static_cast<std::size_t>(Index)];
    }
    // The non-const At reuses the const version's range check.
    TItem& At(int Index) { return const_cast<TItem&>(std::as_const(*this).At(Index)); }
    void InsertAt(int Index, std::string_view S, TObject* AObject) {
        // Index may equal Count, which appends the item at the end.
        if (Index < 0 || Index > Count())
            IndexError(Index);
        FItems.insert(FItems.begin() + Index, {AnsiString(S), AObject});
        if (QComboBox* Box = Window()) {
            const QSignalBlocker Quiet(Box);
            const QString Kept = Box->isEditable() ? Box->currentText() : QString();
            const int Selected = Box->currentIndex();
            Box->insertItem(Index, ToQString(AnsiString(S)));
            // Qt selects the first item put into an empty list; Windows selects nothing.
            Box->setCurrentIndex(Selected >= Index && Selected >= 0 ? Selected + 1 : Selected);
            if (Box->isEditable())
                Box->setEditText(Kept);
        }
    }
    QComboBox* Window() const {
        // With no widget only FItems changes; Fill copies everything to the window once it exists.
        return FOwner.HandleAllocated() ? static_cast<QComboBox*>(FOwner.Widget()) : nullptr;
    }

    TComboBox& FOwner;
    std::vector<std::pair<AnsiString, TObject*>> FItems;
};

struct TComboBox::Impl {
    explicit Impl(TComboBox& Owner) : Items(Owner) {}
    TComboBoxStrings Items;
    AnsiString EditText;         // the edit's text while there is no window
    int Selected = -1;           // the selection while there is no window
    TBitmap ItemBitmap;          // the surface of the item being drawn

    // These static forwarders let the Qt classes in this file call the control's DropDown and
    // MeasureItem.
    static void DropDown(TComboBox& Box) { Box.DropDown(); }
    static void Measure(TComboBox& Box, int Index, int& Height) { Box.MeasureItem(Index, Height); }

    // Draws item Index into Painter's Target (in the painter's coordinates).
    static void PaintItem(TComboBox& Box, QPainter& Painter, const QRect& Target, int Index,
                          TOwnerDrawState State) {
        TBitmap& Surface = Box.FComboImpl->ItemBitmap;
        // The bitmap covers everything from the origin to the target's bottom right, at least 1 by
        // 1, so DrawItem can use painter coordinates directly; for example, a target from (0, 20)
        // to (99, 39) makes a 100 by 40 bitmap.
        Surface.SetSize(std::max(Target.right() + 1, 1), std::max(Target.bottom() + 1, 1));
        TCanvas& C = Surface.Canvas();
        C.Font().Assign(Box.Font());
        // The brush and font are set before DrawItem so the default drawing's FillRect and TextOut
        // use highlight colours for a selected item.
        C.Brush().SetColor(State.Contains(odSelected) ? clHighlight : Box.Color());
        if (State.Contains(odSelected))
            C.Font().SetColor(clHighlightText);
        Box.DrawItem(Index, FromQRect(Target), State);
        // Only the Target part of the bitmap is copied onto the painter.
        Painter.drawImage(Target.topLeft(), BitmapPrivate::Image(Surface), Target);
    }
};

namespace {

class ZentComboDelegate : public QStyledItemDelegate {
public:
    ZentComboDelegate(TComboBox& Box, QObject* Parent) : QStyledItemDelegate(Parent), FBox(Box) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        // Styles that are not owner-drawn get Qt's own item painting.
        if (!OwnerDrawn(FBox.Style())) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        TOwnerDrawState State;
        State.Set(odSelected, (Option.state & QStyle::State_Selected) != 0);
        State.Set(odFocused, (Option.state & QStyle::State_HasFocus) != 0);
        // odDisabled comes from the control's Enabled, not from the option's state.
        State.Set(odDisabled, !FBox.Enabled());
        Guard([&] { TComboBox::Impl::PaintItem(FBox, *Painter, Option.rect, Index.row(), State); });
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
        // Every row starts at ItemHeight; for csOwnerDrawVariable, MeasureItem may change that per
        // row.
        int Height = FBox.ItemHeight();
        if (FBox.Style() == csOwnerDrawVariable)
            Guard([&] { TComboBox::Impl::Measure(FBox, Index.row(), Height); });
        Size.setHeight(Height);
        return Size;
    }

private:
    TComboBox& FBox;
};

// The box: it tells its control before the list drops down, and owner-drawn styles show the
// selected item drawn by the control in the box's face.
class ZentComboBox : public QComboBox {
public:
    explicit ZentComboBox(TComboBox& Box) : FBox(Box) {}

    void showPopup() override {
        bool Go = true;
        // If the control has no window once OnDropDown returns, the list does not open.
        Guard([&] { TComboBox::Impl::DropDown(FBox); Go = FBox.HandleAllocated(); });
        if (Go)
            QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent* Event) override {
        if (!OwnerDrawn(FBox.Style())) {
            QComboBox::paintEvent(Event);
            return;
        }
        QStylePainter Painter(this);
        QStyleOptionComboBox Option;
        initStyleOption(&Option);
        // The current text is cleared so the style draws only the frame and the arrow, and the
        // control draws the item itself.
        Option.currentText.clear();
        Painter.drawComplexControl(QStyle::CC_ComboBox, Option);
        // With no selection the face stays empty.
        if (currentIndex() < 0)
            return;
        const QRect Face = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
        TOwnerDrawState State{};
        State.Include(odComboBoxEdit);
        // Selected and focused both follow focus, so the face is highlighted while the box has
        // focus.
        State.Set(odSelected, hasFocus());
        State.Set(odFocused, hasFocus());
        Guard([&] { TComboBox::Impl::PaintItem(FBox, Painter, Face, currentIndex(), State); });
    }

private:
    TComboBox& FBox;
};

} // namespace

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), FComboImpl(std::make_unique<Impl>(*this)) {
    SetTabStop(true);
    ControlStyle = {csSetCaption, csDoubleClicks};
    // The box keeps its own window colour instead of taking its parent's.
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 24);
}

TComboBox::~TComboBox() = default;

QWidget* TComboBox::CreateWidget() {
    auto* Box = new ZentComboBox(*this);
    Box->setFocusPolicy(Qt::StrongFocus);
    // The delegate is parented to the box, so it goes away together with the widget.
    Box->setItemDelegate(new ZentComboDelegate(*this, Box));
    // NoInsert stops Enter in the edit from adding typed text to the list; items change only
    // through Items.
    Box->setInsertPolicy(QComboBox::NoInsert);
    Box->setEditable(Editable(FStyle));
    ConnectEdit(Box);
    // A choice from the list (CBN_SELCHANGE): the text follows, then Click and Change.
    QObject::connect(Box, QOverload<int>::of(&QComboBox::activated), Box, [this](int) {
        Guard([this] {
            Click();
            Change();
        });
    });
    return Box;
}

void TComboBox::WidgetCreated() {
    auto* Box = static_cast<QComboBox*>(Widget());
    // The list is filled first so the stored selection can be restored; a stored index beyond
    // Count becomes -1.
    FComboImpl->Items.Fill();
    {
        const QSignalBlocker Quiet(Box);
        Box->setCurrentIndex(FComboImpl->Selected < FComboImpl->Items.Count() ? FComboImpl->Selected : -1);
        // The stored edit text is restored only when nothing is selected; otherwise the selected
        // item's text shows.
        if (Box->isEditable() && FComboImpl->Selected < 0)
            Box->setEditText(ToQString(FComboImpl->EditText));
    }
    ApplyStyle();
}

// What the style asks of the window; the edit, when there is one, reports typed text.
void TComboBox::ApplyStyle() {
    if (!HandleAllocated())
        return;
    auto* Box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker Quiet(Box);
    const bool WasEditable = Box->isEditable();
    // The current text is carried over into a line edit created by switching to an editable style.
    const QString Kept = Box->currentText();
    Box->setEditable(Editable(FStyle));
    Box->setMaxVisibleItems(std::max(FDropDownCount, 1));
    if (QLineEdit* Line = Box->lineEdit()) {
        if (!WasEditable) {
            Line->setText(Kept);
            // A newly created line edit needs its textEdited connection; one that already existed
            // is connected already.
            ConnectEdit(Box);
        }
        // A limit of 0 stands for 32767 characters.
        Line->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    }
    // The list measures its items again.
    if (QAbstractItemView* View = Box->view())
        View->doItemsLayout();
    Box->update();
}

// Text typed into the edit (CBN_EDITCHANGE); text set from code is not reported.
void TComboBox::ConnectEdit(QWidget* Window) {
    if (QLineEdit* Line = static_cast<QComboBox*>(Window)->lineEdit())
        QObject::connect(Line, &QLineEdit::textEdited, Line, [this](const QString&) { Guard([this] { Change(); }); });
}

std::uint32_t TComboBox::DialogCode() const {
    // Editable styles also ask for characters and selection handling; the fixed list wants arrow
    // keys only.
    return Editable(FStyle) ? DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL : DLGC_WANTARROWS;
}

TStrings& TComboBox::Items() {
    return FComboImpl->Items;
}

const TStrings& TComboBox::Items() const {
    return FComboImpl->Items;
}

void TComboBox::SetItems(const TStrings& Value) {
    FComboImpl->Items.Assign(Value);
}

int TComboBox::ItemIndex() const {
    if (!HandleAllocated())
        return FComboImpl->Selected < FComboImpl->Items.Count() ? FComboImpl->Selected : -1;
    return static_cast<const QComboBox*>(Widget())->currentIndex();
}

void TComboBox::SetItemIndex(int Value) {
    // An out-of-range index is treated as no selection instead of an error; for example, 5 with
    // three items becomes -1.
    if (Value < -1 || Value >= FComboImpl->Items.Count())
        Value = -1;
    if (!HandleAllocated()) {
        FComboImpl->Selected = Value;
        // Without a window, choosing an item also sets the stored edit text, so Text reports it
        // afterwards.
        if (Value >= 0)
            FComboImpl->EditText = FComboImpl->Items.Get(Value);
        return;
    }
    auto* Box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker Quiet(Box);
    Box->setCurrentIndex(Value);
    if (Value < 0 && Box->isEditable())
        Box->setEditText(QString());
    Box->update();
}

AnsiString TComboBox::Text() const {
    if (!HandleAllocated()) {
        if (!Editable(FStyle))
            return ItemIndex() >= 0 ? FComboImpl->Items.Get(ItemIndex()) : AnsiString();
        return FComboImpl->EditText;
    }
    auto* Box = static_cast<const QComboBox*>(Widget());
    if (!Box->isEditable())
        return Box->currentIndex() >= 0 ? FComboImpl->Items.Get(Box->currentIndex()) : AnsiString();
    return FromQString(Box->currentText());
}

void TComboBox::SetText(const AnsiString& Value) {
    if (!Editable(FStyle)) {
        // Text selects the first item that IndexOf matches; with no match, SetItemIndex clears the
        // selection.
        SetItemIndex(FComboImpl->Items.IndexOf(Value));
        return;
    }
    // Text longer than MaxLength is cut; for example, "abcdef" with MaxLength 3 becomes "abc".
    const AnsiString Wanted = FMaxLength > 0 && static_cast<int>(Value.size()) > FMaxLength
                                  ? Value.substr(0, static_cast<std::size_t>(FMaxLength)) : Value;
    if (!HandleAllocated()) {
        FComboImpl->EditText = Wanted;
        // Text set from code drops the stored selection, just as it does on the window below.
        FComboImpl->Selected = -1;
        return;
    }
    auto* Box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker Quiet(Box);
    // WM_SETTEXT changes the edit alone: the list keeps no selection.
    Box->setCurrentIndex(-1);
    Box->setEditText(ToQString(Wanted));
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    // Without a window ApplyStyle returns at once, and WidgetCreated applies the style later.
    ApplyStyle();
}

void TComboBox::SetDropDownCount(int Value) {
    FDropDownCount = Value;
    ApplyStyle();
}

void TComboBox::SetItemHeight(int Value) {
    // Zero or negative heights are ignored and the old height stays.
    if (Value <= 0)
        return;
    FItemHeight = Value;
    ApplyStyle();
}

void TComboBox::SetMaxLength(int Value) {
    // A negative value becomes 0, meaning no limit.
    FMaxLength = std::max(Value, 0);
    LimitText(FMaxLength);
}

void TComboBox::LimitText(int Limit) {
    if (!HandleAllocated())
        return;
    if (QLineEdit* Line = static_cast<QComboBox*>(Widget())->lineEdit())
        Line->setMaxLength(Limit > 0 ? Limit : 32767);
}

void TComboBox::SetSorted(bool Value) {
    if (Value == FSorted)
        return;
    FSorted = Value;
    // Turning Sorted off leaves the items in their present order; only later additions are then
    // appended.
    if (FSorted)
        FComboImpl->Items.Sort();
}

bool TComboBox::DroppedDown() const {
    if (!HandleAllocated())
        return false;
    auto* Box = static_cast<const QComboBox*>(Widget());
    return Box->view() && Box->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool Value) {
    auto* Box = static_cast<QComboBox*>(Widget());
    if (Value)
        Box->showPopup();
    else
        Box->hidePopup();
}

TCanvas& TComboBox::Canvas() {
    // This is the item bitmap's canvas, which PaintItem sizes and prepares just before each
    // DrawItem call.
    return FComboImpl->ItemBitmap.Canvas();
}

void TComboBox::Change() {
    if (OnChange && CanFire())
        OnChange(this);
}

void TComboBox::DropDown() {
    if (OnDropDown && CanFire())
        OnDropDown(this);
}

void TComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem && CanFire()) {
        // An OnDrawItem handler replaces the default drawing completely.
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas& C = Canvas();
    // The default drawing fills the item with the brush PaintItem chose, then writes its text 2
    // pixels in from the left edge.
    C.FillRect(Rect);
    if (Index >= 0 && Index < FComboImpl->Items.Count())
        C.TextOut(Rect.Left + 2, Rect.Top, FComboImpl->Items.Get(Index));
}

void TComboBox::MeasureItem(int Index, int& Height) {
    // Without a handler, Height keeps the ItemHeight the delegate passed in.
    if (OnMeasureItem && CanFire())
        OnMeasureItem(this, Index, Height);
}
