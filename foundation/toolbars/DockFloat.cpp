// TDockFloat: the row arrangement of its toolbars, its size across its edge, the border lines
// and the tiled background.
#include "foundation/toolbars/DockFloat.h"

#include "foundation/toolbars/ToolbarFloat.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace {

// A docked toolbar's two margins across its line (2 + 2).
constexpr int CrossMargins = 4;
constexpr int MinRowControl = 8;
// A drop this close to a row boundary opens a new row there.
constexpr int NewRowZone = 5;
// Passes of the arrangement when a pass changes what it depends on (a stretched toolbar).
constexpr int MaxArrangePasses = 4;

} // namespace

// Marks the dock as accepting child controls and starts it aligned to the top, matching the
// default dpTop. It then arranges once, so an empty dock takes its empty thickness at once: 9 at
// design time, otherwise 1 with FixAlign and 0 without.
TDockFloat::TDockFloat(TComponent* AOwner)
    : TCustomControl(AOwner), FBackground(std::make_unique<TBitmap>()) {
    ControlStyle.Include(csAcceptsControls);
    // Any edit made through Background() drops the transparency cache and repaints the dock and
    // every docked toolbar, so they keep showing one pattern.
    FBackground->OnChange = [this](TObject*) { BackgroundChanged(); };
    SetParentColor(false);
    SetColor(clBtnFace);
    SetAlign(alTop);
    PlaceDockedBars();
}

TDockFloat::~TDockFloat() {
    // Called before the list is dropped; while csDestroying is set, PlaceDockedBars returns at
    // once.
    Destroying();
    FDockList.clear();
}

// The check runs before the parent changes, so a refused parent leaves the dock where it was.
void TDockFloat::SetParent(TWinControl* AParent) {
    if (dynamic_cast<TToolbarFloat*>(AParent) || dynamic_cast<TDockFloat*>(AParent))
        throw EInvalidOperation("A TDockFloat control cannot be placed inside a TToolbarFloat or another TDockFloat"_a);
    TCustomControl::SetParent(AParent);
}

void TDockFloat::Loaded() {
    TCustomControl::Loaded();
    PlaceDockedBars();
}

void TDockFloat::SetPosition(TDockPosition Value) {
    if (Value == FPosition)
        return;
    if (ControlCount() > 0)
        throw EInvalidOperation("Cannot change Position of a TDockFloat if it already contains controls"_a);
    FPosition = Value;
    // Indexed by the enum value, so the order must follow dpTop, dpBottom, dpLeft, dpRight; for
    // example dpLeft (2) gives alLeft.
    static constexpr TAlign Aligns[] = {alTop, alBottom, alLeft, alRight};
    SetAlign(Aligns[Value]);
    PlaceDockedBars();
}

void TDockFloat::SetFixAlign(bool Value) {
    if (Value == FFixAlign)
        return;
    FFixAlign = Value;
    PlaceDockedBars();
}

void TDockFloat::SetLimitToOneRow(bool Value) {
    // There is no equality check here, so setting the same value still runs a full arrangement.
    FLimitToOneRow = Value;
    PlaceDockedBars();
}

void TDockFloat::SetBoundLines(TDockBoundLines Value) {
    if (Value == FBoundLines)
        return;
    FBoundLines = Value;
    // The frame changed: the client area moves and the toolbars with it.
    PlaceDockedBars();
    Invalidate();
}

void TDockFloat::SetBackground(const TBitmap& Value) {
    FBackground->Assign(Value);
    BackgroundChanged();
}

void TDockFloat::SetBackgroundTransparent(bool Value) {
    if (Value == FBackgroundTransparent)
        return;
    FBackgroundTransparent = Value;
    BackgroundChanged();
}

void TDockFloat::BackgroundChanged() {
    FTransparentCache.reset();
    InvalidateAll();
}

void TDockFloat::InvalidateAll() {
    Invalidate();
    for (TToolbarFloat* Bar : FDockList)
        Bar->Invalidate();
}

void TDockFloat::VisibleChanged() {
    // Hiding is undone before the exception is raised, so the dock stays visible. Loading and
    // destruction are let through.
    if (!Visible() && !ComponentState().Contains(csDestroying) && !ComponentState().Contains(csLoading)) {
        SetVisible(true);
        throw EInvalidOperation("Cannot hide a TDockFloat"_a);
    }
    TCustomControl::VisibleChanged();
}

