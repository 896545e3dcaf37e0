// IUnknown, the root of every interface, and TComPtr, a holder of one reference.
// Every interface names its identifier as a static member IID, so QueryInterface and the
// holder can ask for it by type.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <utility>

// {00000000-0000-0000-C000-000000000046}
struct IUnknown {
    static constexpr IID IID_{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT QueryInterface(REFIID Iid, void** Object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

template <class T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit TComPtr(T* P) : FP(P) {
        if (FP)
            FP->AddRef();
    }
    TComPtr(const TComPtr& O) : TComPtr(O.FP) {}
    TComPtr(TComPtr&& O) noexcept : FP(std::exchange(O.FP, nullptr)) {}
    ~TComPtr() { Reset(); }
    TComPtr& operator=(const TComPtr& O) {
        TComPtr(O).Swap(*this);
        return *this;
    }
    TComPtr& operator=(TComPtr&& O) noexcept {
        TComPtr(std::move(O)).Swap(*this);
        return *this;
    }

    // Adopts a reference the caller already holds (an out parameter's).
    static TComPtr Attach(T* P) {
        TComPtr R;
        R.FP = P;
        return R;
    }
    T* Detach() { return std::exchange(FP, nullptr); }
    void Reset() {
        if (T* P = std::exchange(FP, nullptr))
            P->Release();
    }
    void Swap(TComPtr& O) noexcept { std::swap(FP, O.FP); }

    T* Get() const { return FP; }
    T* operator->() const { return FP; }
    T& operator*() const { return *FP; }
    explicit operator bool() const { return FP != nullptr; }
    // For out parameters: releases what it held.
    T** Put() {
        Reset();
        return &FP;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    // QueryInterface for another interface; empty when the object does not answer it.
    template <class U>
    TComPtr<U> As() const {
        TComPtr<U> R;
        if (FP)
            FP->QueryInterface(U::IID_, R.PutVoid());
        return R;
    }

private:
    T* FP = nullptr;
};

// QueryInterface of any interface pointer, typed.
template <class U, class T>
TComPtr<U> ComQuery(T* P) {
    TComPtr<U> R;
    if (P)
        P->QueryInterface(U::IID_, R.PutVoid());
    return R;
}
