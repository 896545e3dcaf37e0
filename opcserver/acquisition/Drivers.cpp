// The driver host. The dynamic loader gives one instance per file (the same path or the
// same inode), so every channel's copy is a real byte copy at a path of its own, in a
// private folder of this process (the program folder may be read-only, and a shared one
// would let another user plant a library).
//
// The 13 arguments, by operation (configure 0, read 1, write 2, stop 1000):
//   P1 the row's "Driver"; P2 n of the channel as text; P3 the channel text;
//   P4 0; P5 the operation; P6 the node (1 for configure and stop); P7 1 for a write, else 0;
//   P8 the written value as text, else ""; P9 "Parâmetro" and P10 "Param 2" for read and
//   write, else null; P11 the value read (scratch otherwise); P12 the read status preset to 5,
//   or the settings block; P13 a 256-byte reply buffer, first byte 0.
#include "opcserver/acquisition/Drivers.h"

#include "opcserver/acquisition/MODBUS1.h"
#include "platform/io/PrivateFolder.h"
#include "platform/io/SharedLibrary.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"

#include <array>
#include <stdexcept>

struct TDrivers::TCanalDriver {
    SharedLibrary Modulo;
    AnsiString Nome;
    AnsiString Arquivo;
    TDllExecutarEsteDriver Entrada = nullptr;
};

namespace {

constexpr std::size_t TamanhoNome = 31;

using TResposta = std::array<char, 256>;

} // namespace

int NumeroDoCanal(const AnsiString& Canal) {
    const std::size_t DoisPontos = Canal.find(':');
    if (DoisPontos == AnsiString::npos)
        return 1;
    return StrToIntDef(Canal.substr(0, DoisPontos), 1);
}

TDrivers::TDrivers(AnsiString Driver) : FDriver(std::move(Driver)) {}

TDrivers::~TDrivers() {
    LiberaDrivers();
}

const AnsiString& TDrivers::Nome(int I) const {
    return FCanais.at(static_cast<std::size_t>(I))->Nome;
}

bool TDrivers::Carregado(int I) const {
    return static_cast<bool>(FCanais.at(static_cast<std::size_t>(I))->Modulo);
}

AnsiString TDrivers::ArquivoDaCopia(int I) const {
    return FCanais.at(static_cast<std::size_t>(I))->Arquivo;
}

int TDrivers::CanalDoDriver(bool Cria, const AnsiString& Canal) {
    for (std::size_t I = 0; I < FCanais.size(); ++I)
        if (FCanais[I]->Nome == Canal)
            return static_cast<int>(I);
    if (!Cria)
        return -1;
    auto Novo = std::make_unique<TCanalDriver>();
    Novo->Nome = Canal.substr(0, TamanhoNome);
    if (!FPasta)
        FPasta = std::make_unique<PrivateFolder>("zent-drivers-");
    const int K = Total() + 1;
    if (!FPasta->Path().empty() && FileExists(FDriver)) {
        Novo->Arquivo = FPasta->Path() + "quarvel" + std::to_string(K) + ".dll";
        if (FileExists(Novo->Arquivo) || CopyFile(FDriver, Novo->Arquivo, true))
            Novo->Modulo = SharedLibrary::Open(Novo->Arquivo);
        if (Novo->Modulo)
            Novo->Entrada = reinterpret_cast<TDllExecutarEsteDriver>(Novo->Modulo.Symbol("dllExecutarEsteDriver"));
    }
    FCanais.push_back(std::move(Novo));
    return Total() - 1;
}

TDllExecutarEsteDriver TDrivers::Entrada(const AnsiString& Driver, const AnsiString& Canal, bool PedeDoisPontos) const {
    if (Driver.empty() || (PedeDoisPontos && Canal.find(':') == AnsiString::npos))
        return nullptr;
    for (const auto& C : FCanais)
        if (C->Nome == Canal)
            return C->Entrada; // a copy that did not load has none: the call is not made
    return nullptr;
}

void TDrivers::ConfiguraDriver(const AnsiString& Driver, const AnsiString& Canal) {
    if (const auto Chama = Entrada(Driver, Canal, true)) {
        const std::string N = std::to_string(NumeroDoCanal(Canal));
        double Rascunho = 0;
        TResposta Resposta{};
        Chama(Driver.c_str(), N.c_str(), Canal.c_str(), 0, opConfigura, 1, 0, "", nullptr, nullptr, &Rascunho,
              reinterpret_cast<std::int32_t*>(&Config), Resposta.data());
    }
}

void TDrivers::FinalizaDriver(const AnsiString& Driver, const AnsiString& Canal) {
    if (const auto Chama = Entrada(Driver, Canal, true)) {
        const std::string N = std::to_string(NumeroDoCanal(Canal));
        double Rascunho = 0;
        TResposta Resposta{};
        Chama(Driver.c_str(), N.c_str(), Canal.c_str(), 0, opFinaliza, 1, 0, "", nullptr, nullptr, &Rascunho,
              reinterpret_cast<std::int32_t*>(&Config), Resposta.data());
    }
}

double TDrivers::LeDriver(int Node, const AnsiString& Parametro, const AnsiString& Param2, const AnsiString& Driver,
                          const AnsiString& Canal, std::int32_t& Status) {
    Status = StatusSemResposta;
    const auto Chama = Entrada(Driver, Canal, true);
    if (!Chama)
        return MarcadorSemValor;
    const std::string N = std::to_string(NumeroDoCanal(Canal));
    double Valor = MarcadorSemValor;
    TResposta Resposta{};
    Chama(Driver.c_str(), N.c_str(), Canal.c_str(), 0, opLe, Node, 0, "", Parametro.c_str(), Param2.c_str(), &Valor,
          &Status, Resposta.data());
    return Status != StatusSemResposta ? Valor : MarcadorSemValor;
}

void TDrivers::EscreveDriver(int Node, const AnsiString& Parametro, const AnsiString& Param2, double Valor,
                             const AnsiString& Canal, const AnsiString& Driver) {
    const auto Chama = Entrada(Driver, Canal, false);
    if (!Chama)
        return;
    const std::string N = std::to_string(NumeroDoCanal(Canal));
    const AnsiString Texto = FloatToStr(Valor);
    double Rascunho = 0;
    TResposta Resposta{};
    Chama(Driver.c_str(), N.c_str(), Canal.c_str(), 0, opEscreve, Node, 1, Texto.c_str(), Parametro.c_str(),
          Param2.c_str(), &Rascunho, reinterpret_cast<std::int32_t*>(&Config), Resposta.data());
}

void TDrivers::LiberaDrivers() {
    FCanais.clear(); // each copy is unloaded with its entry
    FPasta.reset();
}
