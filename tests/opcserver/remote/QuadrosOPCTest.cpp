// The client sinks' callbacks as the transport carries them, byte for byte: frames built by
// hand from the documented layout (docs/ipc.md: scalars as their little-endian bytes, a
// presence byte before each nullable array, strings as their length in UTF-16 units, VARIANTs
// as their type and value), read by the registered stub into a real sink. A frame that cannot
// be read reaches no sink.
#include "opcserver/remote/ProxiesOPC.h"
#include "tests/opcserver/server/ClienteOPC.h"

#include "platform/ipc/Marshal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

void U16(TBytes& B, std::uint16_t V) {
    B.push_back(static_cast<std::uint8_t>(V));
    B.push_back(static_cast<std::uint8_t>(V >> 8));
}
void U32(TBytes& B, std::uint32_t V) {
    for (int I = 0; I < 4; ++I)
        B.push_back(static_cast<std::uint8_t>(V >> (8 * I)));
}
void U64(TBytes& B, std::uint64_t V) {
    for (int I = 0; I < 8; ++I)
        B.push_back(static_cast<std::uint8_t>(V >> (8 * I)));
}
void Presente(TBytes& B) { B.push_back(1); }
void Texto(TBytes& B, std::initializer_list<char16_t> T) {
    U32(B, static_cast<std::uint32_t>(T.size()));
    for (const char16_t C : T)
        U16(B, C);
}

// The frame of a call to the sink: the header the transport writes, then Corpo.
TBytes Quadro(const IID& Iid, std::uint16_t Metodo, const TBytes& Corpo) {
    Ipc::TWriter E(Ipc::THeader{Ipc::TKind::OneWay, Metodo, 1, 1, Iid});
    if (!Corpo.empty())
        E.PutBytes(Corpo.data(), Corpo.size());
    return E.Frame();
}

// Runs the registered stub of Iid on the sink; the reply's body (its HRESULT).
TBytes Atende(TSinkCliente& Sink, const IID& Iid, const TBytes& Q) {
    const Ipc::TStub* Stub = Ipc::StubOf(Iid);
    if (!Stub)
        throw std::logic_error("interface not registered");
    Ipc::TReader In(Q);
    Ipc::TWriter Out(Ipc::THeader{Ipc::TKind::Reply, In.Header().Method, 1, 1, Iid});
    IUnknown* Objeto = Iid == IOPCShutdown::IID_ ? static_cast<IUnknown*>(static_cast<IOPCShutdown*>(&Sink))
                                                 : static_cast<IUnknown*>(static_cast<IOPCDataCallback*>(&Sink));
    (*Stub)(Objeto, In.Header().Method, In, Out);
    In.ExpectEnd();
    // The frame: its length (4 bytes), the header, the body.
    const TBytes& R = Out.Frame();
    return TBytes(R.begin() + 4 + Ipc::HeaderSize, R.end());
}

TBytes Hr(HRESULT V) {
    TBytes B;
    U32(B, static_cast<std::uint32_t>(V));
    return B;
}

class QuadrosOPC : public testing::Test {
protected:
    void SetUp() override {
        RegistraInterfacesOPC();
        Sink = MakeCom<TSinkCliente>();
    }
    TComPtr<TSinkCliente> Sink;
};

TEST_F(QuadrosOPC, AWriteCompletionCarriesItsHandlesAndErrors) {
    TBytes C;
    U32(C, 7);           // transaction
    U32(C, 3);           // group
    U32(C, 1);           // master error S_FALSE
    U32(C, 2);           // count
    Presente(C);
    U32(C, 11);
    U32(C, 12);
    Presente(C);
    U32(C, 0);
    U32(C, 0xC0040007);  // OPC_E_UNKNOWNITEMID
    EXPECT_EQ(Atende(*Sink, IOPCDataCallback::IID_, Quadro(IOPCDataCallback::IID_, 3, C)), Hr(S_OK));
    ASSERT_EQ(Sink->Chamadas.size(), 1u);
    const TChamada& R = Sink->Chamadas[0];
    EXPECT_EQ(R.Metodo, "OnWriteComplete");
    EXPECT_EQ(R.Transacao, 7u);
    EXPECT_EQ(R.Grupo, 3u);
    EXPECT_EQ(R.Erro, S_FALSE);
    EXPECT_EQ(R.Clientes, (std::vector<OPCHANDLE>{11, 12}));
    EXPECT_EQ(R.Erros, (std::vector<HRESULT>{S_OK, OPC_E_UNKNOWNITEMID}));
}

