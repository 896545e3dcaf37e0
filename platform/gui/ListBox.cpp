// TListBox: lines, selection, scrolling and painting of our own list, with the class library's
// owner-draw protocol and event order.
#include "platform/gui/ListBox.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>

// The lines of one list box: each change tells the list box, which keeps the selection,
// heights and scroll bar in step.
struct TListBox::Lines : TStrings {
    // Keeps a reference to the list box. The list box owns this object through FLines, so the
    // reference outlives every call.
    explicit Lines(TListBox& AOwner) : Owner(AOwner) {}

    // Texts and Objects are parallel vectors of the same length; Count reads Texts.
    int Count() const override { return static_cast<int>(Texts.size()); }
    AnsiString Get(int Index) const override {
        Check(Index);
        return Texts[static_cast<std::size_t>(Index)];
    }
    void Put(int Index, std::string_view S) override {
        Check(Index);
        Texts[static_cast<std::size_t>(Index)] = AnsiString(S);
        // A changed text keeps the line's height and selection; only a repaint is asked for.
        Owner.Invalidate();
    }
    TObject* GetObject(int Index) const override {
        Check(Index);
        return Objects[static_cast<std::size_t>(Index)];
    }
    void PutObject(int Index, TObject* AObject) override {
        Check(Index);
        Objects[static_cast<std::size_t>(Index)] = AObject;
    }
    void Insert(int Index, std::string_view S) override {
        // Count itself is a valid index here (an append), unlike Check's range.
        if (Index < 0 || Index > Count())
            IndexError(Index);
        Texts.insert(Texts.begin() + Index, AnsiString(S));
        Objects.insert(Objects.begin() + Index, nullptr);
        // Called after both vectors grow, so the list box sees the new Count when it shifts its
        // state and measures the line.
        Owner.LinesInserted(Index);
    }
    // A sorted list box puts an added line in its place (LB_ADDSTRING); Insert puts it
    // where it is told, as LB_INSERTSTRING does.
    int AddObject(std::string_view S, TObject* AObject) override {
        int Index = Count();
        if (Owner.Sorted()) {
            // upper_bound puts a new line after the lines equal to it, ignoring case. Adding "b"
            // to {"a","B","c"} inserts it at 2, after "B".
            const auto At = std::upper_bound(Texts.begin(), Texts.end(), S, [](std::string_view A, const AnsiString& B) {
                return AnsiCompareText(A, B) < 0;
            });
            Index = static_cast<int>(At - Texts.begin());
        }
        // Insert tells the list box before the object is stored, so an OnMeasureItem fired for the
        // new line sees a null object.
        Insert(Index, S);
        PutObject(Index, AObject);
        return Index;
    }
    void Delete(int Index) override {
        Check(Index);
        Texts.erase(Texts.begin() + Index);
        Objects.erase(Objects.begin() + Index);
        // Called after the removal; the list box then drops that line's own state.
        Owner.LinesDeleted(Index);
    }
    void Clear() override {
        Texts.clear();
        Objects.clear();
        Owner.LinesReset();
    }
    void Check(int Index) const {
        if (Index < 0 || Index >= Count())
            IndexError(Index);
    }
    // Sorts a permutation of indexes, so each text and its object move together. stable_sort keeps
    // lines that differ only in case in their present order.
    void SortAll() {
        std::vector<std::size_t> Order(Texts.size());
        for (std::size_t I = 0; I < Order.size(); ++I)
            Order[I] = I;
        std::stable_sort(Order.begin(), Order.end(), [this](std::size_t A, std::size_t B) {
            return AnsiCompareText(Texts[A], Texts[B]) < 0;
        });
        std::vector<AnsiString> NewTexts;
        std::vector<TObject*> NewObjects;
        for (std::size_t I : Order) {
            NewTexts.push_back(Texts[I]);
            NewObjects.push_back(Objects[I]);
        }
        Texts = std::move(NewTexts);
        Objects = std::move(NewObjects);
        // A full reset, including the selection, because lines may have moved.
        Owner.LinesReset();
    }

    TListBox& Owner;
    std::vector<AnsiString> Texts;
    std::vector<TObject*> Objects;
};

