// TComponent: the class library's owned component. The owner frees what it owns, in reverse
// order of insertion; components are found by name; free notifications tell others of a free.
#pragma once

#include "platform/gui/Set.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

enum TComponentStateItem : std::uint8_t {
    csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
    csFixups, csFreeNotification, csInline, csDesignInstance,
};

using TComponentState = TSet<TComponentStateItem>;

enum TOperation : std::uint8_t { opInsert, opRemove };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const AnsiString& Name() const { return FName; }
    // Raises EComponentError for a name that is not an identifier or that a sibling holds.
    void SetName(const AnsiString& Value);
    TComponentState ComponentState() const { return FComponentState; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const;
    int ComponentIndex() const;
    // Case-insensitive, among the components this one owns; nullptr when none.
    TComponent* FindComponent(std::string_view AName) const;

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();
    // Marks this component and all it owns csDestroying, for good: from then on none of their
    // events reaches a handler (see CanFire), whatever the owner left assigned.
    void Destroying();
    // False once the destruction began: where an event is fired, a handler is called only
    // while this holds. A handler is its owner's, and the owner's own part of the object may
    // already be gone.
    bool CanFire() const { return !FComponentState.Contains(csDestroying); }

    // AComponent's free reaches this one's Notification(AComponent, opRemove), and back.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // The class library's Free: the one way to free a component before its owner does.
    void Free();
    // Every delete of a component, by whatever pointer and by the owner too, marks it (and
    // what it owns) destroying before the first destructor runs, the most derived one, as the
    // class library's BeforeDestruction does. A component on the stack or a member is marked
    // by the library's own destructors, once the part above them is gone.
    void operator delete(TComponent* Component, std::destroying_delete_t);

    // Called once everything the constructor of the owning form set is in place.
    virtual void Loaded();

    std::intptr_t Tag = 0;

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    void SetComponentState(TComponentStateItem Item, bool On);

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    AnsiString FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
};

// Frees the component and clears the pointer, as the class library's FreeAndNil does.
template <class T>
void FreeAndNil(T*& Component) {
    T* Old = Component;
    Component = nullptr;
    if (Old)
        Old->Free();
}