TEST_F(QuadrosOPC, ADataChangeCarriesValuesQualitiesAndTimes) {
    TBytes C;
    U32(C, 0);    // transaction: a change of the tick
    U32(C, 5);    // group
    U32(C, 0);    // master quality
    U32(C, 0);    // master error
    U32(C, 1);    // count
    Presente(C);
    U32(C, 42);   // client handle
    Presente(C);
    U16(C, VT_I4);
    U32(C, 99);
    Presente(C);
    U16(C, 192);  // OPC_QUALITY_GOOD
    Presente(C);
    U64(C, 0x01D0000012345678ull);
    Presente(C);
    U32(C, 0);
    EXPECT_EQ(Atende(*Sink, IOPCDataCallback::IID_, Quadro(IOPCDataCallback::IID_, 1, C)), Hr(S_OK));
    ASSERT_EQ(Sink->Chamadas.size(), 1u);
    const TChamada& R = Sink->Chamadas[0];
    EXPECT_EQ(R.Metodo, "OnDataChange");
    EXPECT_EQ(R.Grupo, 5u);
    EXPECT_EQ(R.Clientes, (std::vector<OPCHANDLE>{42}));
    ASSERT_EQ(R.Valores.size(), 1u);
    EXPECT_EQ(R.Valores[0].Type(), VT_I4);
    EXPECT_EQ(R.Valores[0].Raw().lVal, 99);
    EXPECT_EQ(R.Qualidades, (std::vector<WORD>{192}));
    ASSERT_EQ(R.Horas.size(), 1u);
    EXPECT_EQ(R.Horas[0].Valor(), 0x01D0000012345678ull);
}

TEST_F(QuadrosOPC, ACancelCompletionAndAShutdownRequest) {
    TBytes C;
    U32(C, 9);
    U32(C, 4);
    EXPECT_EQ(Atende(*Sink, IOPCDataCallback::IID_, Quadro(IOPCDataCallback::IID_, 4, C)), Hr(S_OK));
    TBytes S;
    Texto(S, {u'f', u'i', u'm'});
    EXPECT_EQ(Atende(*Sink, IOPCShutdown::IID_, Quadro(IOPCShutdown::IID_, 1, S)), Hr(S_OK));
    ASSERT_EQ(Sink->Chamadas.size(), 2u);
    EXPECT_EQ(Sink->Chamadas[0].Metodo, "OnCancelComplete");
    EXPECT_EQ(Sink->Chamadas[0].Transacao, 9u);
    EXPECT_EQ(Sink->Chamadas[0].Grupo, 4u);
    EXPECT_EQ(Sink->Chamadas[1].Metodo, "ShutdownRequest");
    EXPECT_EQ(Sink->Chamadas[1].Texto, "fim");
}

TEST_F(QuadrosOPC, AMethodNoSinkHasIsNotImplemented) {
    EXPECT_EQ(Atende(*Sink, IOPCDataCallback::IID_, Quadro(IOPCDataCallback::IID_, 9, {})), Hr(E_NOTIMPL));
    EXPECT_EQ(Atende(*Sink, IOPCShutdown::IID_, Quadro(IOPCShutdown::IID_, 2, {})), Hr(E_NOTIMPL));
    EXPECT_TRUE(Sink->Chamadas.empty());
}

