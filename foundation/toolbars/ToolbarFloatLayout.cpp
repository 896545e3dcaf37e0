// TToolbarFloat's contents layout: the visible children in a line, split into groups at
// separators, wrapped group by group on a narrowed floating toolbar.
#include "foundation/toolbars/ToolbarFloat.h"
#include "foundation/toolbars/ToolbarSepFloat.h"

#include <algorithm>
#include <climits>

namespace {

// Space around the controls: Lead before the first and Trail after the last along a line;
// SideBefore ahead of the first line and SideAfter after the last, across.
struct TMargins {
    int Lead, Trail, SideBefore, SideAfter;
};

// By dock kind; the 11-pixel lead of a docked toolbar holds the grip.
constexpr TMargins Margins[3] = {{4, 4, 2, 1}, {11, 2, 2, 2}, {11, 2, 2, 2}};
// Floor for each maximum in ControlMaxima, and the along length and floating thickness of a
// toolbar with no visible children.
constexpr int MinControl = 8;
// Extra across space added only between lines split at a group boundary; a group that wraps inside
// itself gets none.
constexpr int LineGap = 6;

bool IsSeparator(const TControl* C) {
    return dynamic_cast<const TToolbarSepFloat*>(C) != nullptr;
}

} // namespace

// Separators are skipped so their own sizes never set the line thickness; with no visible
// non-separator child the result is 8 by 8.
TSize TToolbarFloat::ControlMaxima() const {
    int Highest = MinControl, Widest = MinControl;
    for (int I = 0; I < ControlCount(); ++I) {
        const TControl* C = Controls(I);
        if (!C->Visible() || IsSeparator(C))
            continue;
        Highest = std::max(Highest, C->Height());
        Widest = std::max(Widest, C->Width());
    }
    return {Widest, Highest};
}

