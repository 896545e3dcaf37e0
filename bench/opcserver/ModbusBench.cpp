// MODBUS polls per second over a socat pseudo-terminal pair: the program's master and
// libmodbus's own master each read the same 12 input registers (function 04, from register 2)
// of the same libmodbus slave (node 2) in the same run, as the modbus anchor does. socat ends
// when one end is closed, so each master gets a pair and a slave of its own.
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/acquisition/ocomnt.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int Polls = 2000; // the anchor's default
constexpr int Bloco = 10;   // polls of one master in a row
constexpr int Node = 2;
constexpr int Inicio = 2;
constexpr int Parametro = (Inicio + 1) * 100 + 1; // the block from register 2, its first value
constexpr int TimeOutMs = 100;  // the program's read total time-out
constexpr int IntervaloMs = 5;  // and its interval time-out

pid_t Spawn(std::vector<std::string> Args) {
    std::vector<char*> Argv;
    for (auto& S : Args)
        Argv.push_back(S.data());
    Argv.push_back(nullptr);
    pid_t Pid = -1;
    if (::posix_spawnp(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
        return -1;
    return Pid;
}

// A socat pair in a folder of its own, the slave on end B; the master opens end A.
struct TPar {
    TPar() {
        std::string Modelo = (fs::temp_directory_path() / "zent-modbus-XXXXXX").string();
        if (!::mkdtemp(Modelo.data()))
            return;
        Pasta = Modelo;
        A = (Pasta / "A").string();
        const std::string B = (Pasta / "B").string();
        Socat = Spawn({"socat", "pty,raw,echo=0,link=" + A, "pty,raw,echo=0,link=" + B});
        const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(fs::exists(A) && fs::exists(B)) && std::chrono::steady_clock::now() < Limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (fs::exists(B))
            Slave = Spawn({ZENT_BENCH_SLAVE, B, std::to_string(Node)});
    }
    ~TPar() {
        for (pid_t P : {Slave, Socat})
            if (P > 0) {
                ::kill(P, SIGTERM);
                ::waitpid(P, nullptr, 0);
            }
        std::error_code Ignorado;
        if (!Pasta.empty())
            fs::remove_all(Pasta, Ignorado);
    }
    bool Pronto() const { return Slave > 0; }
    fs::path Pasta;
    std::string A;
    pid_t Socat = -1, Slave = -1;
};

// The slave opens its end a moment after it starts: poll until one answer comes.
template <class F>
bool Responde(F Le) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < Limite)
        if (Le())
            return true;
    return false;
}

// One poll, timed; counts when it gave the value.
template <class F>
void Mede(F Le, int& Certas, std::chrono::steady_clock::duration& Tempo) {
    const auto T0 = std::chrono::steady_clock::now();
    Certas += Le() ? 1 : 0;
    Tempo += std::chrono::steady_clock::now() - T0;
}

double Taxa(int Certas, std::chrono::steady_clock::duration Tempo) {
    const double S = std::chrono::duration<double>(Tempo).count();
    return S > 0 ? Certas / S : 0;
}