// A count whose arrays are absent: the stub answers E_INVALIDARG and the sink, which would
// read that many entries, is never called.
TEST_F(QuadrosOPC, ACountWithoutItsArraysReachesNoSink) {
    // A data change or read completion of N entries; with UmHandle only its handles' array
    // is there, of one entry.
    auto Mudanca = [](std::uint32_t N, bool UmHandle) {
        TBytes C;
        U32(C, 0);
        U32(C, 5);
        U32(C, 0);
        U32(C, 0);
        U32(C, N);
        if (UmHandle) {
            Presente(C);
            U32(C, 42);
        } else {
            C.push_back(0);
        }
        for (int I = 0; I < 4; ++I) // values, qualities, times, errors
            C.push_back(0);
        return C;
    };
    TBytes Escrita;
    U32(Escrita, 7);
    U32(Escrita, 3);
    U32(Escrita, 0);
    U32(Escrita, 0xFFFFFFFF);
    Escrita.push_back(0);
    Escrita.push_back(0);
    struct Caso {
        const char* Por;
        std::uint16_t Metodo;
        TBytes Corpo;
    };
    const Caso Casos[] = {
        {"a data change of 2^30 entries and no arrays", 1, Mudanca(1u << 30, false)},
        {"a read completion of 2^32-1 entries and no arrays", 2, Mudanca(0xFFFFFFFF, false)},
        {"one handle and no values, qualities, times or errors", 1, Mudanca(1, true)},
        {"a write completion of 2^32-1 entries and no arrays", 3, Escrita},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Por);
        EXPECT_EQ(Atende(*Sink, IOPCDataCallback::IID_, Quadro(IOPCDataCallback::IID_, C.Metodo, C.Corpo)),
                  Hr(E_INVALIDARG));
    }
    EXPECT_TRUE(Sink->Chamadas.empty());
}

TEST_F(QuadrosOPC, FramesThatCannotBeReadReachNoSink) {
    auto Escrita = [](std::uint32_t N, std::uint8_t Presenca, int Entradas) {
        TBytes C;
        U32(C, 7);
        U32(C, 3);
        U32(C, 0);
        U32(C, N);
        C.push_back(Presenca);
        for (int I = 0; I < Entradas; ++I)
            U32(C, 11);
        Presente(C);
        for (int I = 0; I < Entradas; ++I)
            U32(C, 0);
        return C;
    };
    TBytes Cortada = Escrita(2, 1, 2);
    Cortada.resize(Cortada.size() - 3);
    TBytes TextoLongo;
    U32(TextoLongo, 1000);
    U16(TextoLongo, u'a');
    TBytes TextoImpar;
    U32(TextoImpar, 1);
    TextoImpar.push_back('a');
    struct Caso {
        const char* Por;
        IID Iid;
        std::uint16_t Metodo;
        TBytes Corpo;
    };
    const Caso Casos[] = {
        {"cut inside the errors", IOPCDataCallback::IID_, 3, Cortada},
        {"a presence byte that is neither 0 nor 1", IOPCDataCallback::IID_, 3, Escrita(2, 2, 2)},
        {"a count longer than the frame", IOPCDataCallback::IID_, 3, Escrita(0x40000000, 1, 2)},
        {"no arguments at all", IOPCDataCallback::IID_, 4, {}},
        {"half a group handle", IOPCDataCallback::IID_, 4, {9, 0, 0, 0, 4, 0}},
        {"a string longer than the frame", IOPCShutdown::IID_, 1, TextoLongo},
        {"half a UTF-16 unit", IOPCShutdown::IID_, 1, TextoImpar},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Por);
        EXPECT_THROW(Atende(*Sink, C.Iid, Quadro(C.Iid, C.Metodo, C.Corpo)), Ipc::EInvalidFrame);
    }
    EXPECT_TRUE(Sink->Chamadas.empty());
}

} // namespace
