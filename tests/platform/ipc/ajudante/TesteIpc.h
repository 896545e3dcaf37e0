// A small interface for the transport's tests, with its proxy and stub, and the object that
// serves it: arithmetic, strings and VARIANTs both ways, a sink it calls back, and its
// reference count.
#pragma once

#include "platform/com/ClassFactory.h"
#include "platform/ipc/Proxy.h"

// {2B9D0C11-4E77-4A0C-9F1E-6A5B4C3D2E01}
struct ISinkTeste : IUnknown {
    static constexpr IID IID_{0x2B9D0C11, 0x4E77, 0x4A0C, {0x9F, 0x1E, 0x6A, 0x5B, 0x4C, 0x3D, 0x2E, 0x01}};
    virtual HRESULT Evento(std::int32_t N, LPCWSTR Texto) = 0;
};

// {2B9D0C11-4E77-4A0C-9F1E-6A5B4C3D2E02}
struct ITeste : IUnknown {
    static constexpr IID IID_{0x2B9D0C11, 0x4E77, 0x4A0C, {0x9F, 0x1E, 0x6A, 0x5B, 0x4C, 0x3D, 0x2E, 0x02}};
    virtual HRESULT Soma(std::int32_t A, const std::int32_t* B, std::int32_t* R) = 0;
    virtual HRESULT Eco(LPCWSTR S, const VARIANT* V, LPWSTR* SOut, VARIANT* VOut) = 0;
    // Keeps the sink (null lets it go).
    virtual HRESULT Guarda(ISinkTeste* Sink) = 0;
    // Calls the sink back N times; droppable ones may be dropped on a full queue.
    virtual HRESULT Dispara(std::int32_t N, BOOL Descartavel, std::int32_t Tamanho) = 0;
    // The object's reference count as the server sees it.
    virtual HRESULT Referencias(std::uint32_t* R) = 0;
    // A new object of its own.
    virtual HRESULT Outro(ITeste** Novo) = 0;
};

// {2B9D0C11-4E77-4A0C-9F1E-6A5B4C3D2E03}
constexpr CLSID CLSID_Teste{0x2B9D0C11, 0x4E77, 0x4A0C, {0x9F, 0x1E, 0x6A, 0x5B, 0x4C, 0x3D, 0x2E, 0x03}};

class TObjetoTeste : public TComClass<ITeste> {
public:
    HRESULT Soma(std::int32_t A, const std::int32_t* B, std::int32_t* R) override;
    HRESULT Eco(LPCWSTR S, const VARIANT* V, LPWSTR* SOut, VARIANT* VOut) override;
    HRESULT Guarda(ISinkTeste* Sink) override;
    HRESULT Dispara(std::int32_t N, BOOL Descartavel, std::int32_t Tamanho) override;
    HRESULT Referencias(std::uint32_t* R) override;
    HRESULT Outro(ITeste** Novo) override;
    TComPtr<ISinkTeste> Sink;
    static int Vivos;
    TObjetoTeste() { ++Vivos; }
    ~TObjetoTeste() override { --Vivos; }
};

// Registers ITeste and ISinkTeste with the transport, and the class's factory.
void RegistraTeste();