TPoint TDockFloat::ClientOffset() const {
    // Below 2 x 2 no border lines are drawn, so the offset is 0. With blLeft and blTop on a 100 x
    // 30 dock, it is (1, 1).
    if (Width() < 2 || Height() < 2)
        return Point(0, 0);
    return Point(FBoundLines.Contains(blLeft) ? 1 : 0, FBoundLines.Contains(blTop) ? 1 : 0);
}

int TDockFloat::ClientWidth() const {
    // For example, a dock 100 wide with blLeft and blRight has 98 client pixels.
    if (Width() < 2 || Height() < 2)
        return Width();
    return Width() - (FBoundLines.Contains(blLeft) ? 1 : 0) - (FBoundLines.Contains(blRight) ? 1 : 0);
}

int TDockFloat::ClientHeight() const {
    if (Width() < 2 || Height() < 2)
        return Height();
    return Height() - (FBoundLines.Contains(blTop) ? 1 : 0) - (FBoundLines.Contains(blBottom) ? 1 : 0);
}

TPoint TDockFloat::InnerScreenOrigin() const {
    const TPoint O = ClientOffset();
    return ClientToScreen(O);
}

// A bar that is already listed is taken out first, so an insert moves it to the end of the list.
// At design time a hidden bar is still listed. The arrangement and OnInsertRemoveBar run only when
// a bar was added or a listed bar removed, and the event comes after the new placement.
void TDockFloat::InsertRemoveBar(TToolbarFloat* Bar, bool Inserting, bool CountsAsVisible) {
    const auto It = std::find(FDockList.begin(), FDockList.end(), Bar);
    const bool Listed = It != FDockList.end();
    bool Changed = false;
    if (Inserting) {
        if (Listed)
            FDockList.erase(It);
        if (CountsAsVisible || ComponentState().Contains(csDesigning)) {
            FDockList.push_back(Bar);
            Changed = true;
        }
    } else if (Listed) {
        FDockList.erase(It);
        Changed = true;
    }
    if (!Changed)
        return;
    PlaceDockedBars();
    if (OnInsertRemoveBar)
        OnInsertRemoveBar(this, Inserting, Bar);
}

void TDockFloat::AlignControls(TControl*, TRect&) {
    PlaceDockedBars();
}

void TDockFloat::ControlChanged(TControl* AControl) {
    // A toolbar that grew or shrank on its own (its contents changed) rearranges its rows;
    // the dock's own placing raises the toolbar's update lock.
    auto* Bar = dynamic_cast<TToolbarFloat*>(AControl);
    if (Bar && Bar->FUpdateLock == 0 && Bar->Parent() == this)
        PlaceDockedBars();
}

void TDockFloat::BoundsChanged(bool Resized) {
    // A move without a resize still changes where the parent-anchored pattern falls inside the
    // dock. So the dock and its toolbars repaint, but only when a picture is set.
    TCustomControl::BoundsChanged(Resized);
    if (!Resized && !FBackground->Empty())
        InvalidateAll();
}

void TDockFloat::PlaceDockedBars() {
    // Locked, loading or destroying: the request is dropped, not queued, so whoever releases the
    // lock or finishes loading must call again (Loaded does).
    if (FArrangeLock > 0 || ComponentState().Contains(csLoading) ||
        ComponentState().Contains(csDestroying))
        return;
    // Placing toolbars resizes them and the dock, and stretching changes a toolbar's width:
    // each may ask for the arrangement again. Asked while it runs, it runs once more after,
    // never inside itself and never without end.
    if (FArranging) {
        FArrangeAgain = true;
        return;
    }
    FArranging = true;
    // Each pass clears the flag; a nested call or a stretch that changed something sets it again.
    // After 4 passes a still-pending request is dropped.
    for (int Pass = 0; Pass < MaxArrangePasses; ++Pass) {
        FArrangeAgain = false;
        Arrange();
        if (!FArrangeAgain)
            break;
    }
    FArranging = false;
}

