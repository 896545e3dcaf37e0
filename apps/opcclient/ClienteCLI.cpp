/*
 * Runs one opcclient command given as arguments, writes its results to Saida and its errors to
 * Erros, and returns the exit code: 0 on success, 1 when the server or an item fails, 2 for a
 * usage error, 3 when there is no connection or answer. ExecutaComando takes an optional "-s
 * PROGID" and the command name, then connects. "itens", "le", "escreve" and "assina" use
 * ConectaServidor, which also creates the IOPCServer object. "le", "escreve" and "assina" then
 * build a group through CriaGrupo and exchange values with it, pumping the connection to receive
 * callbacks. "copydata", "nomes" and "atomo" need only the connection, over which they send one
 * window message and print its result.
 */
#include "apps/opcclient/ClienteCLI.h"

#include "opcserver/remote/ProxiesOPC.h"
#include "platform/ipc/Activation.h"
#include "platform/rtl/Atoms.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <map>
#include <ostream>

namespace {

// Printed with code 2 whenever the arguments do not make a command.
constexpr const char* Uso =
    "uso: opcclient [-s PROGID] COMANDO [ARGUMENTOS]\n"
    "  servidores                      os servidores OPC DA 2.0 registrados\n"
    "  itens                           os itens do servidor\n"
    "  le ITEM...                      valor, qualidade e hora de cada item\n"
    "  escreve ITEM=VALOR...           escreve os valores\n"
    "  assina [-n N] [-t MS] ITEM...   mostra as mudanças (N mudanças, ou até MS ms)\n"
    "  copydata D0 D1...               WM_COPYDATA de números (D0 = 1: valores; 3: nomes)\n"
    "  nomes NOME...                   WM_COPYDATA com D0 = 3 e os nomes de 32 bytes\n"
    "  atomo 771|773 TEXTO             WM_USER+105 com um átomo global do texto\n"
    "O servidor padrão é ZENT.Tavrix.3.\n";

// Arguments and output are UTF-8 std::string, while the OPC side works in Windows-1252 AnsiString;
// these two convert between them.
std::string Utf8(const AnsiString& A) { return Cp1252::ToUtf8(A); }
AnsiString Ansi(const std::string& U) { return Cp1252::FromUtf8(U); }

// Eight upper-case hex digits, so E_FAIL prints as "0x80004005".
std::string Hex(HRESULT Hr) {
    char B[16];
    std::snprintf(B, sizeof B, "0x%08X", static_cast<unsigned>(Hr));
    return B;
}

// FILETIME counts 100 ns steps since 1601-01-01 UTC. Dividing by 10^7 gives seconds, and
// subtracting 11644473600 moves them to the Unix epoch, so T = 116444736000000000 prints
// "1970-01-01 00:00:00Z". Fractions of a second are dropped, and a zero time means the item has
// none.
std::string Hora(const FILETIME& F) {
    const std::uint64_t T = F.Valor();
    if (T == 0)
        return "-";
    const std::time_t Unix = static_cast<std::time_t>(T / 10000000ULL - 11644473600ULL);
    std::tm Tm{};
    ::gmtime_r(&Unix, &Tm);
    char B[32];
    std::strftime(B, sizeof B, "%Y-%m-%d %H:%M:%S", &Tm);
    return std::string(B) + "Z";
}

std::string Valor(const VARIANT& V) {
    const TOleVariant X(V);
    if (X.Type() == VT_EMPTY)
        return "(vazio)";
    return Utf8(X.AsString());
}

// What a user does about a server that is not registered: the server registers itself.
constexpr const char* ComoRegistrar =
    "opcclient: registre o servidor uma vez: \"opcTavrixMODBUS /regserver\" (ou, com ele aberto, "
    "Arquivo > Registrar Servidor OPC); depois o cliente o inicia quando preciso\n";

// Servidor stays null for the message commands, which use only Conexao.
struct TSessao {
    std::shared_ptr<TConnection> Conexao;
    TComPtr<IOPCServer> Servidor;
};

// The OPC interfaces are registered before any connection is made. All three failures, an unknown
// ProgID, a class with no registered program and a server that does not answer, return 3.
int Conecta(const std::string& ProgID, TSessao& S, std::ostream& Erros) {
    RegistraInterfacesOPC();
    CLSID Classe;
    if (FAILED(ClassOf(Ansi(ProgID), Classe))) {
        Erros << "opcclient: servidor desconhecido: " << ProgID << "\n" << ComoRegistrar;
        return 3;
    }
    HRESULT Hr = E_FAIL;
    S.Conexao = ServerConnection(Classe, Hr);
    if (!S.Conexao && Hr == REGDB_E_CLASSNOTREG) {
        Erros << "opcclient: o servidor " << ProgID << " não tem programa registrado\n" << ComoRegistrar;
        return 3;
    }
    if (!S.Conexao) {
        Erros << "opcclient: o servidor não respondeu (" << Hex(Hr) << ")\n";
        return 3;
    }
    return 0;
}

int ConectaServidor(const std::string& ProgID, TSessao& S, std::ostream& Erros) {
    if (const int R = Conecta(ProgID, S, Erros))
        return R;
    CLSID Classe;
    // Conecta already resolved this ProgID, so the result is not checked again.
    ClassOf(Ansi(ProgID), Classe);
    const HRESULT Hr = S.Conexao->CreateObject(Classe, IOPCServer::IID_, S.Servidor.PutVoid());
    if (FAILED(Hr)) {
        Erros << "opcclient: o servidor recusou o cliente (" << Hex(Hr) << ")\n";
        return 1;
    }
    S.Servidor.As<IOPCCommon>()->SetClientName(u"opcclient");
    return 0;
}

// Reads the registry and needs no connection. Each CLSID listed under the OPC DA 2.0 category
// prints as "ProgID<TAB>CLSID<TAB>description", with an empty field where a key is missing. It
// returns 0 even when the CLSID key cannot be opened.
int Servidores(std::ostream& Saida) {
    TRegistry R;
    R.SetRootKey(HKEY_CLASSES_ROOT);
    if (!R.OpenKeyReadOnly("\\CLSID"))
        return 0;
    TStringList Classes;
    R.GetKeyNames(Classes);
    R.CloseKey();
    const AnsiString Categoria = GUIDToString(CATID_OPCDAServer20);
    for (int I = 0; I < Classes.Count(); ++I) {
        const AnsiString C = Classes.Strings(I);
        if (!R.KeyExists("\\CLSID\\" + C + "\\Implemented Categories\\" + Categoria))
            continue;
        AnsiString ProgID, Descricao;
        if (R.OpenKeyReadOnly("\\CLSID\\" + C + "\\ProgID")) {
            ProgID = R.ReadString("");
            R.CloseKey();
        }
        if (R.OpenKeyReadOnly("\\CLSID\\" + C)) {
            Descricao = R.ReadString("");
            R.CloseKey();
        }
        Saida << Utf8(ProgID) << "\t" << Utf8(C) << "\t" << Utf8(Descricao) << "\n";
    }
    return 0;
}

int Itens(TSessao& S, std::ostream& Saida) {
    TComPtr<IEnumString> E;
    // Browses the leaves from the root with no filter. A failure gives 1; success without an
    // enumerator prints nothing and gives 0.
    const HRESULT Hr = S.Servidor.As<IOPCBrowseServerAddressSpace>()->BrowseOPCItemIDs(OPC_LEAF, u"", VT_EMPTY, 0, E.Put());
    if (FAILED(Hr) || !E)
        return FAILED(Hr) ? 1 : 0;
    LPWSTR Nome = nullptr;
    std::uint32_t N = 0;
    // Names come one at a time, and each string belongs to the caller, which frees it.
    while (E->Next(1, &Nome, &N) == S_OK && N == 1) {
        Saida << Utf8(WideToAnsi(Nome)) << "\n";
        CoTaskMemFree(Nome);
    }
    return 0;
}

// A group holding the items (client handles 1..n); their server handles, 0 for the refused.
struct TGrupo {
    TComPtr<IOPCItemMgt> Itens;
    // Handles and Nomes share indexes, so a refused item keeps its place, holding handle 0.
    std::vector<OPCHANDLE> Handles;
    std::vector<std::string> Nomes;
};

// The group is active, with a requested rate of 1000 ms and client handle 1; the returned group
// handle and revised rate are not used.
int CriaGrupo(TSessao& S, const std::vector<std::string>& Nomes, TGrupo& G, std::ostream& Erros) {
    OPCHANDLE H;
    DWORD R;
    if (FAILED(S.Servidor->AddGroup(u"", TRUE, 1000, 1, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                                    reinterpret_cast<IUnknown**>(G.Itens.Put())))) {
        Erros << "opcclient: o grupo não foi criado\n";
        return 1;
    }
    // All wide names are built before any OPCITEMDEF takes their data() pointers, so growing Ws
    // cannot move a buffer that a definition already points into.
    std::vector<std::u16string> Ws;
    for (const auto& N : Nomes)
        Ws.push_back(AnsiToWide(Ansi(N)));
    std::vector<OPCITEMDEF> D;
    for (std::size_t I = 0; I < Ws.size(); ++I)
        D.push_back({nullptr, Ws[I].data(), TRUE, OPCHANDLE(I + 1), 0, nullptr, VT_EMPTY, 0});
    OPCITEMRESULT* Res = nullptr;
    HRESULT* E = nullptr;
    G.Itens->AddItems(static_cast<DWORD>(D.size()), D.data(), &Res, &E);
    G.Nomes = Nomes;
    int Codigo = 0;
    for (std::size_t I = 0; I < Nomes.size(); ++I) {
        // When the server returns no error array, every item is reported unknown, and each refused
        // item sets the code to 1.
        const bool Ok = E && SUCCEEDED(E[I]) && Res;
        G.Handles.push_back(Ok ? Res[I].hServer : 0);
        if (!Ok) {
            Erros << "opcclient: item desconhecido: " << Nomes[I] << (E ? " (" + Hex(E[I]) + ")" : "") << "\n";
            Codigo = 1;
        }
    }
    CoTaskMemFree(Res);
    CoTaskMemFree(E);
    return Codigo;
}

// Counts the group's data changes, quietly.
class TSinkTique : public TComClass<IOPCDataCallback> {
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                         const FILETIME*, const HRESULT*) override {
        // Counts callbacks only; EsperaTique needs no values from them.
        ++Tiques;
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                           const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    int Tiques = 0;
};

// A new group's values are those of its first tick: the read waits for it (at most 5 s).
void EsperaTique(TSessao& S, TGrupo& G) {
    // If the group has no data connection point or Advise fails, it returns at once without
    // waiting. Otherwise it pumps the connection in 50 ms steps until the first tick, the end of
    // the connection or 5 s, and then unadvises.
    auto Sink = MakeCom<TSinkTique>();
    TComPtr<IConnectionPoint> P;
    std::uint32_t Cookie = 0;
    G.Itens.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put());
    if (!P || FAILED(P->Advise(Sink->Unknown(), &Cookie)))
        return;
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Sink->Tiques == 0 && S.Conexao->Connected() && std::chrono::steady_clock::now() < Fim)
        S.Conexao->Process(50);
    P->Unadvise(Cookie);
}

