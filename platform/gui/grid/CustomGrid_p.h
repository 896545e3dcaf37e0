// Where the tracks of one direction lie: fixed tracks from the edge, then the scrollable
// ones from the first in view. Shared by the grid's geometry, painting and input.
#pragma once

#include "platform/gui/grid/CustomGrid.h"

struct TCustomGrid::Axis {
    const std::vector<int>* Sizes = nullptr;
    int Fixed = 0;
    int First = 0;  // the first scrollable track in view (LeftCol or TopRow)
    int Client = 0; // the client extent in pixels
    int Line = 0;   // the effective line width after each shown track

    int Count() const { return static_cast<int>(Sizes->size()); }
    // A hidden track (size 0 or less) takes no pixels, its line included.
    int Extent(int I) const {
        const int S = (*Sizes)[static_cast<std::size_t>(I)];
        return S <= 0 ? 0 : S + Line;
    }
    int FixedExtent() const {
        int Sum = 0;
        for (int I = 0; I < Fixed && I < Count(); ++I)
            Sum += Extent(I);
        return Sum;
    }
    // The track's start in client coordinates, or -1 when it is scrolled away or past the
    // client edge.
    int Start(int I) const {
        if (I < 0 || I >= Count())
            return -1;
        int Pos = 0;
        if (I < Fixed) {
            for (int J = 0; J < I; ++J)
                Pos += Extent(J);
            return Pos < Client ? Pos : -1;
        }
        if (I < First)
            return -1;
        Pos = FixedExtent();
        for (int J = First; J < I; ++J) {
            Pos += Extent(J);
            if (Pos >= Client)
                return -1;
        }
        return Pos < Client ? Pos : -1;
    }
    // The track at a client coordinate, -1 when none is.
    int TrackAt(int P) const {
        if (P < 0 || P >= Client)
            return -1;
        int Pos = 0;
        for (int I = 0; I < Fixed && I < Count(); ++I) {
            Pos += Extent(I);
            if (P < Pos)
                return I;
        }
        for (int I = First; I < Count() && Pos < Client; ++I) {
            Pos += Extent(I);
            if (P < Pos)
                return I;
        }
        return -1;
    }
    // How many scrollable tracks from First lie wholly inside the client extent.
    int WhollyVisible() const {
        const int Room = Client - FixedExtent();
        int Used = 0, Count_ = 0;
        for (int I = First; I < Count(); ++I) {
            Used += Extent(I);
            if (Used > Room)
                break;
            ++Count_;
        }
        return Count_;
    }
    // The smallest first track that still shows the last track wholly (at least Fixed).
    int MaxFirst() const {
        const int Room = Client - FixedExtent();
        int Used = 0;
        int Result = Count() - 1;
        for (int I = Count() - 1; I >= Fixed; --I) {
            Used += Extent(I);
            if (Used > Room)
                break;
            Result = I;
        }
        return std::max(Result, Fixed);
    }
    // The first track that shows Target as the last wholly visible track.
    int FirstShowing(int Target) const {
        const int Room = Client - FixedExtent();
        int Used = 0;
        int Result = Target;
        for (int I = Target; I >= Fixed; --I) {
            Used += Extent(I);
            if (Used > Room)
                break;
            Result = I;
        }
        return Result;
    }
};