void TDockFloat::BuildRowMetrics() {
    // Assumes no FDockRow is negative, which Arrange ensures before calling. For example, a bar on
    // row 0 whose ControlMaxima is 60 x 22 gives Highest 22, Widest 60, ThicknessH 26 and
    // ThicknessV 64.
    int Highest = -1;
    for (const TToolbarFloat* Bar : FDockList)
        Highest = std::max(Highest, Bar->FDockRow);
    FRows.assign(static_cast<std::size_t>(Highest + 1), {});
    for (TDockRowMetrics& R : FRows)
        R.Highest = R.Widest = MinRowControl;
    for (const TToolbarFloat* Bar : FDockList) {
        const TSize M = Bar->ControlMaxima();
        TDockRowMetrics& R = FRows[static_cast<std::size_t>(Bar->FDockRow)];
        R.Highest = std::max(R.Highest, M.cy);
        R.Widest = std::max(R.Widest, M.cx);
    }
    for (TDockRowMetrics& R : FRows) {
        R.ThicknessH = R.Highest + CrossMargins;
        R.ThicknessV = R.Widest + CrossMargins;
    }
}

void TDockFloat::Arrange() {
    const bool Vert = Vertical();
    if (FDockList.empty()) {
        // Empty dock: 9 at design time, otherwise 1 with FixAlign and 0 without. No border is
        // added.
        const int Thickness = ComponentState().Contains(csDesigning) ? 9 : FFixAlign ? 1 : 0;
        FRows.clear();
        if (Vert)
            ResizeDock(Thickness, Height(), false);
        else
            ResizeDock(Width(), Thickness, false);
        return;
    }
    // Equal rows and offsets (new toolbars all at -1) keep the order they came in, so the
    // result never depends on the sorting algorithm.
    std::stable_sort(FDockList.begin(), FDockList.end(), [](const TToolbarFloat* A, const TToolbarFloat* B) {
        return A->FDockRow != B->FDockRow ? A->FDockRow < B->FDockRow : A->FDockPos < B->FDockPos;
    });
    // All bars share row 0, keeping the sorted order along it.
    if (FLimitToOneRow)
        for (TToolbarFloat* Bar : FDockList)
            Bar->FDockRow = 0;
    // Rows numbered 0 .. n-1 without gaps.
    int HighestRow = 0;
    // The highest row is taken before negative rows are lifted to 0, so a dock whose bars all sit
    // at -1 still gets HighestRow 0.
    for (const TToolbarFloat* Bar : FDockList)
        HighestRow = std::max(HighestRow, Bar->FDockRow);
    for (TToolbarFloat* Bar : FDockList)
        Bar->FDockRow = std::max(Bar->FDockRow, 0);
    // Removes empty rows by shifting later rows down without advancing Row. For example, rows {0,
    // 2, 5} become {0, 1, 4}, then {0, 1, 3}, then {0, 1, 2}.
    for (int Row = 0; Row <= HighestRow;) {
        const bool Used = std::any_of(FDockList.begin(), FDockList.end(),
                                      [Row](const TToolbarFloat* B) { return B->FDockRow == Row; });
        if (Used) {
            ++Row;
            continue;
        }
        for (TToolbarFloat* Bar : FDockList)
            if (Bar->FDockRow > Row)
                --Bar->FDockRow;
        --HighestRow;
    }
    BuildRowMetrics();
    const int Along = Vert ? ClientHeight() : ClientWidth();
    auto Extent = [Vert](const TToolbarFloat* B) { return Vert ? B->Height() : B->Width(); };
    // Pushes each bar to at least the end of the one before it, so none overlap. A gap a bar
    // already has is kept, and a new bar at -1 lands at Running. For example, bars at 0 (width 50)
    // and 30 end up at 0 and 50.
    for (int Row = 0; Row <= HighestRow; ++Row) {
        int Running = 0;
        for (TToolbarFloat* Bar : FDockList) {
            if (Bar->FDockRow != Row)
                continue;
            if (Bar->FDockPos < Running)
                Bar->FDockPos = Running;
            else
                Running = Bar->FDockPos;
            Running += Extent(Bar);
        }
    }
    // A row longer than the dock shifts towards the start by its last overflow.
    for (int Row = 0; Row <= HighestRow; ++Row)
        for (std::size_t I = 0; I < FDockList.size(); ++I) {
            TToolbarFloat* T = FDockList[I];
            if (T->FDockRow != Row)
                continue;
            for (std::size_t J = FDockList.size(); J-- > I;) {
                const TToolbarFloat* S = FDockList[J];
                if (S->FDockRow != Row)
                    continue;
                const int Over = S->FDockPos + Extent(S) - Along;
                if (Over > 0) {
                    T->FDockPos -= Over;
                    break;
                }
            }
        }
    // Places each bar at its position plus the border offset, with its thickness across set to the
    // row's thickness. The update lock keeps ControlChanged from rearranging during SetBounds.
    // RowOffset ends as the total thickness of all rows.
    const TPoint Offset = ClientOffset();
    int RowOffset = 0;
    for (int Row = 0; Row <= HighestRow; ++Row) {
        const TDockRowMetrics& M = FRows[static_cast<std::size_t>(Row)];
        int Running = 0;
        int Thickness = MinRowControl;
        for (TToolbarFloat* Bar : FDockList) {
            if (Bar->FDockRow != Row)
                continue;
            if (Bar->FDockPos < Running)
                Bar->FDockPos = Running;
            Bar->LockUpdate();
            if (Vert)
                Bar->SetBounds(Offset.X + RowOffset, Offset.Y + Bar->FDockPos, M.ThicknessV, Bar->Height());
            else
                Bar->SetBounds(Offset.X + Bar->FDockPos, Offset.Y + RowOffset, Bar->Width(), M.ThicknessH);
            Bar->UnlockUpdate();
            Running = Bar->FDockPos + Extent(Bar);
            Thickness = std::max(Thickness, Vert ? M.ThicknessV : M.ThicknessH);
        }
        RowOffset += Thickness;
    }
    // Sizes the dock across its edge to the rows, adding the border lines.
    if (Vert)
        ResizeDock(RowOffset, Height(), true);
    else
        ResizeDock(Width(), RowOffset, true);
    // Stretching runs after the dock is sized, because it needs the final client length. Any
    // change asks PlaceDockedBars for one more pass.
    if (FStretch) {
        bool Changed = false;
        StretchTaggedBars(Changed);
        if (Changed)
            FArrangeAgain = true;
    }
}

