// Replies a damaged or hostile server may send, read by the client's real proxies on a real
// socket: the test is the other end of a socket pair and writes each reply before the call
// that waits for it. A reply that cannot be read whole closes the connection, answers
// RPC_E_DISCONNECTED, leaves every output null and frees whatever was decoded before the
// damage (strings, VARIANTs, blobs, structures, proxies of objects); a reply that reads whole
// hands its outputs over. Valid replies are made by the stubs' own encoders; the corrupt ones
// are a table of named damages and, as a fuzz target, every cut and random bytes of each.
#include "opcserver/remote/CodecOPC.h"
#include "opcserver/remote/ProxiesOPC.h"
#include "platform/ipc/Socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;
using Ipc::TWriter;

// The object the test serves as the client sees it: object 1, answering these interfaces.
const std::vector<IID> IidsDoObjeto = {
    IOPCServer::IID_,    IOPCCommon::IID_,      IOPCItemProperties::IID_,   IOPCGroupStateMgt::IID_,
    IOPCItemMgt::IID_,   IOPCSyncIO::IID_,      IEnumOPCItemAttributes::IID_, IEnumString::IID_,
    IConnectionPointContainer::IID_,
};

// A reference to an object of the sender (the test): its number and what it answers.
void PoeReferencia(TWriter& E, std::uint32_t Id, const std::vector<IID>& Iids) {
    // Writes the leading byte 1, the object number, then the interface count as a single byte and
    // each IID; a list longer than 255 would wrap its count, so the references here stay short.
    E.Put<std::uint8_t>(1);
    E.Put(Id);
    E.Put(static_cast<std::uint8_t>(Iids.size()));
    for (const IID& I : Iids)
        E.PutGuid(I);
}

// The body of a reply (its HRESULT and outputs) that Escreve writes with the real encoders.
TBytes Corpo(const std::function<void(TWriter&)>& Escreve) {
    // Call number 0 is a placeholder: only the body is kept, and Responde wraps it again under the
    // real call number.
    TWriter E(Ipc::THeader{Ipc::TKind::Reply, 0, 0, 0, {}});
    // The body always starts with the 4-byte S_OK; the fuzz test depends on this, since it leaves
    // the first 4 bytes alone so the HRESULT survives.
    E.Put(S_OK);
    Escreve(E);
    const TBytes& Q = E.Frame();
    // Drops the 4 leading bytes and the header from the finished frame, so the bytes start at the
    // HRESULT and the cases can cut or extend them freely.
    return TBytes(Q.begin() + 4 + Ipc::HeaderSize, Q.end());
}

// One client connection whose server end is the test's.
class TPar {
public:
    // Fd[0] goes to the client's transport inside the connection; Fd[1] stays with the test, which
    // plays the server by writing replies to it and reading calls from it.
    TPar() {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Fd) != 0)
            throw std::runtime_error("socketpair");
        // The connection is shared, so the proxies made over it can share it too; its transport
        // owns Fd[0], and only Fd[1] is closed here.
        Conexao = std::make_shared<TConnection>(std::make_unique<Ipc::TSocketTransport>(Fd[0]), false);
        // Caps a client wait at 5000 ms, so a reply the decoder keeps waiting on fails the case
        // instead of hanging the suite.
        Conexao->TimeLimitMs = 5000;
    }
    ~TPar() {
        // Disconnects before dropping the connection and before closing the test's end, so the
        // client is torn down through its own path rather than by a peer hang-up.
        Conexao->Disconnect();
        Conexao.reset();
        ::close(Fd[1]);
    }
    // The reply to call Numero, written before the client waits for it.
    void Responde(std::uint32_t Numero, const TBytes& C) {
        // An empty C gives a frame with only its header and no HRESULT; this is the "nothing, not
        // even its HRESULT" case.
        TWriter E(Ipc::THeader{Ipc::TKind::Reply, 0, Numero, 0, {}});
        if (!C.empty())
            E.PutBytes(C.data(), C.size());
        const TBytes& Q = E.Frame();
        // write may send only part of the frame, so the loop keeps going until every byte is out;
        // an error or zero return throws instead of spinning.
        for (std::size_t Feito = 0; Feito < Q.size();) {
            const ssize_t N = ::write(Fd[1], Q.data() + Feito, Q.size() - Feito);
            if (N <= 0)
                throw std::runtime_error("write");
            Feito += static_cast<std::size_t>(N);
        }
    }
    // What the client sent (calls, references) is read away.
    void Drena() {
        // Reads with MSG_DONTWAIT and stops as soon as recv returns 0 or -1 (nothing waiting), so
        // it never blocks. Draining keeps the client's calls from piling up in the socket buffer.
        std::uint8_t B[4096];
        while (::recv(Fd[1], B, sizeof B, MSG_DONTWAIT) > 0) {
        }
    }
    // The test's object through its proxy (call 1).
    TComPtr<IUnknown> Objeto() {
        // The reply to call 1, the CreateObject below, is written first because CreateObject
        // blocks until it reads its reply. It carries a reference to object 1 answering
        // IidsDoObjeto.
        Responde(1, Corpo([](TWriter& E) { PoeReferencia(E, 1, IidsDoObjeto); }));
        // A null O here fails the EXPECT_EQ, and Roda then returns E_UNEXPECTED.
        TComPtr<IUnknown> O;
        EXPECT_EQ(Conexao->CreateObject(CLSID{}, IUnknown::IID_, O.PutVoid()), S_OK);
        Drena();
        return O;
    }

    // Both ends start at -1 and the constructor throws if socketpair fails.
    int Fd[2] = {-1, -1};
    // Owns the client side; dropping it in the destructor releases what the connection holds
    // before Roda counts memory and objects.
    std::shared_ptr<TConnection> Conexao;
};

