// A toolbar as the tests lay one down: groups of 23 x 22 buttons split by 6-wide separators,
// one after another, all owned by the form.
#pragma once

#include "foundation/toolbars/ToolbarButtonFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "foundation/toolbars/ToolbarSepFloat.h"

#include <functional>
#include <vector>

// Caption is set first when given; EachButton (when given) dresses button I of its group
// before it is placed.
inline TToolbarFloat* ToolbarOfGroups(TComponent* Owner, const std::vector<int>& Groups, const char* Caption = nullptr,
                                      const std::function<void(TToolbarButtonFloat&, int I)>& EachButton = {}) {
    auto* B = new TToolbarFloat(Owner);
    if (Caption)
        B->SetCaption(Caption);
    int X = 0;
    for (std::size_t G = 0; G < Groups.size(); ++G) {
        for (int I = 0; I < Groups[G]; ++I) {
            auto* Button = new TToolbarButtonFloat(Owner);
            if (EachButton)
                EachButton(*Button, I);
            Button->SetBounds(X++, 0, 23, 22);
            Button->SetParent(B);
        }
        if (G + 1 < Groups.size()) {
            auto* Sep = new TToolbarSepFloat(Owner);
            Sep->SetBounds(X++, 0, 6, 22);
            Sep->SetParent(B);
        }
    }
    return B;
}
