// The standard's enumerators of strings and objects, and TEnumLista, an enumerator over a
// copy of a list. Next hands out from the position on: S_OK when it gave all it was asked,
// S_FALSE when the list ended first; the count fetched must be asked for, and asking for
// nothing is refused. Skip past the end stops at the end with S_FALSE. A clone starts over.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/TaskMem.h"

#include <vector>

// {00000100-0000-0000-C000-000000000046}
struct IEnumUnknown : IUnknown {
    static constexpr IID IID_{0x00000100, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT Next(std::uint32_t Celt, IUnknown** Rgelt, std::uint32_t* Fetched) = 0;
    virtual HRESULT Skip(std::uint32_t Celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumUnknown** Enum) = 0;
};

// {00000101-0000-0000-C000-000000000046}
struct IEnumString : IUnknown {
    static constexpr IID IID_{0x00000101, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT Next(std::uint32_t Celt, LPWSTR* Rgelt, std::uint32_t* Fetched) = 0;
    virtual HRESULT Skip(std::uint32_t Celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumString** Enum) = 0;
};

// Entrega(Item, Out) writes one entry for the caller (a copy it owns); false when it cannot.
template <class IEnum, class TItem, class TOut, auto Entrega>
class TEnumLista : public TComClass<IEnum> {
public:
    explicit TEnumLista(std::vector<TItem> Lista) : FLista(std::move(Lista)) {}

    HRESULT Next(std::uint32_t Celt, TOut* Rgelt, std::uint32_t* Fetched) override {
        if (Fetched)
            *Fetched = 0;
        if (Celt == 0 || !Fetched || !Rgelt)
            return E_INVALIDARG;
        std::uint32_t Dados = 0;
        while (Dados < Celt && FPos < FLista.size()) {
            if (!Entrega(FLista[FPos], &Rgelt[Dados]))
                break;
            ++Dados;
            ++FPos;
        }
        *Fetched = Dados;
        return Dados == Celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(std::uint32_t Celt) override {
        if (FPos + Celt > FLista.size()) {
            FPos = FLista.size();
            return S_FALSE;
        }
        FPos += Celt;
        return S_OK;
    }
    HRESULT Reset() override {
        FPos = 0;
        return S_OK;
    }
    HRESULT Clone(IEnum** Enum) override {
        if (!Enum)
            return E_POINTER;
        *Enum = MakeCom<TEnumLista>(FLista).Detach();
        return S_OK;
    }

    std::size_t Posicao() const { return FPos; }

private:
    std::vector<TItem> FLista;
    std::size_t FPos = 0;
};

namespace EnumDetail {
bool EntregaTexto(const AnsiString& Texto, LPWSTR* Out);
bool EntregaUnknown(const TComPtr<IUnknown>& P, IUnknown** Out);
} // namespace EnumDetail

// Over copies of the texts: each comes out as a task-memory wide string.
using TEnumString = TEnumLista<IEnumString, AnsiString, LPWSTR, &EnumDetail::EntregaTexto>;
// Holding a reference to each object; each comes out with a reference for the caller.
using TEnumUnknown = TEnumLista<IEnumUnknown, TComPtr<IUnknown>, IUnknown*, &EnumDetail::EntregaUnknown>;
