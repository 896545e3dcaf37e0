// The master for the drivers: each made master is a TMestreModbus of its own (its settings,
// its status), and the lines below it are the process's.
#include "opcserver/acquisition/MestreParaDrivers.h"

#include "opcserver/acquisition/MODBUS1.h"

namespace {

void* Cria(std::int32_t Porta, const char* Linha, std::int32_t TimeOut, std::int32_t Intervalo, std::int32_t Reset,
           std::int32_t Tentativas) {
    TConfigModbus C;
    C.Porta = Porta;
    if (Linha && *Linha)
        C.Linha = Linha;
    C.IdadeCache = 0;
    if (TimeOut > 0)
        C.TimeOutTotal = TimeOut;
    if (Intervalo >= 0)
        C.TimeOutIntervalo = Intervalo;
    C.IntervaloReset = Reset > 0 ? static_cast<std::uint32_t>(Reset) : 0;
    C.Tentativas = Tentativas > 0 ? Tentativas : 1;
    try {
        return new TMestreModbus(C);
    } catch (...) {
        return nullptr;
    }
}

std::int32_t Le(void* Mestre, std::int32_t Node, std::int32_t Parametro, double* Valor) {
    if (!Mestre)
        return MestreFalhou;
    auto& M = *static_cast<TMestreModbus*>(Mestre);
    const double V = M.LeModbus(Node, Parametro);
    switch (M.UltimaFalha()) {
    case TFalhaModbus::Nenhuma:
        *Valor = V;
        return MestreLeu;
    case TFalhaModbus::SemResposta:
    case TFalhaModbus::Devedor: return MestreSemResposta; // not asked: the node has not answered
    default: return MestreFalhou;
    }
}

void Libera(void* Mestre) {
    delete static_cast<TMestreModbus*>(Mestre);
}

constexpr TMestreParaDrivers Tabela{Cria, Le, Libera};

} // namespace

extern "C" __attribute__((visibility("default"))) const TMestreParaDrivers* ZentMestreModbus(void) {
    return &Tabela;
}
