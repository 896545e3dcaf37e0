// TDockFloat: a bar glued to one edge of its parent that holds docked toolbars (TToolbarFloat)
// in rows, never overlapping, and grows or shrinks across its edge to fit them. Optional bevel
// lines on its border and a tiled background picture that its toolbars continue.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/Set.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TToolbarFloat;

enum TDockPosition : std::uint8_t { dpTop, dpBottom, dpLeft, dpRight };
enum TDockBoundLine : std::uint8_t { blTop, blBottom, blLeft, blRight };
using TDockBoundLines = TSet<TDockBoundLine>;

using TInsertRemoveEvent = std::function<void(TObject* Sender, bool Inserting, TToolbarFloat* Bar)>;

// Where a toolbar is: 0 floating, 1 on a top or bottom dock, 2 on a left or right dock.
enum : int { dkFloating = 0, dkHorizontal = 1, dkVertical = 2 };

// One row of a dock: its toolbars' highest and widest controls (each at least 8) and the row's
// thickness on a horizontal dock (highest + 4) and on a vertical one (widest + 4).
struct TDockRowMetrics {
    int Highest = 0;
    int Widest = 0;
    int ThicknessH = 0;
    int ThicknessV = 0;
};

class TDockFloat : public TCustomControl {
public:
    explicit TDockFloat(TComponent* AOwner);
    ~TDockFloat() override;

    TBitmap& Background() { return *FBackground; }
    void SetBackground(const TBitmap& Value);
    bool BackgroundTransparent() const { return FBackgroundTransparent; }
    void SetBackgroundTransparent(bool Value);
    TDockBoundLines BoundLines() const { return FBoundLines; }
    void SetBoundLines(TDockBoundLines Value);
    // An empty dock keeps 1 pixel instead of 0.
    bool FixAlign() const { return FFixAlign; }
    void SetFixAlign(bool Value);
    bool LimitToOneRow() const { return FLimitToOneRow; }
    void SetLimitToOneRow(bool Value);
    TDockPosition Position() const { return FPosition; }
    // Raises EInvalidOperation while the dock holds controls.
    void SetPosition(TDockPosition Value);
    bool Vertical() const { return FPosition == dpLeft || FPosition == dpRight; }
    int DockKind() const { return Vertical() ? dkVertical : dkHorizontal; }

    TInsertRemoveEvent OnInsertRemoveBar;

    // The arrangement: rows sorted, compacted and packed, the toolbars placed, the dock sized.
    void PlaceDockedBars();
    // The toolbars' entry when they are parented here, hidden or shown.
    void InsertRemoveBar(TToolbarFloat* Bar, bool Inserting, bool CountsAsVisible);
    // The row a toolbar dropped at Offset (across the dock, client coordinates) goes to, and
    // whether a new row is to be opened there.
    struct TRowHit {
        int Row = 0;
        bool NewRow = false;
    };
    TRowHit RowAtOffset(int Offset) const;
    // The first row whose end reaches Offset; past the last, the row after it.
    int DesignRowAt(int Offset) const;
    // Row's metrics; for a row that does not exist, Bar's own (zeros without a Bar).
    TDockRowMetrics RowMetrics(int Row, const TToolbarFloat* Bar) const;
    // Every toolbar at or after Row moves one row on.
    void OpenRow(int Row);
    // Tiles the background over Clip (canvas coordinates) from Tiling's top-left corner.
    void DrawBackground(TCanvas& Canvas, const TRect& Clip, const TRect& Tiling);
    // The tiling origin that continues the pattern from the parent's client origin, for a
    // control whose client origin lies at ClientScreenOrigin.
    TRect TilingFor(TPoint ClientScreenOrigin) const;

    // The arrange lock: while above zero PlaceDockedBars does nothing.
    void LockArrange() { ++FArrangeLock; }
    void UnlockArrange() { if (FArrangeLock > 0) --FArrangeLock; }
    int ArrangeLock() const { return FArrangeLock; }

    const std::vector<TToolbarFloat*>& DockList() const { return FDockList; }
    int RowCount() const { return static_cast<int>(FRows.size()); }

    // The client area lies inside the bound lines: its size and where it starts in the
    // dock's window.
    int ClientWidth() const override;
    int ClientHeight() const override;
    TPoint ClientOffset() const;
    TPoint InnerScreenOrigin() const;

    void SetParent(TWinControl* AParent) override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void ControlChanged(TControl* AControl) override;
    void VisibleChanged() override;
    void BoundsChanged(bool Resized) override;

private:
    void Arrange();
    void BuildRowMetrics();
    void StretchTaggedBars(bool& Changed);
    void ResizeDock(int W, int H, bool AddBorder);
    void InvalidateAll();
    const TBitmap& TilePicture();
    void BackgroundChanged();

    std::unique_ptr<TBitmap> FBackground;
    std::unique_ptr<TBitmap> FTransparentCache;
    bool FBackgroundTransparent = false;
    TDockBoundLines FBoundLines;
    bool FFixAlign = false;
    bool FLimitToOneRow = false;
    TDockPosition FPosition = dpTop;

    int FArrangeLock = 0;
    std::vector<TToolbarFloat*> FDockList;
    std::vector<TDockRowMetrics> FRows;
    bool FStretch = true;
    bool FArranging = false; // re-entry guard of PlaceDockedBars
    bool FArrangeAgain = false;
    TPoint FLastOrigin{0, 0};
};