void TDockFloat::StretchTaggedBars(bool& Changed) {
    // A toolbar with a Tag above 0 makes its first child fill the rest of its row. The
    // original pass counted on an exception to stop at a toolbar without children; those are
    // passed over here.
    LockArrange();
    const bool Vert = Vertical();
    const int Along = Vert ? ClientHeight() : ClientWidth();
    for (TToolbarFloat* Bar : FDockList) {
        if (Bar->Tag <= 0 || Bar->ControlCount() == 0)
            continue;
        const TToolbarFloat* Last = nullptr;
        for (const TToolbarFloat* Other : FDockList)
            if (Other != Bar && Other->FDockRow == Bar->FDockRow && (!Last || Other->FDockPos > Last->FDockPos))
                Last = Other;
        TControl* First = Bar->Controls(0);
        int Size = static_cast<int>(Bar->Tag);
        // Only the row's last toolbar fills the rest of its row. It moves to just after the bar
        // before it, or to 0, and its first child becomes Along - Edge - 15. For example, with
        // Along 300 and the previous bar at 40 (width 100), it goes to 140 with a child 145 wide.
        // A toolbar with another after it takes its Tag as the size.
        if (!Last || Last->FDockPos < Bar->FDockPos) {
            const int Edge = Last ? Last->FDockPos + (Vert ? Last->Height() : Last->Width()) : -1;
            const int Pos = std::max(Edge, 0);
            if (Bar->FDockPos != Pos) {
                Bar->FDockPos = Pos;
                Changed = true;
            }
            // With no other bar in the row, Edge is -1, so the size is Along - 14.
            Size = Along - Edge - 15;
        }
        Size = std::max(Size, 0);
        if ((Vert ? First->Height() : First->Width()) != Size) {
            if (Vert)
                First->SetHeight(Size);
            else
                First->SetWidth(Size);
            Changed = true;
        }
    }
    UnlockArrange();
}