// Lines only stores the reference, so it does not touch the list box before the list box is fully
// built.
TListBox::TListBox(TComponent* AOwner) : TCustomControl(AOwner), FLines(std::make_unique<Lines>(*this)) {
    // No csClickEvents: OnClick comes from a selection the user makes, not from a press.
    ControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() {
    return *FLines;
}

const TStrings& TListBox::Items() const {
    return *FLines;
}

void TListBox::SetItems(const TStrings& Value) {
    FLines->Assign(Value);
}

void TListBox::Clear() {
    FLines->Clear();
}

// Runs after the line is already in FLines. FSelected and FHeights gain an entry at the same
// index, so they stay as long as the lines.
void TListBox::LinesInserted(int Index) {
    FSelected.insert(FSelected.begin() + Index, false);
    int Height = FItemHeight;
    // Other styles store FItemHeight here, and HeightOf reads the stored value only for
    // lbOwnerDrawVariable.
    if (FStyle == lbOwnerDrawVariable)
        MeasureItem(Index, Height);
    FHeights.insert(FHeights.begin() + Index, Height);
    // The current line moves down with the lines below it: inserting at 2 with FItemIndex 2 makes
    // it 3. The value -1 never changes, because Index is at least 0.
    if (FItemIndex >= Index)
        ++FItemIndex;
    if (FAnchor >= Index)
        ++FAnchor;
    UpdateScrollBar();
    Invalidate();
}

void TListBox::LinesDeleted(int Index) {
    FSelected.erase(FSelected.begin() + Index);
    FHeights.erase(FHeights.begin() + Index);
    // The selected line going leaves nothing selected, as LB_DELETESTRING does.
    if (FItemIndex == Index)
        FItemIndex = -1;
    else if (FItemIndex > Index)
        --FItemIndex;
    if (FAnchor >= Index)
        --FAnchor;
    // Re-clamps the top line against the shorter list before the scroll range is recomputed.
    SetTopIndex(FTopIndex);
    UpdateScrollBar();
    Invalidate();
}

void TListBox::LinesReset() {
    const std::size_t N = static_cast<std::size_t>(FLines->Count());
    FSelected.assign(N, false);
    FHeights.assign(N, FItemHeight);
    // Heights of the variable style are asked again for every line through OnMeasureItem.
    if (FStyle == lbOwnerDrawVariable)
        for (std::size_t I = 0; I < N; ++I)
            MeasureItem(static_cast<int>(I), FHeights[I]);
    FItemIndex = -1;
    FAnchor = -1;
    FTopIndex = 0;
    UpdateScrollBar();
    Invalidate();
}

void TListBox::SetItemIndex(int Value) {
    // Any value out of range, such as 5 in a three-line list, becomes -1: no selection.
    if (Value < -1 || Value >= FLines->Count())
        Value = -1;
    // With MultiSelect only the current line moves; the selected set is left as it is.
    if (FMultiSelect) {
        FItemIndex = Value;
    } else {
        std::fill(FSelected.begin(), FSelected.end(), false);
        if (Value >= 0)
            FSelected[static_cast<std::size_t>(Value)] = true;
        FItemIndex = Value;
    }
    if (Value >= 0)
        MakeVisible(Value);
    Invalidate();
}

void TListBox::SetMultiSelect(bool Value) {
    if (Value == FMultiSelect)
        return;
    FMultiSelect = Value;
    // The window is made again with the new style: the selection goes.
    std::fill(FSelected.begin(), FSelected.end(), false);
    FItemIndex = -1;
    FAnchor = -1;
    Invalidate();
}

bool TListBox::Selected(int Index) const {
    if (Index < 0 || Index >= FLines->Count())
        return false;
    return FSelected[static_cast<std::size_t>(Index)];
}

void TListBox::SetSelected(int Index, bool Value) {
    // An index out of range raises the lines' index error, unlike Selected, which returns false.
    FLines->Check(Index);
    if (!FMultiSelect) {
        // LB_SETCURSEL: one line or none.
        if (Value)
            SetItemIndex(Index);
        else if (FItemIndex == Index)
            SetItemIndex(-1);
        return;
    }
    // Leaves FItemIndex and the anchor alone and fires no event.
    FSelected[static_cast<std::size_t>(Index)] = Value;
    Invalidate();
}

int TListBox::SelCount() const {
    if (!FMultiSelect)
        return -1; // LB_GETSELCOUNT fails on a single-selection list
    return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TListBox::SetStyle(TListBoxStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    LinesReset();
}

int TListBox::ItemHeight() const {
    if (FStyle != lbStandard)
        return FItemHeight;
    // Measured lazily on a scratch canvas, using a capital and a descender. FontChanged sets the
    // cache back to -1 to force a new measurement.
    if (FFontHeight < 0) {
        TCanvas Measure;
        Measure.Font().Assign(Font());
        FFontHeight = Measure.TextHeight("Wg");
    }
    return FFontHeight;
}

void TListBox::SetItemHeight(int Value) {
    // Zero and negative values are ignored. Variable-style lines keep their measured heights; only
    // the fixed style refills them.
    if (Value <= 0 || Value == FItemHeight)
        return;
    FItemHeight = Value;
    if (FStyle == lbOwnerDrawFixed)
        std::fill(FHeights.begin(), FHeights.end(), Value);
    UpdateScrollBar();
    Invalidate();
}

void TListBox::SetSorted(bool Value) {
    if (Value == FSorted)
        return;
    FSorted = Value;
    // Turning Sorted off keeps the current order. Turning it on sorts once, and later adds go into
    // place through AddObject.
    if (Value)
        FLines->SortAll();
}

void TListBox::SetBorderStyle(TFormBorderStyle Value) {
    // Every style other than bsNone counts as a border. Inset then becomes 2, which changes the
    // room and so the scroll range.
    const bool Single = Value != bsNone;
    if (Single == FBorder)
        return;
    FBorder = Single;
    UpdateScrollBar();
    Invalidate();
}

int TListBox::HeightOf(int Index) const {
    switch (FStyle) {
    case lbOwnerDrawVariable: return FHeights[static_cast<std::size_t>(Index)];
    case lbOwnerDrawFixed: return FItemHeight;
    default: return ItemHeight();
    }
}

TRect TListBox::ItemRect(int Index) const {
    const int Left = Inset();
    const int Right = ClientWidth() - Inset();
    int Y = Inset();
    if (Index >= FTopIndex) {
        for (int I = FTopIndex; I < Index; ++I)
            Y += HeightOf(I);
    } else {
        for (int I = Index; I < FTopIndex; ++I)
            Y -= HeightOf(I);
    }
    // An index outside the list gets a zero-height rectangle where it would start.
    const int H = Index >= 0 && Index < FLines->Count() ? HeightOf(Index) : 0;
    return Rect(Left, Y, Right, Y + H);
}

// Only lines from the top line down are searched. A point above the inset gives the top line, or
// -1 when Existing.
int TListBox::ItemAtPos(TPoint Pos, bool Existing) const {
    const int Count = FLines->Count();
    int Y = Inset();
    if (Pos.Y < Y)
        return Existing ? -1 : FTopIndex;
    for (int I = FTopIndex; I < Count; ++I) {
        const int H = HeightOf(I);
        if (Pos.Y < Y + H)
            return I;
        Y += H;
    }
    return Existing ? -1 : Count;
}

// The number of lines that fit whole from Top on (at least one).
int TListBox::VisibleFrom(int Top) const {
    // The room leaves out the inset on both sides. With a client height of 100, a border and
    // 16-pixel lines, Room is 96 and six lines fit.
    const int Room = ClientHeight() - 2 * Inset();
    int Used = 0, N = 0;
    for (int I = Top; I < FLines->Count(); ++I) {
        Used += HeightOf(I);
        if (Used > Room)
            break;
        ++N;
    }
    // Never 0, so paging and MakeVisible move at least one line even when one line is taller than
    // the room.
    return std::max(N, 1);
}

// The top line of the last page: the last page ends with the last line, as a list box
// scrolls. Walked from the end, so it costs one page however long the list.
int TListBox::LastTop() const {
    const int Count = FLines->Count();
    const int Room = ClientHeight() - 2 * Inset();
    int Top = Count;
    int Used = 0;
    while (Top > 0 && Used + HeightOf(Top - 1) <= Room) {
        Used += HeightOf(Top - 1);
        --Top;
    }
    // Top still equal to Count means even the last line does not fit whole. That line then becomes
    // the top, and an empty list gives 0.
    return Top == Count ? std::max(Count - 1, 0) : Top;
}

void TListBox::SetTopIndex(int Value) {
    // Clamped to 0..LastTop, so scrolling past the end stops on the last full page.
    Value = std::clamp(Value, 0, LastTop());
    if (Value == FTopIndex)
        return;
    FTopIndex = Value;
    SetScrollPos(SB_VERT, FTopIndex);
    Invalidate();
}

void TListBox::UpdateScrollBar() {
    const int Last = LastTop();
    SetScrollRange(SB_VERT, 0, Last);
    if (FTopIndex > Last) {
        // Set directly to the new last page; the scroll position is set below either way.
        FTopIndex = Last;
        Invalidate();
    }
    SetScrollPos(SB_VERT, FTopIndex);
}

void TListBox::MakeVisible(int Index) {
    if (Index < FTopIndex) {
        SetTopIndex(Index);
        return;
    }
    int Top = FTopIndex;
    // Moves the top down one line at a time until Index is among the lines that fit whole, so the
    // line ends up at the bottom edge rather than a page further on.
    while (Top < Index && Index >= Top + VisibleFrom(Top))
        ++Top;
    SetTopIndex(Top);
}

void TListBox::BoundsChanged(bool Resized) {
    TCustomControl::BoundsChanged(Resized);
    if (Resized)
        UpdateScrollBar();
}

void TListBox::FontChanged() {
    TCustomControl::FontChanged();
    // Drops the cached standard-style height, so the next ItemHeight measures again.
    FFontHeight = -1;
    UpdateScrollBar();
    Invalidate();
}

void TListBox::MeasureItem(int Index, int& Height) {
    // Asked only when CanFire allows; otherwise the height passed in is kept.
    if (OnMeasureItem && CanFire())
        OnMeasureItem(this, Index, Height);
}

void TListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    // The event is used only by the owner-draw styles. A standard list draws its own text even
    // when OnDrawItem is set.
    if (OnDrawItem && FStyle != lbStandard && CanFire()) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas& C = Canvas();
    // Uses the brush and font that Paint prepared, so a selected line gets the highlight colours.
    C.FillRect(Rect);
    C.TextOut(Rect.Left + 2, Rect.Top, FLines->Get(Index));
}

void TListBox::Paint() {
    TCanvas& C = Canvas();
    const TRect All = Rect(0, 0, ClientWidth(), ClientHeight());
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Color());
    C.FillRect(All);
    const int Bottom = ClientHeight() - Inset();
    for (int I = FTopIndex; I < FLines->Count(); ++I) {
        const TRect R = ItemRect(I);
        // The first line that starts at or below the inner bottom ends the walk, so a partly
        // visible last line is still drawn, clipped.
        if (R.Top >= Bottom)
            break;
        TOwnerDrawState State;
        if (FSelected[static_cast<std::size_t>(I)])
            State.Include(odSelected);
        if (!Enabled())
            State.Include(odDisabled);
        if (I == FItemIndex && Focused())
            State.Include(odFocused);
        // As the class library's CN_DRAWITEM: the control's font and brush, the highlight
        // colours on a selected line, the focus rectangle after the line is drawn.
        C.Font().Assign(Font());
        C.Brush().SetStyle(bsSolid);
        C.Brush().SetColor(Color());
        if (State.Contains(odSelected)) {
            C.Brush().SetColor(clHighlight);
            C.Font().SetColor(clHighlightText);
        }
        // The clip keeps owner drawing inside the border. It is cleared again so the focus
        // rectangle and the frame are not cut.
        C.IntersectClipRect(Rect(All.Left + Inset(), All.Top + Inset(), All.Right - Inset(), Bottom));
        DrawItem(I, R, State);
        C.ClearClipRegion();
        // Drawn after the line, so owner drawing cannot cover it.
        if (State.Contains(odFocused))
            C.DrawFocusRect(R);
    }
    // As the system's list: a focused list with no current line shows the caret on its first
    // line, or where that line would be in an empty list.
    if (Focused() && (FItemIndex < 0 || FItemIndex >= FLines->Count()) && FTopIndex == 0) {
        const TRect First = FLines->Count() > 0 ? ItemRect(0)
                                                : Rect(Inset(), Inset(), ClientWidth() - Inset(), Inset() + ItemHeight());
        C.DrawFocusRect(First);
    }
    if (FBorder) {
        TRect Edge = All;
        // Two 1-pixel frames, outer then inner, make the 2-pixel sunken edge that Inset reserves.
        Frame3D(C, Edge, clBtnShadow, clBtnHighlight, 1);
        Frame3D(C, Edge, cl3DDkShadow, cl3DLight, 1);
    }
}