// A failure in CriaGrupo does not stop the read: refused items (handle 0) are skipped in the
// output, and the returned code keeps the 1. The read comes from the cache, which EsperaTique has
// just let fill. A failed Read call gives 1.
int Le(TSessao& S, const std::vector<std::string>& Nomes, std::ostream& Saida, std::ostream& Erros) {
    TGrupo G;
    int Codigo = CriaGrupo(S, Nomes, G, Erros);
    EsperaTique(S, G);
    OPCITEMSTATE* V = nullptr;
    HRESULT* E = nullptr;
    const auto Sync = G.Itens.As<IOPCSyncIO>();
    if (!Sync || FAILED(Sync->Read(OPC_DS_CACHE, static_cast<DWORD>(G.Handles.size()), G.Handles.data(), &V, &E)))
        return 1;
    for (std::size_t I = 0; I < G.Handles.size(); ++I) {
        if (!G.Handles[I])
            continue;
        if (FAILED(E[I])) {
            Erros << "opcclient: " << G.Nomes[I] << ": " << Hex(E[I]) << "\n";
            Codigo = 1;
        } else {
            // For example, "T1=12<TAB>qualidade 192<TAB>-" for an item that has no timestamp.
            Saida << G.Nomes[I] << "=" << Valor(V[I].vDataValue) << "\tqualidade " << V[I].wQuality << "\t"
                  << Hora(V[I].ftTimeStamp) << "\n";
        }
        VariantClear(&V[I].vDataValue);
    }
    CoTaskMemFree(V);
    CoTaskMemFree(E);
    return Codigo;
}