// An iteration is one poll of each master, one after the other, so that both meet the same
// load on the machine; polls_per_s is the program's master, the ratio is against libmodbus's,
// as it is and keeping the line's silence before its request.
void BM_ModbusPolls(benchmark::State& State) {
    TPar Nosso, Deles, DelesEmSilencio;
    if (!Nosso.Pronto() || !Deles.Pronto() || !DelesEmSilencio.Pronto()) {
        State.SkipWithError("no socat pair");
        return;
    }
    modbus_t* Ctx = modbus_new_rtu(Deles.A.c_str(), 19200, 'E', 8, 1);
    // libmodbus's master waits as the program's does: the reply within 100 ms, 5 ms at most
    // between its bytes.
    if (!Ctx || modbus_set_slave(Ctx, Node) != 0 || modbus_set_response_timeout(Ctx, 0, TimeOutMs * 1000) != 0 ||
        modbus_set_byte_timeout(Ctx, 0, IntervaloMs * 1000) != 0 || modbus_connect(Ctx) != 0) {
        State.SkipWithError("libmodbus could not open its pair");
        if (Ctx)
            modbus_free(Ctx);
        return;
    }
    modbus_t* CtxS = modbus_new_rtu(DelesEmSilencio.A.c_str(), 19200, 'E', 8, 1);
    if (!CtxS || modbus_set_slave(CtxS, Node) != 0 || modbus_set_response_timeout(CtxS, 0, TimeOutMs * 1000) != 0 ||
        modbus_set_byte_timeout(CtxS, 0, IntervaloMs * 1000) != 0 || modbus_connect(CtxS) != 0) {
        State.SkipWithError("libmodbus could not open its second pair");
        if (CtxS)
            modbus_free(CtxS);
        modbus_close(Ctx);
        modbus_free(Ctx);
        return;
    }
    std::uint16_t Regs[RegistrosPorPedido];
    const auto LeDeles = [&] {
        return modbus_read_input_registers(Ctx, Inicio, RegistrosPorPedido, Regs) == RegistrosPorPedido &&
               Regs[0] == 0x4100 + Inicio;
    };
    DefineDispositivoCom(1, Nosso.A);
    {
        TConfigModbus C;
        C.IdadeCache = 0;     // every poll a real exchange
        C.IntervaloReset = 0; // a reopen would end socat
        C.TimeOutTotal = TimeOutMs; // the program's own time-outs
        C.TimeOutIntervalo = IntervaloMs;
        TMestreModbus M(C);
        // Register 2 holds 0x4100 + 2 and register 3 holds 0x4100 + 3, each high byte first;
        // the master takes the four bytes least significant first.
        const std::uint32_t Bits = 0x41u | (0x02u << 8) | (0x41u << 16) | (0x03u << 24);
        float Esperado;
        std::memcpy(&Esperado, &Bits, sizeof Esperado);
        const auto LeNosso = [&] { return M.LeModbus(Node, Parametro) == static_cast<double>(Esperado); };
        const auto LeDelesS = [&] {
            return modbus_read_input_registers(CtxS, Inicio, RegistrosPorPedido, Regs) == RegistrosPorPedido &&
                   Regs[0] == 0x4100 + Inicio;
        };
        if (!Responde(LeNosso) || !Responde(LeDeles) || !Responde(LeDelesS)) {
            State.SkipWithError("a master read no value of its slave");
        } else {
            // libmodbus writes its request as soon as it is asked; the serial line's rules want
            // 3.5 characters of silence after the last frame, which the program's master keeps.
            // libmodbus keeping that silence (the caller waits) is measured too, on a pair of
            // its own. Each master polls a block in a row, so that its own line's silence
            // counts as it would in a loop of its own.
            const auto Silencio = TMestreModbus::SilencioEntreQuadros("19200,E,8,1");
            auto FimSilencio = std::chrono::steady_clock::now();
            const auto LeEmSilencio = [&] {
                std::this_thread::sleep_until(FimSilencio + Silencio);
                const bool Ok = modbus_read_input_registers(CtxS, Inicio, RegistrosPorPedido, Regs) ==
                                    RegistrosPorPedido && Regs[0] == 0x4100 + Inicio;
                FimSilencio = std::chrono::steady_clock::now();
                return Ok;
            };
            int CertasNosso = 0, CertasDeles = 0, CertasSilencio = 0;
            std::chrono::steady_clock::duration TempoNosso{}, TempoDeles{}, TempoSilencio{};
            for (auto _ : State) {
                for (int I = 0; I < Bloco; ++I)
                    Mede(LeNosso, CertasNosso, TempoNosso);
                for (int I = 0; I < Bloco; ++I)
                    Mede(LeDeles, CertasDeles, TempoDeles);
                for (int I = 0; I < Bloco; ++I)
                    Mede(LeEmSilencio, CertasSilencio, TempoSilencio);
            }
            State.counters["polls_ok"] = CertasNosso;
            State.counters["polls_per_s"] = Taxa(CertasNosso, TempoNosso);
            State.counters["libmodbus_ok"] = CertasDeles;
            State.counters["libmodbus_per_s"] = Taxa(CertasDeles, TempoDeles);
            const double Deles = Taxa(CertasDeles, TempoDeles);
            State.counters["vs_libmodbus"] = Deles > 0 ? Taxa(CertasNosso, TempoNosso) / Deles : 0;
            const double EmSilencio = Taxa(CertasSilencio, TempoSilencio);
            State.counters["libmodbus_silencio_per_s"] = EmSilencio;
            State.counters["vs_libmodbus_silencio"] = EmSilencio > 0 ? Taxa(CertasNosso, TempoNosso) / EmSilencio : 0;
        }
    }
    DefineDispositivoCom(1, "");
    modbus_close(CtxS);
    modbus_free(CtxS);
    modbus_close(Ctx);
    modbus_free(Ctx);
}
BENCHMARK(BM_ModbusPolls)->Iterations(Polls / Bloco)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
