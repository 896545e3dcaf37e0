// TComObject: the reference count of a COM object, readable by the logic (a group answers
// "in use" from it), and the objects' live count for the tests' leak checks.
// TComClass<Ifaces...>: an object answering the listed interfaces. QueryInterface walks the
// list in order; IUnknown is the first interface's, so every QueryInterface for IUnknown
// gives the same pointer (the object's identity). An object answering interfaces of other
// objects (a delegate) or interfaces derived from one of the list overrides ExtraInterface.
#pragma once

#include "platform/com/Unknown.h"

#include <atomic>
#include <cstdint>

class TComObject {
public:
    TComObject();
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;
    virtual ~TComObject();

    std::uint32_t RefCount() const { return FRefCount; }

    // The live objects of the process.
    static long ObjetosVivos();

protected:
    std::uint32_t ObjAddRef() { return ++FRefCount; }
    std::uint32_t ObjRelease();

private:
    std::uint32_t FRefCount = 0;
};

template <class First, class... Rest>
class TComClass : public TComObject, public First, public Rest... {
public:
    HRESULT QueryInterface(REFIID Iid, void** Object) override {
        if (!Object)
            return E_POINTER;
        *Object = nullptr;
        if (Iid == IUnknown::IID_)
            *Object = static_cast<IUnknown*>(static_cast<First*>(this));
        else if (!Find<First, Rest...>(Iid, Object))
            *Object = ExtraInterface(Iid);
        if (!*Object)
            return E_NOINTERFACE;
        static_cast<IUnknown*>(*Object)->AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ObjAddRef(); }
    std::uint32_t Release() override { return ObjRelease(); }

    IUnknown* Unknown() { return static_cast<First*>(this); }

protected:
    // An interface not in the list (its pointer, without a reference), or null.
    virtual void* ExtraInterface(REFIID) { return nullptr; }

private:
    template <class I, class... More>
    bool Find(REFIID Iid, void** Object) {
        if (Iid == I::IID_) {
            *Object = static_cast<I*>(this);
            return true;
        }
        if constexpr (sizeof...(More) > 0)
            return Find<More...>(Iid, Object);
        return false;
    }
};

// Makes an object and hands out its first reference.
template <class T, class... Args>
TComPtr<T> MakeCom(Args&&... A) {
    return TComPtr<T>(new T(std::forward<Args>(A)...));
}