// Every pair is checked before the group is made. A pair with no '=' or with an empty name, such
// as "=5", returns 2. The value is everything after the first '=', so "a=b=c" writes "b=c" to a,
// and "a=" writes an empty text.
int Escreve(TSessao& S, const std::vector<std::string>& Pares, std::ostream& Saida, std::ostream& Erros) {
    std::vector<std::string> Nomes, Valores;
    for (const auto& P : Pares) {
        const auto Igual = P.find('=');
        if (Igual == std::string::npos || Igual == 0) {
            Erros << "opcclient: esperado ITEM=VALOR: " << P << "\n";
            return 2;
        }
        Nomes.push_back(P.substr(0, Igual));
        Valores.push_back(P.substr(Igual + 1));
    }
    TGrupo G;
    int Codigo = CriaGrupo(S, Nomes, G, Erros);
    std::vector<OPCHANDLE> H;
    std::vector<TOleVariant> V;
    std::vector<std::string> Quais;
    for (std::size_t I = 0; I < Nomes.size(); ++I)
        if (G.Handles[I]) {
            H.push_back(G.Handles[I]);
            // The value goes as text; any conversion to the item's type is left to the server.
            V.emplace_back(std::string_view(Ansi(Valores[I])));
            Quais.push_back(Nomes[I]);
        }
    // With every item refused there is nothing to write, and CriaGrupo's 1 is returned.
    if (H.empty())
        return Codigo;
    std::vector<VARIANT> Raw;
    for (auto& X : V)
        Raw.push_back(X.Raw());
    HRESULT* E = nullptr;
    if (FAILED(G.Itens.As<IOPCSyncIO>()->Write(static_cast<DWORD>(H.size()), H.data(), Raw.data(), &E)))
        return 1;
    for (std::size_t I = 0; I < H.size(); ++I) {
        // One line per written item, "escrito" or the item's error code, which also sets the
        // result to 1.
        Saida << Quais[I] << ": " << (SUCCEEDED(E[I]) ? "escrito" : Hex(E[I])) << "\n";
        if (FAILED(E[I]))
            Codigo = 1;
    }
    CoTaskMemFree(E);
    return Codigo;
}

