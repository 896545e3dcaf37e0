// What owner-drawn lists (list boxes, combo boxes) hand their OnDrawItem and OnMeasureItem.
#pragma once

#include "platform/gfx/Types.h"
#include "platform/gui/Set.h"

#include <cstdint>
#include <functional>

class TWinControl;

enum TOwnerDrawStateItem : std::uint8_t {
    odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit,
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;
