// What a failed read of the program's master costs, one read after the other as the reader
// threads and the asynchronous re-reads make them: a device that never answers, a 28-byte
// reply, a reply with a bad CRC, and a line with a byte of noise every millisecond, beside a
// good exchange (the anchor) in the same run; and a good read of a node right after another
// node's request went unanswered (that node's next request waits for its late reply; this
// one does not); and a device that never answers read with three attempts, which go out one
// time-out apart (a retry of the same frame does not wait for the reply the node owes). The
// device is a responder thread on a
// pseudo-terminal pair of the benchmark's own, which answers at once (a pseudo-terminal moves
// bytes without line time).
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/acquisition/ocomnt.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

enum TModo { Bom, Mudo, Curta, CrcRuim, Ruido, OutroMudo, MudoTres };

std::string Resposta(TModo Modo) {
    std::string R{'\x02', '\x04', '\x18'};
    for (int I = 0; I < 24; ++I)
        R += static_cast<char>(0x10 + I);
    const std::uint16_t Crc = CRC16Modbus(R);
    R += static_cast<char>(Crc & 0xFF);
    R += static_cast<char>(Crc >> 8);
    if (Modo == Curta)
        R.pop_back();
    if (Modo == CrcRuim)
        R[10] ^= 1;
    return R;
}

// The device: answers each 8-byte request as Modo says; with Ruido it answers nothing and
// writes a byte every millisecond; with OutroMudo node 2 answers and node 3 never does.
struct TDispositivo {
    explicit TDispositivo(TModo M) : Modo(M) {
        int Escravo = -1;
        char Nome[128] = {};
        if (::openpty(&Mestre, &Escravo, Nome, nullptr, nullptr) != 0)
            return;
        ::close(Escravo);
        DefineDispositivoCom(1, Nome);
        Fio = std::thread([this] { Serve(); });
    }
    ~TDispositivo() {
        Parar = true;
        if (Fio.joinable())
            Fio.join();
        DefineDispositivoCom(1, "");
        if (Mestre >= 0)
            ::close(Mestre);
    }
    void Serve() {
        const std::string R = Resposta(Modo);
        std::string Pendentes;
        while (!Parar) {
            pollfd P{Mestre, POLLIN, 0};
            if (::poll(&P, 1, 1) > 0 && (P.revents & POLLIN)) {
                char Buf[256];
                const ssize_t N = ::read(Mestre, Buf, sizeof Buf);
                Pendentes.append(Buf, N > 0 ? static_cast<std::size_t>(N) : 0);
            }
            for (; Pendentes.size() >= 8; Pendentes.erase(0, 8)) {
                const bool Responde =
                    Modo != Mudo && Modo != MudoTres && Modo != Ruido && !(Modo == OutroMudo && Pendentes[0] == 3);
                if (Responde && ::write(Mestre, R.data(), R.size()) < 0)
                    return;
            }
            if (Modo == Ruido && ::write(Mestre, "\x55", 1) < 0)
                return;
        }
    }
    TModo Modo;
    int Mestre = -1;
    std::atomic<bool> Parar{false};
    std::thread Fio;
};

void BM_ModbusFailedRead(benchmark::State& State) {
    const auto Modo = static_cast<TModo>(State.range(0));
    TDispositivo D(Modo);
    TConfigModbus C;
    C.IdadeCache = 0;
    C.IntervaloReset = 0;
    C.Tentativas = Modo == MudoTres ? 3 : 1;
    TMestreModbus M(C);
    if (M.LeModbus(2, 301) == MarcadorSemValor && (Modo == Bom || Modo == OutroMudo)) {
        State.SkipWithError("the device never answered");
        return;
    }
    int Falhas = 0;
    for (auto _ : State) {
        if (Modo == OutroMudo) {
            State.PauseTiming();
            M.LeModbus(3, 301); // unanswered; waits for node 3's reply owed since the last one
            State.ResumeTiming();
        }
        if (M.LeModbus(2, 301) == MarcadorSemValor)
            ++Falhas;
    }
    if ((Modo == Bom || Modo == OutroMudo) != (Falhas == 0))
        State.SkipWithError("a read went the wrong way");
    State.counters["falhas"] = Falhas;
}

} // namespace

BENCHMARK(BM_ModbusFailedRead)
    ->ArgName("bom")->Arg(Bom)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusFailedRead)
    ->ArgName("mudo")->Arg(Mudo)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusFailedRead)
    ->ArgName("curta")->Arg(Curta)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusFailedRead)
    ->ArgName("crc")->Arg(CrcRuim)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusFailedRead)
    ->ArgName("ruido")->Arg(Ruido)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusFailedRead)
    ->ArgName("mudo_3_tentativas")->Arg(MudoTres)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusFailedRead)
    ->ArgName("apos_outro_mudo")->Arg(OutroMudo)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