// Takes both the group's data changes and the server's shutdown request. FG is a reference, so the
// group must outlive the sink, as Assina's local G does.
class TSinkCLI : public TComClass<IOPCDataCallback, IOPCShutdown> {
public:
    TSinkCLI(const TGrupo& G, std::ostream& Saida) : FG(G), FSaida(Saida) {}
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD N, const OPCHANDLE* C, const VARIANT* V,
                         const WORD* Q, const FILETIME* T, const HRESULT*) override {
        for (DWORD I = 0; I < N; ++I) {
            // Client handles outside 1..n are not this group's items and are ignored.
            if (C[I] < 1 || C[I] > FG.Nomes.size())
                continue;
            const std::string Texto = Valor(V[I]);
            // Keyed by client handle, and each entry starts empty, so a first value whose text is
            // empty is not printed. Mudancas counts printed lines only.
            auto& Ultimo = FUltimos[C[I]];
            if (Ultimo == Texto)
                continue; // the server sends every value at every tick
            Ultimo = Texto;
            FSaida << Hora(T[I]) << "\t" << FG.Nomes[C[I] - 1] << "=" << Texto << "\tqualidade " << Q[I] << std::endl;
            ++Mudancas;
        }
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                           const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    HRESULT ShutdownRequest(LPCWSTR Motivo) override {
        FSaida << "encerramento: " << Utf8(WideToAnsi(Motivo)) << std::endl;
        // Setting Encerrado ends Assina's loop, and a later loss of the connection is then not
        // reported as an error.
        Encerrado = true;
        return S_OK;
    }
    int Mudancas = 0;
    bool Encerrado = false;

private:
    const TGrupo& FG;
    std::ostream& FSaida;
    std::map<OPCHANDLE, std::string> FUltimos;
};