void TListBox::UserSelect(int Index, TShiftState Shift) {
    // Single selection: the line becomes current and the anchor, and OnClick fires even if the
    // line was already selected.
    if (!FMultiSelect) {
        SetItemIndex(Index);
        FAnchor = Index;
        Click();
        return;
    }
    if (ExtendedSelect && Shift.Contains(ssShift) && FAnchor >= 0) {
        if (!Shift.Contains(ssCtrl))
            std::fill(FSelected.begin(), FSelected.end(), false);
        for (int I = std::min(FAnchor, Index); I <= std::max(FAnchor, Index); ++I)
            FSelected[static_cast<std::size_t>(I)] = true;
    } else if (!ExtendedSelect || Shift.Contains(ssCtrl)) {
        // A plain multiple-selection list toggles the line clicked.
        FSelected[static_cast<std::size_t>(Index)] = !FSelected[static_cast<std::size_t>(Index)];
        FAnchor = Index;
    } else {
        // A plain click in extended mode: this line alone, which becomes the new anchor.
        std::fill(FSelected.begin(), FSelected.end(), false);
        FSelected[static_cast<std::size_t>(Index)] = true;
        FAnchor = Index;
    }
    FItemIndex = Index;
    MakeVisible(Index);
    Invalidate();
    Click();
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        // Focus comes first, so the line is drawn with its focus rectangle once it is selected.
        if (CanFocus() && !Focused())
            SetFocus();
        // A point below the last line selects nothing.
        const int Index = ItemAtPos(Point(X, Y), true);
        if (Index >= 0) {
            // The list box's own handling comes first: the selection and its OnClick (or the
            // double click's OnDblClick), then the class library's OnMouseDown.
            if (Shift.Contains(ssDouble))
                DblClick();
            else
                UserSelect(Index, Shift);
        }
    }
    // The base handler runs last, so OnMouseDown follows OnClick or OnDblClick.
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TListBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    // The base handler runs first, so an OnKeyDown handler that sets Key to 0 stops the
    // navigation.
    TCustomControl::KeyDown(Key, Shift);
    const int Count = FLines->Count();
    if (Key == 0 || Count == 0)
        return;
    // A page is one less than the lines that fit, and at least 1: with 6 lines fitting, a page is
    // 5.
    const int Page = std::max(VisibleFrom(FTopIndex) - 1, 1);
    const int From = FItemIndex;
    int To = From;
    switch (Key) {
    case VK_UP: To = From - 1; break;
    case VK_DOWN: To = From + 1; break;
    case VK_HOME: To = 0; break;
    case VK_END: To = Count - 1; break;
    case VK_PRIOR: To = From - Page; break;
    case VK_NEXT: To = From + Page; break;
    default: return;
    }
    // With no current line (-1), Down gives 0, and Up gives -2, which is clamped to 0.
    To = std::clamp(To, 0, Count - 1);
    // Staying on the same line still selects it if it is not selected. Ctrl is dropped, so keys
    // never toggle a line.
    if (To != From || !Selected(To))
        UserSelect(To, Shift.Contains(ssShift) ? TShiftState{ssShift} : TShiftState{});
}