// Returns a pointer that is not null, is aligned for T, and points at no object (its address
// equals alignof(T)). A Chama can then see whether the proxy overwrote an output, and it must
// never free or dereference this pointer itself.
template <class T>
T* Sujo() {
    return reinterpret_cast<T*>(alignof(T));
}

// Copies Entradas into a fresh block from the task allocator, the form in which the reply builders
// hand array outputs to the CodecOPC encoders.
template <class T>
T* Bloco(std::initializer_list<T> Entradas) {
    auto* P = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * Entradas.size()));
    std::copy(Entradas.begin(), Entradas.end(), P);
    return P;
}

// Builds a VT_BSTR VARIANT holding a new BSTR copy of S; the VARIANT owns that string, so whoever
// ends up holding it must VariantClear it.
VARIANT Texto(const char16_t* S) {
    VARIANT V;
    VariantInit(&V);
    V.vt = VT_BSTR;
    V.bstrVal = SysAllocString(S);
    return V;
}

// One method with outputs: its valid reply, and the call (call 2) with every output set to
// something else than null first. Chama answers the HRESULT; on RPC_E_DISCONNECTED Nulas
// says whether every output came back null, otherwise Chama frees what it received.
struct TMetodo {
    // Used as the test's parameter name, so it must stay a valid gtest name with no spaces.
    const char* Nome;
    // Builds a fresh valid reply body on each call; the damage cases and the fuzz test cut or
    // change its bytes.
    std::function<TBytes()> Resposta;
    // Gets the proxy of object 1, queries the interface it needs, and makes call 2.
    std::function<HRESULT(IUnknown* Objeto, bool& Nulas)> Chama;
};

// Lets gtest print a TMetodo parameter by its name instead of dumping its bytes.
void PrintTo(const TMetodo& M, std::ostream* Os) { *Os << M.Nome; }