// "-n" and "-t" may come in any order before the items, and a repeated one overrides the earlier.
// A value that is not a number reads as 0, which means no limit. "-n 3 -t 2000 T1" stops after
// three changes or after 2 s, whichever comes first. No items left after the options gives 2.
int Assina(TSessao& S, std::vector<std::string> Args, std::ostream& Saida, std::ostream& Erros) {
    int Limite = 0;
    long TempoMs = 0;
    while (Args.size() >= 2 && (Args[0] == "-n" || Args[0] == "-t")) {
        if (Args[0] == "-n")
            Limite = std::atoi(Args[1].c_str());
        else
            TempoMs = std::atol(Args[1].c_str());
        Args.erase(Args.begin(), Args.begin() + 2);
    }
    if (Args.empty())
        return 2;
    TGrupo G;
    int Codigo = CriaGrupo(S, Args, G, Erros);
    auto Sink = MakeCom<TSinkCLI>(G, Saida);
    TComPtr<IConnectionPoint> P;
    std::uint32_t Cookie = 0;
    G.Itens.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put());
    TComPtr<IConnectionPoint> PS;
    std::uint32_t CookieS = 0;
    // The shutdown advise goes to the server object, not to the group, and is optional: without it
    // the loop still runs.
    S.Servidor.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCShutdown::IID_, PS.Put());
    if (!P || FAILED(P->Advise(Sink->Unknown(), &Cookie)))
        return 1;
    if (PS)
        PS->Advise(Sink->Unknown(), &CookieS);
    // Fim matters only when TempoMs is not 0.
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(TempoMs);
    while (S.Conexao->Connected() && !Sink->Encerrado && (Limite == 0 || Sink->Mudancas < Limite) &&
           (TempoMs == 0 || std::chrono::steady_clock::now() < Fim))
        S.Conexao->Process(100);
    // A connection that ends without a shutdown request gives 3.
    if (!S.Conexao->Connected() && !Sink->Encerrado) {
        Erros << "opcclient: a conexão com o servidor terminou\n";
        Codigo = 3;
    }
    // Unadvising needs a live connection, so it is skipped once the connection has ended.
    if (S.Conexao->Connected()) {
        P->Unadvise(Cookie);
        if (PS)
            PS->Unadvise(CookieS);
    }
    return Codigo;
}

// Prints the answer and returns 0; a message without an answer gives 3.
int Mensagem(TSessao& S, const TIpcMessage& M, std::ostream& Saida, std::ostream& Erros, std::int64_t& R) {
    if (!S.Conexao->SendWindowMessage(M, R)) {
        Erros << "opcclient: a mensagem não teve resposta\n";
        return 3;
    }
    Saida << "resultado " << R << "\n";
    return 0;
}

int CopyData(TSessao& S, const std::vector<std::string>& Args, std::ostream& Saida, std::ostream& Erros) {
    TIpcMessage M;
    // 0x004A is WM_COPYDATA.
    M.Msg = 0x004A;
    for (const auto& A : Args) {
        char* Fim = nullptr;
        // Each argument must be a whole number text, so "1.5x" is refused with 2. Its 8 bytes go
        // in the host's byte order: "1 2" sends 16 bytes.
        const double D = std::strtod(A.c_str(), &Fim);
        if (!Fim || *Fim) {
            Erros << "opcclient: não é um número: " << A << "\n";
            return 2;
        }
        const auto* B = reinterpret_cast<const std::uint8_t*>(&D);
        M.Data.insert(M.Data.end(), B, B + sizeof D);
    }
    std::int64_t R = 0;
    return Mensagem(S, M, Saida, Erros, R);
}