void TDockFloat::ResizeDock(int W, int H, bool AddBorder) {
    // Adds the frame's thickness, Width - ClientWidth. If that still leaves less than 2 across,
    // the frame is taken back out. For example, a horizontal dock with only blTop and no rows gets
    // 1 and then 0.
    if (AddBorder) {
        W += Width() - ClientWidth();
        H += Height() - ClientHeight();
        // The border lines need a window of at least 2 x 2; a thinner one has none.
        if (Vertical() && W < 2)
            W = std::max(W - (Width() - ClientWidth()), 0);
        if (!Vertical() && H < 2)
            H = std::max(H - (Height() - ClientHeight()), 0);
    }
    int L = Left(), T = Top();
    // Bottom and right docks keep their far edge fixed. For example, Top 400 and Height 30 with a
    // new H of 56 gives Top 374.
    if (Align() == alBottom)
        T += Height() - H;
    else if (Align() == alRight)
        L += Width() - W;
    SetBounds(L, T, W, H);
}

// Within 5 pixels of a row's start, the hit opens a new row before that row; otherwise it lands in
// the row. With rows 26 and 26: Offset 3 gives {0, new}, 15 gives {0}, 24 gives {1, new}, 55 gives
// {2, new} and 60 gives {2}, which is one past the last row.
TDockFloat::TRowHit TDockFloat::RowAtOffset(int Offset) const {
    const bool Vert = Vertical();
    int Start = 0;
    const int Count = static_cast<int>(FRows.size());
    for (int Row = 0; Row <= Count; ++Row) {
        const bool Past = Row >= Count;
        const int End = Past ? INT32_MAX : Start + (Vert ? FRows[Row].ThicknessV : FRows[Row].ThicknessH);
        if (Offset <= Start + NewRowZone)
            return {Row, true};
        if (Offset <= End - NewRowZone || Past)
            return {Row, false};
        Start = End;
    }
    return {Count, false};
}

// For example, with rows 26 and 26: Offset 25 gives row 0, 26 gives row 1, and 52 gives 2, the row
// count.
int TDockFloat::DesignRowAt(int Offset) const {
    int End = 0;
    for (int Row = 0; Row < static_cast<int>(FRows.size()); ++Row) {
        End += Vertical() ? FRows[Row].ThicknessV : FRows[Row].ThicknessH;
        if (End - 1 >= Offset)
            return Row;
    }
    return static_cast<int>(FRows.size());
}

TDockRowMetrics TDockFloat::RowMetrics(int Row, const TToolbarFloat* Bar) const {
    if (Row >= 0 && Row < static_cast<int>(FRows.size()))
        return FRows[static_cast<std::size_t>(Row)];
    if (!Bar)
        return {};
    const TSize M = Bar->ControlMaxima();
    // Filled in field order Highest, Widest, ThicknessH, ThicknessV. Unlike built rows, these are
    // not raised to 8.
    return {M.cy, M.cx, M.cy + CrossMargins, M.cx + CrossMargins};
}

void TDockFloat::OpenRow(int Row) {
    // Leaves Row empty for a toolbar to move into. If none does, the next Arrange compacts the gap
    // away.
    for (TToolbarFloat* Bar : FDockList)
        if (Bar->FDockRow >= Row)
            ++Bar->FDockRow;
}

// Reached only with a non-empty picture. The recoloured copy is rebuilt lazily after
// BackgroundChanged resets it, using the dock's colour at that time.
const TBitmap& TDockFloat::TilePicture() {
    if (!FBackgroundTransparent)
        return *FBackground;
    if (!FTransparentCache) {
        // The colour of the bottom-left pixel shows the dock's colour.
        FTransparentCache = std::make_unique<TBitmap>();
        FTransparentCache->Assign(*FBackground);
        // At 24 bits each pixel is three bytes in blue, green, red order, hence Px[2] is red.
        // TColor keeps red in its low byte, so blue comes from bits 16 to 23.
        FTransparentCache->SetPixelFormat(pf24bit);
        const int W = FTransparentCache->Width(), H = FTransparentCache->Height();
        const TColor Key = ColorToRGB(FTransparentCache->Canvas().Pixels(0, H - 1));
        const TColor Fill = ColorToRGB(Color());
        for (int Y = 0; Y < H; ++Y) {
            std::uint8_t* Row = FTransparentCache->ScanLine(Y);
            for (int X = 0; X < W; ++X) {
                std::uint8_t* Px = Row + 3 * X;
                if (RGB(Px[2], Px[1], Px[0]) == Key) {
                    Px[0] = static_cast<std::uint8_t>((Fill >> 16) & 0xFF);
                    Px[1] = static_cast<std::uint8_t>((Fill >> 8) & 0xFF);
                    Px[2] = static_cast<std::uint8_t>(Fill & 0xFF);
                }
            }
        }
    }
    return *FTransparentCache;
}