// Moves nothing: P runs along the current line and Q is the across offset of that line, both in
// client pixels of the new kind.
TToolbarLayout TToolbarFloat::ComputeLayout(int OldKind, int NewKind, int WrapWidth) const {
    const TMargins& M = Margins[NewKind];
    const bool Vert = NewKind == dkVertical;
    const bool Docked = NewKind != dkFloating;
    const int Limit = NewKind == dkFloating && WrapWidth != 0 ? WrapWidth : INT_MAX;
    const TSize Max = ControlMaxima();
    const int Line = Vert ? Max.cx : Max.cy;
    // On a dock every toolbar of the row centres on the row's tallest control.
    int Centre = Line, MinAcross = 0;
    const TDockFloat* Dock = DockedTo();
    // Only while already on a dock of the kind being laid out: with its own tallest control 22 and
    // a row neighbour's 24, Centre is 24 and the toolbar is at least 28 across.
    if (Dock && Dock->DockKind() == NewKind) {
        int Highest = Max.cy, Widest = Max.cx;
        for (const TToolbarFloat* Other : Dock->DockList())
            if (Other != this && Other->FDockRow == FDockRow) {
                const TSize O = Other->ControlMaxima();
                Highest = std::max(Highest, O.cy);
                Widest = std::max(Widest, O.cx);
            }
        Centre = Vert ? Widest : Highest;
        MinAcross = Centre + 4;
    }

    std::vector<TControl*> Order;
    for (int I = 0; I < ControlCount(); ++I)
        if (Controls(I)->Visible())
            Order.push_back(Controls(I));
    // The order they had in the old layout: along the line, line by line when floating.
    auto LineOf = [this, &Max](const TControl* C) {
        // Each recorded break at or above the control's top takes off one LineGap, then the
        // 2-pixel side and the line thickness give the line index: a 22-pixel line, one break and
        // Top 30 give (30-2-6)/22 = 1.
        const int Breaks = static_cast<int>(
            std::count_if(FLineBreaks.begin(), FLineBreaks.end(), [C](int B) { return B <= C->Top(); }));
        return (C->Top() - 2 - LineGap * Breaks) / Max.cy;
    };
    std::stable_sort(Order.begin(), Order.end(), [&](const TControl* A, const TControl* B) {
        switch (OldKind) {
        case dkVertical: return A->Top() < B->Top();
        case dkHorizontal: return A->Left() < B->Left();
        default: {
            const int LA = LineOf(A), LB = LineOf(B);
            return LA != LB ? LA < LB : A->Left() < B->Left();
        }
        }
    });

    TToolbarLayout L;
    int P = M.Lead, Q = M.SideBefore, MaxAlong = 0;
    int PendingSeparatorEnd = -1, LastSeparator = -1;
    bool First = true, PreviousWrappedInside = false;
    auto Place = [&](TControl* C, int Along, int Across, int W, int H) {
        L.Places.push_back({C, Vert ? Rect(Across, Along, Across + W, Along + H) : Rect(Along, Across, Along + W, Across + H)});
    };
    // Each pass takes one group: the controls up to and including the next separator, whose length
    // Total leaves out.
    for (std::size_t Start = 0; Start < Order.size();) {
        std::size_t End = Start;
        int Total = 0;
        while (End < Order.size()) {
            TControl* C = Order[End++];
            if (IsSeparator(C))
                break;
            Total += Vert ? C->Height() : C->Width();
        }
        bool Stays = First;
        // A later group joins the current line if it fits before the trail and, when floating, the
        // previous group did not wrap inside itself; with Lead 4, Trail 4, limit 100 and P at 60,
        // a 40-pixel group needs 104 and starts a new line.
        if (!First && (Docked || !PreviousWrappedInside) && P + Total + M.Trail <= Limit)
            Stays = true;
        if (First) {
            P = M.Lead;
        } else if (!Stays) {
            // A new line; the separator that ended the previous one is not painted there.
            P = M.Lead;
            Q += Line + LineGap;
            if (LastSeparator >= 0)
                L.Places[static_cast<std::size_t>(LastSeparator)].HiddenSeparator = true;
            // Breaks hold the across offset of each new line; LineOf reads them back on the next
            // relayout.
            L.LineBreaks.push_back(Q);
            PendingSeparatorEnd = -1;
        }
        // A separator's end widens the toolbar only when the next group stays on its line; the
        // reset above drops it when the line breaks.
        if (PendingSeparatorEnd >= 0)
            MaxAlong = std::max(MaxAlong, PendingSeparatorEnd);
        PendingSeparatorEnd = -1;
        LastSeparator = -1;
        First = false;
        PreviousWrappedInside = false;
        for (std::size_t I = Start; I < End; ++I) {
            TControl* C = Order[I];
            if (IsSeparator(C)) {
                const int Size = Vert ? 4 : 6;
                Place(C, P, Q, Vert ? Centre : Size, Vert ? Size : Centre);
                LastSeparator = static_cast<int>(L.Places.size()) - 1;
                P += Size;
                PendingSeparatorEnd = P;
                continue;
            }
            const int Along = Vert ? C->Height() : C->Width();
            const int Across = Vert ? C->Width() : C->Height();
            // A group longer than the line wraps inside itself, without a break line.
            if (P > M.Lead && P + Along + M.Trail > Limit) {
                P = M.Lead;
                Q += Line;
                PreviousWrappedInside = true;
            }
            // Centred on the row: Centre 24 and a 22-pixel control give an offset of 1.
            Place(C, P, Q + (Centre - Across) / 2, C->Width(), C->Height());
            P += Along;
            MaxAlong = std::max(MaxAlong, P);
        }
        Start = End;
    }
    if (PendingSeparatorEnd >= 0)
        MaxAlong = std::max(MaxAlong, PendingSeparatorEnd);
    int Thickness = Line;
    // No visible child: a minimum box, as thick as the row's centre when docked.
    if (Order.empty()) {
        MaxAlong = M.Lead + MinControl;
        Thickness = Docked ? Centre : MinControl;
    }
    const int AlongSize = MaxAlong + M.Trail;
    // On a dock the toolbar is never thinner than MinAcross, so it matches the row's thickest
    // neighbour.
    const int AcrossSize = std::max(Q + Thickness + M.SideAfter, Docked ? MinAcross : 0);
    L.ClientWidth = Vert ? AcrossSize : AlongSize;
    L.ClientHeight = Vert ? AlongSize : AcrossSize;
    return L;
}

// The raised FLayoutLock makes any LayoutButtons call set off by moving children or resizing
// return at once without laying out again.
void TToolbarFloat::ApplyLayout(const TToolbarLayout& L, bool Resize) {
    ++FLayoutLock;
    for (const TToolbarLayout::TPlace& Each : L.Places) {
        Each.Control->SetBoundsRect(Each.Bounds);
        if (auto* Sep = dynamic_cast<TToolbarSepFloat*>(Each.Control))
            Sep->SetHiddenAtLineEnd(Each.HiddenSeparator);
    }
    FLineBreaks = L.LineBreaks;
    if (Resize && (ClientWidth() != L.ClientWidth || ClientHeight() != L.ClientHeight))
        SetBounds(Left(), Top(), L.ClientWidth, L.ClientHeight);
    --FLayoutLock;
    Invalidate();
}

// While loading, destroying or inside ApplyLayout, the current client size is returned and nothing
// is computed.
TSize TToolbarFloat::LayoutButtons(bool Apply, bool Resize, int OldKind, int NewKind, int WrapWidth) {
    if (FLayoutLock > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return {ClientWidth(), ClientHeight()};
    const TToolbarLayout L = ComputeLayout(OldKind, NewKind, WrapWidth);
    if (Apply)
        ApplyLayout(L, Resize);
    return {L.ClientWidth, L.ClientHeight};
}
