// Connection points: how a client gives an object its callback sink. The object answers
// IConnectionPointContainer through a TConnectionPoints it owns; each point takes one sink
// (a second Advise is refused until the first is undone) and holds a reference to it. The
// points live and count their references with their object.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/Enumerators.h"

#include <memory>
#include <vector>

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    std::uint32_t dwCookie;
};

// {B196B287-BAB4-101A-B69C-00AA00341D07}
struct IEnumConnections : IUnknown {
    static constexpr IID IID_{0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT Next(std::uint32_t Celt, CONNECTDATA* Rgelt, std::uint32_t* Fetched) = 0;
    virtual HRESULT Skip(std::uint32_t Celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** Enum) = 0;
};

// {B196B286-BAB4-101A-B69C-00AA00341D07}
struct IConnectionPoint : IUnknown {
    static constexpr IID IID_{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT GetConnectionInterface(IID* Iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** Container) = 0;
    virtual HRESULT Advise(IUnknown* Sink, std::uint32_t* Cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t Cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** Enum) = 0;
};

// {B196B285-BAB4-101A-B69C-00AA00341D07}
struct IEnumConnectionPoints : IUnknown {
    static constexpr IID IID_{0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT Next(std::uint32_t Celt, IConnectionPoint** Rgelt, std::uint32_t* Fetched) = 0;
    virtual HRESULT Skip(std::uint32_t Celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** Enum) = 0;
};

// {B196B284-BAB4-101A-B69C-00AA00341D07}
struct IConnectionPointContainer : IUnknown {
    static constexpr IID IID_{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** Enum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID Iid, IConnectionPoint** Point) = 0;
};

class TConnectionPoint : public IConnectionPoint {
public:
    TConnectionPoint(IUnknown* Dono, const IID& Iid) : FDono(Dono), FIid(Iid) {}

    HRESULT QueryInterface(REFIID Iid, void** Object) override;
    std::uint32_t AddRef() override { return FDono->AddRef(); }
    std::uint32_t Release() override { return FDono->Release(); }

    HRESULT GetConnectionInterface(IID* Iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** Container) override;
    HRESULT Advise(IUnknown* Sink, std::uint32_t* Cookie) override;
    HRESULT Unadvise(std::uint32_t Cookie) override;
    HRESULT EnumConnections(IEnumConnections** Enum) override;

    const IID& Iid() const { return FIid; }
    // The advised sink (already asked for the point's interface), or empty.
    TComPtr<IUnknown> Sink() const { return FSink; }
    void Desconecta();

private:
    IUnknown* FDono;
    IID FIid;
    TComPtr<IUnknown> FSink;
    std::uint32_t FCookie = 0;
};

class TConnectionPoints {
public:
    // Dono is the object's IUnknown; it answers IConnectionPointContainer.
    explicit TConnectionPoints(IUnknown* Dono) : FDono(Dono) {}
    ~TConnectionPoints();
    TConnectionPoint* CreateConnectionPoint(const IID& Iid);
    TConnectionPoint* Find(const IID& Iid) const;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** Enum);
    HRESULT FindConnectionPoint(REFIID Iid, IConnectionPoint** Point);

private:
    IUnknown* FDono;
    std::vector<std::unique_ptr<TConnectionPoint>> FPontos;
};