// For example, with the parent's client origin at screen (100, 200) and the control's at (100,
// 230), the tiling starts at y = -30. The control's top row then shows picture row 30.
TRect TDockFloat::TilingFor(TPoint ClientScreenOrigin) const {
    // The pattern starts at the parent's client origin, so the dock and its toolbars share it.
    const TPoint Origin = Parent() ? Parent()->ClientToScreen(Point(0, 0)) : Point(0, 0);
    const int X = Origin.X - ClientScreenOrigin.X, Y = Origin.Y - ClientScreenOrigin.Y;
    return Rect(X, Y, X + FBackground->Width(), Y + FBackground->Height());
}

void TDockFloat::DrawBackground(TCanvas& Canvas, const TRect& Clip, const TRect& Tiling) {
    if (FBackground->Empty())
        return;
    auto& Picture = const_cast<TBitmap&>(TilePicture());
    const int W = Picture.Width(), H = Picture.Height();
    // Rounds down toward minus infinity onto the tile grid. From 0 with origin 10 and step 64
    // gives -54; from 5 with origin -30 gives -30.
    auto FloorStep = [](int From, int Origin, int Step) {
        const int D = From - Origin;
        return Origin + (D >= 0 ? D / Step : -((-D + Step - 1) / Step)) * Step;
    };
    for (int Y = FloorStep(Clip.Top, Tiling.Top, H); Y < Clip.Bottom; Y += H)
        for (int X = FloorStep(Clip.Left, Tiling.Left, W); X < Clip.Right; X += W) {
            const TRect Tile = Rect(X, Y, X + W, Y + H);
            const TRect Part = Rect(std::max(Tile.Left, Clip.Left), std::max(Tile.Top, Clip.Top),
                                    std::min(Tile.Right, Clip.Right), std::min(Tile.Bottom, Clip.Bottom));
            if (Part.IsEmpty())
                continue;
            // Copies only the clipped part of each tile. The source rectangle is that part shifted
            // into the tile's own coordinates.
            Canvas.CopyRect(Part, Picture.Canvas(),
                            Rect(Part.Left - X, Part.Top - Y, Part.Right - X, Part.Bottom - Y));
        }
}

void TDockFloat::Paint() {
    TCanvas& C = Canvas();
    C.Brush().SetColor(Color());
    // The whole window, frame included, is filled with Color first; the picture covers only the
    // area inside the lines.
    C.FillRect(Rect(0, 0, Width(), Height()));
    const TPoint O = ClientOffset();
    const TRect Inner = Rect(O.X, O.Y, O.X + ClientWidth(), O.Y + ClientHeight());
    if (!FBackground->Empty()) {
        // The window's own screen origin is passed because the canvas uses window coordinates, and
        // Inner is already offset by the frame.
        TRect Tiling = TilingFor(ClientToScreen(Point(0, 0)));
        DrawBackground(C, Inner, Tiling);
    }
    if (Width() < 2 || Height() < 2)
        return;
    // The border: shadow on top and left, highlight on bottom and right.
    C.Pen().SetColor(clBtnShadow);
    // The lines are drawn after the picture, so they stay on top of it.
    if (FBoundLines.Contains(blTop)) {
        C.MoveTo(0, 0);
        C.LineTo(Width(), 0);
    }
    if (FBoundLines.Contains(blLeft)) {
        C.MoveTo(0, 0);
        C.LineTo(0, Height());
    }
    C.Pen().SetColor(clBtnHighlight);
    if (FBoundLines.Contains(blBottom)) {
        C.MoveTo(0, Height() - 1);
        C.LineTo(Width(), Height() - 1);
    }
    if (FBoundLines.Contains(blRight)) {
        C.MoveTo(Width() - 1, 0);
        C.LineTo(Width() - 1, Height());
    }
}

void TDockFloat::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    // Background erasing is reported as done, because Paint fills the entire window itself.
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}
