// The component model: ownership, names, free notifications.
#include "platform/gui/Component.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>

namespace {

// True only for a non-empty ASCII identifier: the first byte is a letter or "_", every byte is a
// letter, a digit or "_". So "Edit1" and "_x" pass, while "1Edit", "Nome ção" (bytes above 127)
// and "a b" fail. The casts to unsigned char keep bytes above 127 from comparing as negative.
bool IsIdentifier(const AnsiString& Text) {
    if (Text.empty())
        return false;
    auto Letter = [](unsigned char C) { return C == '_' || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); };
    if (!Letter(static_cast<unsigned char>(Text[0])))
        return false;
    return std::all_of(Text.begin(), Text.end(), [&](char C) {
        const auto U = static_cast<unsigned char>(C);
        return Letter(U) || (U >= '0' && U <= '9');
    });
}

// Removes every occurrence of Item from the list; nothing happens when it is absent.
void Erase(std::vector<TComponent*>& List, TComponent* Item) {
    List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

} // namespace

// The owner is told of this component through InsertComponent, so the owner's Notification sees
// opInsert. Without an owner the component must be freed by its creator.
TComponent::TComponent(TComponent* AOwner) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

// The order matters: this component is marked destroying, then its free-notification partners are
// told, then what it owns goes, and only then does it leave its owner. Each partner is popped and
// this component is erased from the partner's list before Notification, so the partner cannot
// reach this component again.
TComponent::~TComponent() {
    Destroying();
    // Each Notification may free or unregister others: take them one at a time from the end.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Erase(Other->FFreeNotifies, this);
        Other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::Free() {
    delete this;
}

// dynamic_cast<void*> must run before the destructor, while the object's dynamic type still
// exists. Destroying runs first, so CanFire is already false in every destructor of the chain. The
// destructor call is virtual and runs the whole chain from the most derived class.
void TComponent::operator delete(TComponent* Component, std::destroying_delete_t) {
    Component->Destroying();
    // The whole object's start, for the memory: a component may be a second base. No
    // component is over-aligned, so the plain delete frees what the plain new gave.
    void* Whole = dynamic_cast<void*>(Component);
    Component->~TComponent();
    ::operator delete(Whole);
}

// With three components, index 3 or -1 raises EListError with the index in the text.
TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw EListError("Índice da lista fora dos limites ("_a + std::to_string(Index) + ")");
    return FComponents[static_cast<std::size_t>(Index)];
}

// A linear search of the owner's list; -1 without an owner.
int TComponent::ComponentIndex() const {
    if (!FOwner)
        return -1;
    const auto& List = FOwner->FComponents;
    const auto It = std::find(List.begin(), List.end(), this);
    return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

// An empty name never matches, so unnamed components are never found. The comparison ignores case
// ("button1" finds "Button1"), and the first match in insertion order wins.
TComponent* TComponent::FindComponent(std::string_view AName) const {
    if (AName.empty())
        return nullptr;
    for (TComponent* Each : FComponents)
        if (SameText(Each->FName, AName))
            return Each;
    return nullptr;
}

// The empty name skips both checks, so any number of siblings may be unnamed. The sibling check
// ignores case through FindComponent. Holder != this lets "edit1" become "Edit1": the search finds
// this component itself, and that is accepted.
void TComponent::SetName(const AnsiString& Value) {
    if (Value == FName)
        return;
    if (!Value.empty() && !IsIdentifier(Value))
        throw EComponentError("\"" + Value + "\" não é um nome de componente válido"_a);
    if (!Value.empty() && FOwner) {
        const TComponent* Holder = FOwner->FindComponent(Value);
        if (Holder && Holder != this)
            throw EComponentError("Já existe um componente chamado "_a + Value);
    }
    FName = Value;
}

// A component that already has an owner is moved: the old owner gets opRemove, then the new owner
// appends it and gets opInsert. The last one inserted is the first one DestroyComponents frees.
void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    Notification(AComponent, opInsert);
}

// Notification comes before removal, and Notification skips AComponent itself, so the component is
// not told about its own removal.
void TComponent::RemoveComponent(TComponent* AComponent) {
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    Erase(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

// Each component leaves the list before delete. Its destructor then finds FOwner null and does not
// call RemoveComponent a second time. With three owned components A, B, C, they go in the order C,
// B, A.
void TComponent::DestroyComponents() {
    // Last first, as the class library frees them; a component that asked for free
    // notification is told through RemoveComponent, the rest are just taken off the list.
    while (!FComponents.empty()) {
        TComponent* Instance = FComponents.back();
        if (Instance->FComponentState.Contains(csFreeNotification))
            RemoveComponent(Instance);
        else
            Remove(Instance);
        delete Instance;
    }
}

// The early return makes repeated calls cheap. The flag is never cleared, so CanFire stays false
// from here on for the whole subtree.
void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* Each : FComponents)
        Each->Destroying();
}

// The link goes both ways without duplicates. Both sides get csFreeNotification, which makes an
// owner's DestroyComponents use RemoveComponent and send the opRemove notice. Null and this
// component itself are ignored.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this)
        return;
    FComponentState.Include(csFreeNotification);
    AComponent->FComponentState.Include(csFreeNotification);
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

// Both directions are unlinked; the csFreeNotification flags stay set.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent)
        return;
    Erase(FFreeNotifies, AComponent);
    Erase(AComponent->FFreeNotifies, this);
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

// On opRemove the free-notification link is dropped first, so no pointer to a freed partner stays
// behind. The loop counts down from the last index and also works for an empty list. The I < size
// test guards against a child's Notification shrinking the list during the walk.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent)
        RemoveFreeNotification(AComponent);
    // The class library tells every owned component too, from the last.
    for (std::size_t I = FComponents.size(); I-- > 0;) {
        if (I < FComponents.size() && FComponents[I] != AComponent)
            FComponents[I]->Notification(AComponent, Operation);
    }
}

void TComponent::SetComponentState(TComponentStateItem Item, bool On) {
    if (On)
        FComponentState.Include(Item);
    else
        FComponentState.Exclude(Item);
}
