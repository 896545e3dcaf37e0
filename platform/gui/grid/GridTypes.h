// The class library's grid vocabulary: options, draw states, cell coordinates and ranges.
#pragma once

#include "platform/gui/Set.h"

#include <cstdint>

enum TGridOption : std::uint8_t {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
    goRowSizing, goColSizing, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking,
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem : std::uint8_t { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

enum TGridState : std::uint8_t { gsNormal, gsSelecting, gsRowSizing, gsColSizing };

enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// A grid position: X is the column and Y is the row, as TStringGridStrings::At builds it for a
// column list (X = the column, Y = the line).
struct TGridCoord {
    int X = 0, Y = 0;
    constexpr bool operator==(const TGridCoord&) const = default;
};

// Columns Left..Right and rows Top..Bottom, both ends included.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Both ends count, so a rectangle with Left == Right holds one column. A rectangle with Right
    // < Left, or Bottom < Top, contains no cell.
    constexpr bool Contains(int ACol, int ARow) const {
        return ACol >= Left && ACol <= Right && ARow >= Top && ARow <= Bottom;
    }
    constexpr bool operator==(const TGridRect&) const = default;
};

// Orders each axis on its own, so the corners may come in any order. For example, A = (5, 2) and B
// = (1, 7) give Left 1, Top 2, Right 5, Bottom 7.
constexpr TGridRect GridRect(TGridCoord A, TGridCoord B) {
    return {A.X < B.X ? A.X : B.X, A.Y < B.Y ? A.Y : B.Y, A.X < B.X ? B.X : A.X, A.Y < B.Y ? B.Y : A.Y};
}