int Nomes(TSessao& S, const std::vector<std::string>& Args, std::ostream& Saida, std::ostream& Erros) {
    TIpcMessage M;
    M.Msg = 0x004A;
    const double Tres = 3.0;
    const auto* B = reinterpret_cast<const std::uint8_t*>(&Tres);
    // The payload is 8 + 32 × n bytes, with the value 3 first.
    M.Data.insert(M.Data.end(), B, B + sizeof Tres);
    for (const auto& A : Args) {
        AnsiString N = Ansi(A);
        // Each name is cut or padded with NUL to exactly 32 bytes: "ab" gets 30 NULs, and a
        // 40-byte name loses its last 8 bytes.
        N.resize(32, '\0');
        M.Data.insert(M.Data.end(), N.begin(), N.end());
    }
    std::int64_t R = 0;
    return Mensagem(S, M, Saida, Erros, R);
}

// Only 771 and 773 are accepted, and the text travels as a global atom in LParam, with the code in
// WParam. For 773, a positive answer that fits 16 bits is read as an atom: its name is printed and
// the atom is deleted.
int Atomo(TSessao& S, const std::vector<std::string>& Args, std::ostream& Saida, std::ostream& Erros) {
    if (Args.size() != 2 || (Args[0] != "771" && Args[0] != "773"))
        return 2;
    const ATOM A = GlobalAddAtom(Ansi(Args[1]));
    if (!A) {
        Erros << "opcclient: texto que não cabe num átomo\n";
        return 2;
    }
    TIpcMessage M;
    M.Msg = 0x0400 + 105;
    M.WParam = static_cast<std::uint64_t>(std::atoi(Args[0].c_str()));
    M.LParam = A;
    std::int64_t R = 0;
    const int Codigo = Mensagem(S, M, Saida, Erros, R);
    GlobalDeleteAtom(A); // the request's atom is the sender's
    if (Codigo == 0 && M.WParam == 773 && R > 0 && R <= 0xFFFF) {
        char Nome[MaxAtomName + 1];
        const unsigned N = GlobalGetAtomName(static_cast<ATOM>(R), Nome, sizeof Nome);
        Saida << "atomo " << Utf8(AnsiString(Nome, N)) << "\n";
        GlobalDeleteAtom(static_cast<ATOM>(R)); // and so is the answer's
    }
    // A zero answer counts as a failure of the command and gives 1.
    return Codigo == 0 && R == 0 ? 1 : Codigo;
}

} // namespace

// "-s" is recognised only as the first argument. "servidores" and "itens" ignore any arguments
// that follow them, and an unknown command prints the usage and returns 2.
int ExecutaComando(const std::vector<std::string>& Entrada, std::ostream& Saida, std::ostream& Erros) {
    std::vector<std::string> Args = Entrada;
    std::string ProgID = "ZENT.Tavrix.3";
    if (Args.size() >= 2 && Args[0] == "-s") {
        ProgID = Args[1];
        Args.erase(Args.begin(), Args.begin() + 2);
    }
    if (Args.empty()) {
        Erros << Uso;
        return 2;
    }
    const std::string Comando = Args[0];
    Args.erase(Args.begin());
    if (Comando == "servidores")
        return Servidores(Saida);
    TSessao S;
    const bool PrecisaDeItens = Comando == "le" || Comando == "escreve" || Comando == "assina";
    if (PrecisaDeItens && Args.empty()) {
        Erros << Uso;
        return 2;
    }
    int Codigo;
    // The item commands need the server object, while the message commands below need only the
    // connection.
    if (Comando == "itens" || PrecisaDeItens) {
        if ((Codigo = ConectaServidor(ProgID, S, Erros)))
            return Codigo;
        if (Comando == "itens")
            return Itens(S, Saida);
        if (Comando == "le")
            return Le(S, Args, Saida, Erros);
        if (Comando == "escreve")
            return Escreve(S, Args, Saida, Erros);
        return Assina(S, Args, Saida, Erros);
    }
    if (Comando == "copydata" || Comando == "nomes" || Comando == "atomo") {
        if (Args.empty()) {
            Erros << Uso;
            return 2;
        }
        if ((Codigo = Conecta(ProgID, S, Erros)))
            return Codigo;
        if (Comando == "copydata")
            return CopyData(S, Args, Saida, Erros);
        if (Comando == "nomes")
            return Nomes(S, Args, Saida, Erros);
        return Atomo(S, Args, Saida, Erros);
    }
    Erros << Uso;
    return 2;
}