const std::vector<TMetodo>& Metodos() {
    // Built once on first use and shared by the parameterised suite, the damage table and the fuzz
    // test.
    static const std::vector<TMetodo> T = {
        {"GetStatus",
         [] {
             return Corpo([](TWriter& E) {
                 // Allocated with the task allocator and zeroed, so every pointer field the
                 // builder does not set is null; szVendorInfo is the only string it carries.
                 auto* S = static_cast<OPCSERVERSTATUS*>(CoTaskMemAlloc(sizeof(OPCSERVERSTATUS)));
                 std::memset(static_cast<void*>(S), 0, sizeof *S);
                 S->dwServerState = OPC_STATUS_RUNNING;
                 S->wMajorVersion = 1;
                 S->szVendorInfo = TaskMemWideCopy(u"ZENT");
                 CodecOPC::PutEstadoServidor(E, S);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             // On a good reply, both S and its vendor string belong to the caller and are freed
             // here; on RPC_E_DISCONNECTED only the null check is made.
             OPCSERVERSTATUS* S = Sujo<OPCSERVERSTATUS>();
             const HRESULT Hr = ComQuery<IOPCServer>(O)->GetStatus(&S);
             Nulas = !S;
             if (Hr != RPC_E_DISCONNECTED && S) {
                 CoTaskMemFree(S->szVendorInfo);
                 CoTaskMemFree(S);
             }
             return Hr;
         }},
        {"AddGroup",
         [] {
             return Corpo([](TWriter& E) {
                 // Handle 7 and rate 1000 come before the reference; the damage case below
                 // rebuilds this same order by hand.
                 E.Put<OPCHANDLE>(7);
                 E.Put<DWORD>(1000);
                 // Object 2 is a second remote object; on success the caller gets a proxy for it
                 // and must Release it so Roda's live-object count balances.
                 PoeReferencia(E, 2, {IOPCGroupStateMgt::IID_, IOPCItemMgt::IID_});
             });
         },
         [](IUnknown* O, bool& Nulas) {
             // Starts the scalar outputs at 99 so that a zero afterwards shows the proxy cleared
             // them rather than leaving them untouched.
             OPCHANDLE H = 99;
             DWORD Taxa = 99;
             IUnknown* G = Sujo<IUnknown>();
             const HRESULT Hr = ComQuery<IOPCServer>(O)->AddGroup(u"g", TRUE, 1000, 1, nullptr, nullptr, 0, &H, &Taxa,
                                                                  IOPCItemMgt::IID_, &G);
             Nulas = H == 0 && Taxa == 0 && !G;
             if (Hr != RPC_E_DISCONNECTED && G)
                 G->Release();
             return Hr;
         }},
        {"GetErrorString",
         [] { return Corpo([](TWriter& E) { CodecOPC::PutWStrOut(E, TaskMemWideCopy(u"texto do erro")); }); },
         [](IUnknown* O, bool& Nulas) {
             // LPWSTR is a pointer to char16_t, so the dirty value is made for char16_t.
             LPWSTR S = Sujo<char16_t>();
             const HRESULT Hr = ComQuery<IOPCServer>(O)->GetErrorString(E_FAIL, 0, &S);
             Nulas = !S;
             if (Hr != RPC_E_DISCONNECTED)
                 CoTaskMemFree(S);
             return Hr;
         }},
        {"QueryAvailableLocaleIDs",
         [] {
             return Corpo([](TWriter& E) {
                 // The count comes first, then the array encoded for 2 entries; a cut of 2 bytes
                 // takes off the back of the second LCID.
                 E.Put<DWORD>(2);
                 CodecOPC::PutScalarsOut(E, Bloco<LCID>({2048, 1024}), 2);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             // N starts at 9 so a refused reply has to zero it for Nulas to hold.
             DWORD N = 9;
             LCID* L = Sujo<LCID>();
             const HRESULT Hr = ComQuery<IOPCCommon>(O)->QueryAvailableLocaleIDs(&N, &L);
             Nulas = N == 0 && !L;
             if (Hr != RPC_E_DISCONNECTED)
                 CoTaskMemFree(L);
             return Hr;
         }},
        {"SyncRead",
         [] {
             return Corpo([](TWriter& E) {
                 // Value-initialised so every field the loop leaves alone is zero, with no VARIANT
                 // left uninitialised.
                 OPCITEMSTATE S[3]{};
                 for (int I = 0; I < 3; ++I) {
                     S[I].hClient = static_cast<OPCHANDLE>(I + 1);
                     S[I].wQuality = OPC_QUALITY_GOOD;
                     // The middle entry holds a longer text, so the entries differ in length and a
                     // cut or changed byte lands in different places.
                     S[I].vDataValue = Texto(I == 1 ? u"valor longo de uma leitura" : u"v");
                 }
                 CodecOPC::PutStructsOut(E, Bloco<OPCITEMSTATE>({S[0], S[1], S[2]}), 3, CodecOPC::PutEstado);
                 CodecOPC::PutScalarsOut(E, Bloco<HRESULT>({S_OK, S_OK, S_OK}), 3);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             // The three handles match the three states and errors the reply returns.
             const OPCHANDLE H[3] = {1, 2, 3};
             OPCITEMSTATE* S = Sujo<OPCITEMSTATE>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = ComQuery<IOPCSyncIO>(O)->Read(OPC_DS_CACHE, 3, H, &S, &E);
             Nulas = !S && !E;
             if (Hr != RPC_E_DISCONNECTED) {
                 // Each state's VARIANT holds a BSTR that must be cleared before the array is
                 // freed; the S check skips the loop when the proxy returned no array.
                 for (int I = 0; S && I < 3; ++I)
                     VariantClear(&S[I].vDataValue);
                 CoTaskMemFree(S);
                 CoTaskMemFree(E);
             }
             return Hr;
         }},
        {"AddItems",
         [] {
             return Corpo([](TWriter& E) {
                 OPCITEMRESULT R[2]{};
                 for (int I = 0; I < 2; ++I) {
                     R[I].hServer = static_cast<OPCHANDLE>(I + 1);
                     R[I].dwBlobSize = 5;
                     // Each result gets its own 5-byte blob, which the caller frees entry by entry
                     // along with the array.
                     R[I].pBlob = Bloco<std::uint8_t>({1, 2, 3, 4, 5});
                 }
                 CodecOPC::PutStructsOut(E, Bloco<OPCITEMRESULT>({R[0], R[1]}), 2, CodecOPC::PutResultado);
                 CodecOPC::PutScalarsOut(E, Bloco<HRESULT>({S_OK, S_OK}), 2);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             std::u16string A = u"TEMP", B = u"NIVEL";
             // A and B outlive the call and give the item IDs writable storage, since the struct
             // field is not const.
             const OPCITEMDEF D[2] = {{nullptr, A.data(), TRUE, 1, 0, nullptr, VT_EMPTY, 0},
                                      {nullptr, B.data(), TRUE, 2, 0, nullptr, VT_EMPTY, 0}};
             OPCITEMRESULT* R = Sujo<OPCITEMRESULT>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = ComQuery<IOPCItemMgt>(O)->AddItems(2, D, &R, &E);
             Nulas = !R && !E;
             if (Hr != RPC_E_DISCONNECTED) {
                 // Frees each entry's blob before the array that holds it.
                 for (int I = 0; R && I < 2; ++I)
                     CoTaskMemFree(R[I].pBlob);
                 CoTaskMemFree(R);
                 CoTaskMemFree(E);
             }
             return Hr;
         }},
        {"QueryAvailableProperties",
         [] {
             return Corpo([](TWriter& E) {
                 // One count covers three arrays: ids, descriptions and types, in that order; a
                 // cut of 3 bytes lands inside the VARTYPE array.
                 E.Put<DWORD>(2);
                 CodecOPC::PutScalarsOut(E, Bloco<DWORD>({1, 2}), 2);
                 CodecOPC::PutTextosOut(E, Bloco<LPWSTR>({TaskMemWideCopy(u"Item Canonical Data Type"),
                                                          TaskMemWideCopy(u"Item Value")}),
                                        2);
                 CodecOPC::PutScalarsOut(E, Bloco<VARTYPE>({VT_I2, VT_R8}), 2);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             DWORD N = 9;
             DWORD* Ids = Sujo<DWORD>();
             LPWSTR* Ds = Sujo<LPWSTR>();
             VARTYPE* Ts = Sujo<VARTYPE>();
             const HRESULT Hr = ComQuery<IOPCItemProperties>(O)->QueryAvailableProperties(u"TEMP", &N, &Ids, &Ds, &Ts);
             // All four outputs are checked, so a refused reply that filled even one of them fails
             // Nulas.
             Nulas = N == 0 && !Ids && !Ds && !Ts;
             if (Hr != RPC_E_DISCONNECTED) {
                 // Only the descriptions are owned strings; ids and types are plain arrays freed
                 // whole.
                 for (DWORD I = 0; Ds && I < 2; ++I)
                     CoTaskMemFree(Ds[I]);
                 CoTaskMemFree(Ids);
                 CoTaskMemFree(Ds);
                 CoTaskMemFree(Ts);
             }
             return Hr;
         }},
        {"GetItemProperties",
         [] {
             return Corpo([](TWriter& E) {
                 VARIANT Um;
                 VariantInit(&Um);
                 Um.vt = VT_I4;
                 Um.lVal = 5;
                 // Mixes two BSTR VARIANTs around a VT_I4, so a decoder that fails part-way has
                 // both a VARIANT needing clearing and one that does not.
                 CodecOPC::PutVariantsOut(E, Bloco<VARIANT>({Texto(u"primeiro"), Um, Texto(u"terceiro")}), 3);
                 CodecOPC::PutScalarsOut(E, Bloco<HRESULT>({S_OK, S_OK, S_OK}), 3);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             const DWORD Ids[3] = {1, 2, 3};
             VARIANT* V = Sujo<VARIANT>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = ComQuery<IOPCItemProperties>(O)->GetItemProperties(u"TEMP", 3, Ids, &V, &E);
             Nulas = !V && !E;
             if (Hr != RPC_E_DISCONNECTED) {
                 for (int I = 0; V && I < 3; ++I)
                     VariantClear(&V[I]);
                 CoTaskMemFree(V);
                 CoTaskMemFree(E);
             }
             return Hr;
         }},
        {"LookupItemIDs",
         [] {
             return Corpo([](TWriter& E) {
                 // Three separate copies, so each string is a block of its own that the caller
                 // frees one by one.
                 CodecOPC::PutTextosOut(
                     E, Bloco<LPWSTR>({TaskMemWideCopy(u"TEMP"), TaskMemWideCopy(u"TEMP"), TaskMemWideCopy(u"TEMP")}),
                     3);
                 CodecOPC::PutScalarsOut(E, Bloco<HRESULT>({S_OK, S_OK, S_OK}), 3);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             const DWORD Ids[3] = {1, 2, 3};
             LPWSTR* T = Sujo<LPWSTR>();
             HRESULT* E = Sujo<HRESULT>();
             const HRESULT Hr = ComQuery<IOPCItemProperties>(O)->LookupItemIDs(u"TEMP", 3, Ids, &T, &E);
             Nulas = !T && !E;
             if (Hr != RPC_E_DISCONNECTED) {
                 for (int I = 0; T && I < 3; ++I)
                     CoTaskMemFree(T[I]);
                 CoTaskMemFree(T);
                 CoTaskMemFree(E);
             }
             return Hr;
         }},
        {"GroupGetState",
         [] {
             return Corpo([](TWriter& E) {
                 // Fields in the order the proxy reads them: rate, active, name, bias, deadband,
                 // locale, then client and server handles; a cut of 14 bytes takes the fields
                 // after the name.
                 E.Put<DWORD>(1000);
                 E.Put<BOOL>(TRUE);
                 CodecOPC::PutWStrOut(E, TaskMemWideCopy(u"grupo"));
                 E.Put<std::int32_t>(-180);
                 E.Put<float>(0.5f);
                 E.Put<LCID>(2048);
                 E.Put<OPCHANDLE>(3);
                 E.Put<OPCHANDLE>(4);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             // Every output starts at 9 so Nulas shows the proxy zeroed each one on a refused
             // reply.
             DWORD Taxa = 9;
             BOOL Ativo = 9;
             LPWSTR Nome = Sujo<char16_t>();
             std::int32_t Bias = 9;
             float Banda = 9;
             LCID Lcid = 9;
             OPCHANDLE Hc = 9, Hs = 9;
             const HRESULT Hr =
                 ComQuery<IOPCGroupStateMgt>(O)->GetState(&Taxa, &Ativo, &Nome, &Bias, &Banda, &Lcid, &Hc, &Hs);
             // Checks the name and all seven scalar fields, so a partial clear on refusal fails
             // it.
             Nulas = !Nome && Taxa == 0 && Ativo == 0 && Bias == 0 && Banda == 0 && Lcid == 0 && Hc == 0 && Hs == 0;
             if (Hr != RPC_E_DISCONNECTED)
                 CoTaskMemFree(Nome);
             return Hr;
         }},
        {"ItemAttributesNext",
         [] {
             return Corpo([](TWriter& E) {
                 E.Put<DWORD>(2); // fetched, before the entries
                 OPCITEMATTRIBUTES A[2]{};
                 for (int I = 0; I < 2; ++I) {
                     // An empty access path is still an allocated string, so every entry has two
                     // strings, a blob and a VARIANT to free.
                     A[I].szAccessPath = TaskMemWideCopy(u"");
                     A[I].szItemID = TaskMemWideCopy(I ? u"NIVEL" : u"TEMP");
                     A[I].dwBlobSize = 2;
                     A[I].pBlob = Bloco<std::uint8_t>({9, 8});
                     A[I].vEUInfo = Texto(u"unidade");
                 }
                 CodecOPC::PutStructsOut(E, Bloco<OPCITEMATTRIBUTES>({A[0], A[1]}), 2, CodecOPC::PutAtributos);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             OPCITEMATTRIBUTES* A = Sujo<OPCITEMATTRIBUTES>();
             DWORD Vieram = 9;
             const HRESULT Hr = ComQuery<IEnumOPCItemAttributes>(O)->Next(2, &A, &Vieram);
             // Checks both the array and the fetched count.
             Nulas = !A && Vieram == 0;
             if (Hr != RPC_E_DISCONNECTED) {
                 for (int I = 0; A && I < 2; ++I) {
                     // Frees each entry's two strings and blob and clears its VARIANT before
                     // freeing the array itself.
                     CoTaskMemFree(A[I].szAccessPath);
                     CoTaskMemFree(A[I].szItemID);
                     CoTaskMemFree(A[I].pBlob);
                     VariantClear(&A[I].vEUInfo);
                 }
                 CoTaskMemFree(A);
             }
             return Hr;
         }},
        {"StringsNext",
         [] {
             return Corpo([](TWriter& E) {
                 // Three strings follow the count, then the byte 1 and the uint32 3 the proxy
                 // reads after them.
                 E.Put<std::uint32_t>(3);
                 for (const char16_t* S : {u"TEMP", u"NIVEL", u"MSG"})
                     E.PutWStr(S);
                 E.Put<std::uint8_t>(1);
                 E.Put<std::uint32_t>(3);
             });
         },
         [](IUnknown* O, bool& Nulas) {
             // IEnumString::Next fills the caller's own array, so no array pointer is returned;
             // only Vieram shows whether anything was handed over.
             LPWSTR S[3] = {Sujo<char16_t>(), Sujo<char16_t>(), Sujo<char16_t>()};
             std::uint32_t Vieram = 9;
             const HRESULT Hr = ComQuery<IEnumString>(O)->Next(3, S, &Vieram);
             // Refusal is judged by Vieram alone, because the three slots are the caller's and
             // only the first Vieram of them are owned strings.
             Nulas = Vieram == 0;
             if (Hr != RPC_E_DISCONNECTED)
                 for (std::uint32_t I = 0; I < Vieram && I < 3; ++I)
                     CoTaskMemFree(S[I]);
             return Hr;
         }},
        {"FindConnectionPoint",
         [] { return Corpo([](TWriter& E) { PoeReferencia(E, 2, {IConnectionPoint::IID_}); }); },
         [](IUnknown* O, bool& Nulas) {
             IConnectionPoint* P = Sujo<IConnectionPoint>();
             // The reply is a reference to object 2 answering IConnectionPoint; the proxy made
             // from it is released below when one arrives.
             const HRESULT Hr = ComQuery<IConnectionPointContainer>(O)->FindConnectionPoint(IOPCDataCallback::IID_, &P);
             Nulas = !P;
             if (Hr != RPC_E_DISCONNECTED && P)
                 P->Release();
             return Hr;
         }},
    };
    return T;
}

// Looks up a method by name; a name not in the table throws logic_error, so a typo in the damage
// table fails loudly.
const TMetodo& Metodo(const std::string& Nome) {
    for (const TMetodo& M : Metodos())
        if (Nome == M.Nome)
            return M;
    throw std::logic_error("no such method: " + Nome);
}

// Runs M against a server that answers Resposta; what was in use before is in use after.
HRESULT Roda(const TMetodo& M, const TBytes& Resposta, bool& Nulas) {
    // Registers the interfaces before the counts are taken, so anything that registration
    // allocates is not counted as lost.
    RegistraInterfacesOPC();
    // Snapshot of task memory in use and live COM objects; both must be back to these values once
    // the connection is gone.
    const long Memoria = TaskMemEmUso(), Objetos = TComObject::ObjetosVivos();
    HRESULT Hr;
    {
        TPar Par;
        TComPtr<IUnknown> O = Par.Objeto();
        if (!O)
            return E_UNEXPECTED;
        // The reply to call 2 is written before Chama makes the call, because the proxy blocks
        // reading it.
        Par.Responde(2, Resposta);
        Hr = M.Chama(O.Get(), Nulas);
        // Takes away call 2's request bytes before the connection is torn down.
        Par.Drena();
    }
    EXPECT_EQ(TaskMemEmUso(), Memoria) << "task memory the reply brought was lost";
    EXPECT_EQ(TComObject::ObjetosVivos(), Objetos) << "an object the reply brought was lost";
    return Hr;
}

class RespostaValida : public ::testing::TestWithParam<TMetodo> {};

TEST_P(RespostaValida, HandsItsOutputsOver) {
    // Nulas starts true but is not checked; only S_OK and the balanced counts in Roda matter here.
    bool Nulas = true;
    EXPECT_EQ(Roda(GetParam(), GetParam().Resposta(), Nulas), S_OK);
}

// Names each instance after the method, as PrintTo does.
INSTANTIATE_TEST_SUITE_P(Respostas, RespostaValida, ::testing::ValuesIn(Metodos()),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

// The reply's bytes without its last N.
TBytes Sem(TBytes B, std::size_t N) {
    // Clamps at zero, so cutting more bytes than there are gives an empty body: with 10 bytes and
    // N 12, the size becomes 0.
    B.resize(B.size() > N ? B.size() - N : 0);
    return B;
}
// Appends extra bytes after a valid reply, which the proxy has to refuse because they are left
// over.
TBytes Com(TBytes B, std::initializer_list<std::uint8_t> Mais) {
    B.insert(B.end(), Mais);
    return B;
}

TEST(RespostaDanificada, LeavesEveryOutputNullAndLosesNothing) {
    // The valid replies with a damage each; "entry k bad" replies are made by hand up to the
    // damaged entry, after entries made by the stubs' encoders.
    const auto EstadosComOTerceiroRuim = Corpo([](TWriter& E) {
        // Each hand-made body writes the byte 1 and a uint32 count of 3 before its entries, as its
        // comments have it; the first two entries come from the real encoder and hold BSTRs that
        // must be freed once the third fails.
        E.Put<std::uint8_t>(1);
        E.Put<std::uint32_t>(3);
        for (int I = 0; I < 2; ++I) {
            OPCITEMSTATE S{};
            S.vDataValue = Texto(u"um texto que se perderia");
            CodecOPC::PutEstado(E, S);
        }
        // The third state is written by hand field by field up to its VARIANT, whose type word is
        // the damage.
        E.Put<OPCHANDLE>(3);
        E.Put<std::uint64_t>(0);
        E.Put<WORD>(192);
        E.Put<WORD>(0);
        E.Put<std::uint16_t>(0x7FFF); // a VARIANT of unknown type
    });
    const auto TextosComOTerceiroLongo = Corpo([](TWriter& E) {
        E.Put<std::uint8_t>(1);
        E.Put<std::uint32_t>(3);
        E.PutWStr(u"TEMP");
        E.PutWStr(u"NIVEL");
        // A length of 1000 followed by a single character: the read runs past the end of the frame
        // after two good strings were decoded.
        E.Put<std::uint32_t>(1000); // longer than the frame
        E.Put<std::uint16_t>(u'x');
    });
    const auto VariantsComOSegundoRuim = Corpo([](TWriter& E) {
        E.Put<std::uint8_t>(1);
        E.Put<std::uint32_t>(3);
        VARIANT Primeiro = Texto(u"primeiro");
        Ipc::PutVariant(E, Primeiro);
        VariantClear(&Primeiro);
        E.Put<std::uint16_t>(VT_BSTR);
        // A BSTR length far beyond the frame comes after one good VARIANT, whose string must then
        // be freed.
        E.Put<std::uint32_t>(0x10000000); // a BSTR longer than the frame
    });
    const auto AtributosComOSegundoCortado = Corpo([](TWriter& E) {
        E.Put<DWORD>(2);
        E.Put<std::uint8_t>(1);
        E.Put<std::uint32_t>(2);
        OPCITEMATTRIBUTES A{};
        A.szAccessPath = TaskMemWideCopy(u"caminho");
        A.szItemID = TaskMemWideCopy(u"TEMP");
        A.vEUInfo = Texto(u"unidade");
        CodecOPC::PutAtributos(E, A);
        // The second entry's access path is whole, then its item ID claims 4 units and carries
        // one.
        E.PutWStr(u"caminho do segundo"); // its access path, then its item ID cut
        E.Put<std::uint32_t>(4);
        E.Put<std::uint16_t>(u'T');
    });
    const auto TextosDoEnumeradorComOTerceiroCortado = Corpo([](TWriter& E) {
        E.Put<std::uint32_t>(3);
        E.PutWStr(u"TEMP");
        E.PutWStr(u"NIVEL");
        // The third string claims 3 units and carries one, after two whole strings.
        E.Put<std::uint32_t>(3);
        E.Put<std::uint16_t>(u'M');
    });
    const struct {
        const char* Por;
        const char* Metodo;
        TBytes Resposta;
    } Casos[] = {
        {"a server status cut short inside its vendor text", "GetStatus", Sem(Metodo("GetStatus").Resposta(), 2)},
        {"a server status cut after its fixed part", "GetStatus", Sem(Metodo("GetStatus").Resposta(), 12)},
        {"a group's reply with a byte over after its object", "AddGroup", Com(Metodo("AddGroup").Resposta(), {0})},
        {"a group's object whose list of interfaces is cut", "AddGroup",
         Corpo([](TWriter& E) {
             E.Put<OPCHANDLE>(7);
             E.Put<DWORD>(1000);
             E.Put<std::uint8_t>(1);
             E.Put<std::uint32_t>(2);
             // The count byte promises three IIDs and only one follows, so reading the reference
             // runs out of bytes.
             E.Put<std::uint8_t>(3); // three interfaces announced, one sent
             E.PutGuid(IOPCItemMgt::IID_);
         })},
        {"an error text with a byte over", "GetErrorString", Com(Metodo("GetErrorString").Resposta(), {1})},
        {"locale IDs cut in the second", "QueryAvailableLocaleIDs", Sem(Metodo("QueryAvailableLocaleIDs").Resposta(), 2)},
        {"item states whose third VARIANT is of no type", "SyncRead", EstadosComOTerceiroRuim},
        {"item states whose errors are cut", "SyncRead", Sem(Metodo("SyncRead").Resposta(), 1)},
        {"item results whose second blob is cut", "AddItems",
         Corpo([](TWriter& E) {
             E.Put<std::uint8_t>(1);
             E.Put<std::uint32_t>(2);
             OPCITEMRESULT R{};
             R.dwBlobSize = 3;
             R.pBlob = Bloco<std::uint8_t>({1, 2, 3});
             CodecOPC::PutResultado(E, R);
             E.Put<OPCHANDLE>(2);
             E.Put<VARTYPE>(VT_R8);
             E.Put<WORD>(0);
             E.Put<DWORD>(3);
             // The second result is whole up to its blob size of 3, then a length of 4000 is given
             // with no bytes behind it; the first result's 3-byte blob must be freed.
             E.Put<std::uint32_t>(4000); // a blob longer than the frame
         })},
        {"property types cut after the ids and descriptions", "QueryAvailableProperties",
         Sem(Metodo("QueryAvailableProperties").Resposta(), 3)},
        {"property values whose second BSTR is longer than the frame", "GetItemProperties", VariantsComOSegundoRuim},
        {"new item IDs whose third is longer than the frame", "LookupItemIDs", TextosComOTerceiroLongo},
        {"a group state cut after its name", "GroupGetState", Sem(Metodo("GroupGetState").Resposta(), 14)},
        {"item attributes whose second is cut in its item ID", "ItemAttributesNext", AtributosComOSegundoCortado},
        {"enumerated strings whose third is cut", "StringsNext", TextosDoEnumeradorComOTerceiroCortado},
        {"more enumerated strings than asked for", "StringsNext",
         Corpo([](TWriter& E) {
             // Four strings where the call asks for three; this too must be refused with nothing
             // handed over.
             E.Put<std::uint32_t>(4);
             for (const char16_t* S : {u"A", u"B", u"C", u"D"})
                 E.PutWStr(S);
             E.Put<std::uint8_t>(1);
             E.Put<std::uint32_t>(4);
         })},
        {"a connection point with a byte over", "FindConnectionPoint",
         Com(Metodo("FindConnectionPoint").Resposta(), {0})},
        {"a reply with nothing, not even its HRESULT", "GetStatus", {}},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Por);
        // Nulas starts false so the case passes only if Chama found every output cleared.
        bool Nulas = false;
        // Every case must be refused, whatever part of the reply the damage hit.
        EXPECT_EQ(Roda(Metodo(C.Metodo), C.Resposta, Nulas), RPC_E_DISCONNECTED);
        EXPECT_TRUE(Nulas) << "every output null";
    }
}

// The fuzz target over the reply decoders: every cut of each method's valid reply, and
// random damage (bytes changed, a cut, bytes over), each read through the proxies. Whatever
// the reply, the call either hands its outputs over or answers RPC_E_DISCONNECTED with
// every output null, and nothing it decoded is lost (the suite's sanitizer build checks the
// rest: leaks, reads out of bounds).
TEST(RespostaDanificada, FuzzOfEveryReplyDecoderLosesNothing) {
    // A fixed seed, so a failing run repeats the same replies.
    std::mt19937 Gerador(20261217);
    int Recusadas = 0, Lidas = 0;
    for (const TMetodo& M : Metodos()) {
        SCOPED_TRACE(M.Nome);
        const TBytes Valida = M.Resposta();
        std::vector<TBytes> Respostas;
        // Every prefix from 0 bytes up to one short of whole; prefixes under 4 bytes lose even the
        // HRESULT.
        for (std::size_t N = 0; N < Valida.size(); ++N)
            Respostas.emplace_back(Valida.begin(), Valida.begin() + static_cast<std::ptrdiff_t>(N));
        for (int I = 0; I < 150; ++I) {
            TBytes B = Valida;
            // Changes one to three bytes, each to a random value three times in four and to 0xFF
            // otherwise.
            const int Trocas = 1 + static_cast<int>(Gerador() % 3);
            for (int K = 0; K < Trocas; ++K) // the HRESULT stays: damage lies in the outputs
                B[4 + Gerador() % (B.size() - 4)] = static_cast<std::uint8_t>(Gerador() % 4 ? Gerador() : 0xFF);
            switch (Gerador() % 3) {
            case 0:
                // Keeps between 4 and the full size: for 20 bytes, Gerador() % 17 gives 0 to 16
                // and the length goes from 4 to 20, so a "cut" can leave every byte in place.
                B.resize(4 + Gerador() % (B.size() - 3));
                break;
            case 1:
                // Adds one extra random byte at the end.
                B.push_back(static_cast<std::uint8_t>(Gerador()));
                break;
            default:
                break;
            }
            Respostas.push_back(std::move(B));
        }
        for (const TBytes& R : Respostas) {
            bool Nulas = false;
            const HRESULT Hr = Roda(M, R, Nulas);
            // A refused reply must have every output null; any other result must be S_OK, since
            // the HRESULT bytes were never changed.
            if (Hr == RPC_E_DISCONNECTED) {
                ++Recusadas;
                EXPECT_TRUE(Nulas) << "a reply refused left an output set";
            } else {
                ++Lidas;
                EXPECT_EQ(Hr, S_OK);
            }
            // Stops at the first failure, so one broken decoder does not flood the log with
            // thousands of repeats.
            if (HasFailure())
                return;
        }
    }
    // Both counts must be positive: the damage has to produce refusals, and some replies must
    // still read whole.
    EXPECT_GT(Recusadas, 0);
    EXPECT_GT(Lidas, 0) << "some damage leaves a reply that still reads";
}

} // namespace
