// The forms' builders.
#include "platform/gui/Builders.h"

TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const AnsiString& Caption, int Left, int Top,
                 const AnsiString& Name) {
    auto* Label = new TLabel(Owner);
    // A name is set only when one is given, so an empty Name leaves the label with whatever name
    // it gets by default.
    if (!Name.empty())
        Label->SetName(Name);
    Label->SetCaption(Caption);
    Label->SetLeft(Left);
    Label->SetTop(Top);
    // Parenting comes last, once caption and position are in place, so the label first appears in
    // its parent already sized to its caption.
    Label->SetParent(Parent);
    return Label;
}

TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const AnsiString& Caption, TShortCut ShortCut,
                       TNotifyEvent OnClick) {
    auto* Item = new TMenuItem(Owner);
    Item->SetCaption(Caption);
    Item->SetShortCut(ShortCut);
    Item->OnClick = std::move(OnClick);
    Parent->Add(Item);
    return Item;
}

TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const AnsiString& Caption, TShortCut ShortCut,
                       std::function<void()> OnClick) {
    // An empty std::function leaves Handler empty, so the item gets no handler instead of one that
    // calls nothing; the wrapper drops the sender argument that TNotifyEvent passes.
    TNotifyEvent Handler;
    if (OnClick)
        Handler = [OnClick = std::move(OnClick)](TObject*) { OnClick(); };
    return NewMenuItem(Owner, Parent, Caption, ShortCut, std::move(Handler));
}