bool TListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // Each 120-unit notch scrolls three lines: a delta of 240 moves the top up six. A delta under
    // 120 gives 0 under integer division.
    SetTopIndex(FTopIndex - WheelDelta / 120 * 3);
    return true;
}

void TListBox::WndProc(TMessage& Message) {
    if (Message.Msg == WM_VSCROLL) {
        // The low word is the scroll code and the high word the thumb position.
        const int Code = static_cast<int>(Message.WParam & 0xFFFF);
        const int Pos = static_cast<int>((Message.WParam >> 16) & 0xFFFF);
        const int Page = std::max(VisibleFrom(FTopIndex) - 1, 1);
        switch (Code) {
        case SB_LINEUP: SetTopIndex(FTopIndex - 1); break;
        case SB_LINEDOWN: SetTopIndex(FTopIndex + 1); break;
        case SB_PAGEUP: SetTopIndex(FTopIndex - Page); break;
        case SB_PAGEDOWN: SetTopIndex(FTopIndex + Page); break;
        case SB_TOP: SetTopIndex(0); break;
        // Count as the target is clamped by SetTopIndex to the top of the last page.
        case SB_BOTTOM: SetTopIndex(FLines->Count()); break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: SetTopIndex(Pos); break;
        default: break;
        }
        // Handled entirely here; the base class never sees WM_VSCROLL.
        return;
    }
    if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS)
        Invalidate(); // the focus rectangle
    TCustomControl::WndProc(Message);
}
