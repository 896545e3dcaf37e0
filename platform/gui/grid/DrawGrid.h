// TDrawGrid: the grid whose owner draws the cells and answers for them through events.
#pragma once

#include "platform/gui/grid/CustomGrid.h"

#include <functional>

using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)>;

class TDrawGrid : public TCustomGrid {
public:
    explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

    // Each event is an empty std::function until assigned, and each hook tests it before calling
    // it.
    TDrawCellEvent OnDrawCell;
    // The handler gets CanSelect already true; setting it false drops a Col or Row assignment
    // silently.
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    // Receives the editor's text for the cell, so the owner stores the edit here.
    TSetEditEvent OnSetEditText;
    // Fires after TCustomGrid::TopLeftChanged each time TopRow or LeftCol moves.
    TNotifyEvent OnTopLeftChanged;

protected:
    void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    void TopLeftChanged() override;
};
