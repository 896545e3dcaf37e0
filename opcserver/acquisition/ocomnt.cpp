// ocomnt on the platform layer's serial ports, whose per-handle state has its own lock; the
// settings' devices are read by the reader threads and set on the main thread.
#include "opcserver/acquisition/ocomnt.h"

#include "platform/io/SerialPort.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <span>

namespace {

// One flag for every handle: it starts true, and each open and each close raises it again, so the
// next exchange on any port rewrites its time-outs even when the port already reports the values
// asked for. It drops only after a set that succeeded.
std::atomic<bool> TimeOutPendente{true};

std::mutex TravaDispositivos;
// The map is a function-local static, built on first use. Every access goes through
// TravaDispositivos, since the main thread sets it while reader threads read it.
std::map<int, std::string>& Dispositivos() {
    static std::map<int, std::string> Mapa;
    return Mapa;
}

// The time-outs are read first, so the fields left alone keep their values. If the read fails,
// nothing is written and the flag stays raised. The set is skipped only when nothing is pending
// and all five fields already match. Write time-outs are zeroed.
void AplicaTimeOuts(int Handle, std::uint32_t Total, std::uint32_t Entre) {
    TCommTimeouts T;
    if (!SerialGetTimeouts(Handle, T))
        return;
    if (!TimeOutPendente && T.ReadIntervalTimeout == Entre && T.ReadTotalTimeoutConstant == Total &&
        T.ReadTotalTimeoutMultiplier == 0 && T.WriteTotalTimeoutMultiplier == 0 && T.WriteTotalTimeoutConstant == 0)
        return;
    T.ReadIntervalTimeout = Entre;
    T.ReadTotalTimeoutMultiplier = 0;
    T.ReadTotalTimeoutConstant = Total;
    T.WriteTotalTimeoutMultiplier = 0;
    T.WriteTotalTimeoutConstant = 0;
    if (SerialSetTimeouts(Handle, T))
        TimeOutPendente = false;
}

} // namespace

// The path is returned as a copy taken under the lock, so the caller keeps it even if the main
// thread changes the setting afterwards.
std::string DispositivoCom(int N) {
    std::lock_guard G(TravaDispositivos);
    const auto It = Dispositivos().find(N);
    return It != Dispositivos().end() ? It->second : SerialDevicePath(N);
}

void DefineDispositivoCom(int N, const std::string& Caminho) {
    std::lock_guard G(TravaDispositivos);
    if (Caminho.empty())
        Dispositivos().erase(N);
    else
        Dispositivos()[N] = Caminho;
}

int ComAbre(int N, int& Status) {
    bool EmUso = false;
    // A port number below 1 becomes an empty path, which ComAbreDispositivo refuses without
    // calling the system: -1, status 1.
    return ComAbreDispositivo(N >= 1 ? DispositivoCom(N) : std::string(), Status, EmUso);
}

int ComAbreDispositivo(const std::string& Caminho, int& Status, bool& EmUso) {
    TimeOutPendente = true;
    int Erro = 0;
    const int Handle = Caminho.empty() ? -1 : SerialOpen(Caminho, Erro);
    Status = Handle >= 0 ? 0 : 1;
    // Only an open refused with EBUSY counts as in use; any other refusal leaves EmUso false.
    EmUso = Handle < 0 && Erro == EBUSY;
    return Handle;
}

void ComConfigura(int Handle, const std::string& Configuracao, int& Status) {
    TDCB Dcb;
    // The && chain stops at the first failure, so a text that BuildCommDCB rejects never reaches
    // SerialSetState and the port keeps its settings.
    Status = SerialGetState(Handle, Dcb) && BuildCommDCB(Configuracao, Dcb) && SerialSetState(Handle, Dcb) ? 0 : 1;
}

void ComFecha(int Handle, int& Status) {
    // The flag is raised even for a negative handle, before the early return.
    TimeOutPendente = true;
    if (Handle < 0)
        return;
    Status = SerialClose(Handle) ? 0 : 1;
}

void ComEscreve(int Handle, int ConstanteTotal, int Intervalo, int& Status, const std::string& Bytes) {
    Status = 0;
    if (Bytes.empty())
        return;
    AplicaTimeOuts(Handle, static_cast<std::uint32_t>(ConstanteTotal), static_cast<std::uint32_t>(Intervalo));
    const auto* Dados = reinterpret_cast<const std::uint8_t*>(Bytes.data());
    const int Escritos = SerialWrite(Handle, std::span(Dados, Bytes.size()));
    if (Escritos < 0)
        Status = 2;
    else if (static_cast<std::size_t>(Escritos) < Bytes.size())
        Status = 1;
}

// The buffer is cut to what actually came. For example, Count 29 (TamanhoResposta) with 10 bytes
// arrived leaves Bytes at 10 bytes with status 0. Time-outs are applied even when Count is zero or
// less.
void ComLe(int Handle, int Count, int ConstanteTotal, std::string& Bytes, int& Status, int Intervalo) {
    Status = 0;
    Bytes.clear();
    AplicaTimeOuts(Handle, static_cast<std::uint32_t>(ConstanteTotal), static_cast<std::uint32_t>(Intervalo));
    if (Count <= 0)
        return;
    std::string Buffer(static_cast<std::size_t>(Count), '\0');
    auto* Dados = reinterpret_cast<std::uint8_t*>(Buffer.data());
    const int Lidos = SerialRead(Handle, std::span(Dados, Buffer.size()));
    if (Lidos < 0) {
        Status = 2;
        return;
    }
    Buffer.resize(static_cast<std::size_t>(Lidos));
    Bytes = std::move(Buffer);
}

void ComLeEsperando(int Handle, std::string& Bytes, int& Status) {
    Status = 0;
    Bytes.clear();
    // ReadIntervalTimeout MAXDWORD without a total: a read answers with what is there.
    AplicaTimeOuts(Handle, 0, MAXDWORD);
    // A read that fills all 256 bytes may have left more behind, so it reads again; a shorter read
    // means the queue is empty. For example, 300 bytes waiting gives 256 then 44; exactly 256
    // gives a second read of 0.
    for (;;) {
        std::uint8_t Buffer[256];
        const int Lidos = SerialRead(Handle, std::span(Buffer, sizeof Buffer));
        if (Lidos < 0) {
            Status = 2;
            return;
        }
        Bytes.append(reinterpret_cast<const char*>(Buffer), static_cast<std::size_t>(Lidos));
        if (Lidos < static_cast<int>(sizeof Buffer))
            return;
    }
}

void ComEsperaSilencio(int Handle, std::chrono::steady_clock::time_point Desde, std::chrono::microseconds Silencio,
                       std::chrono::steady_clock::time_point Limite, int& Status) {
    const int R = SerialWaitQuiet(Handle, Desde, Silencio, Limite);
    // SerialWaitQuiet's sign is mapped to the shared status: above 0 means quiet, so 0; exactly 0
    // means bytes still came at Limite, so 1; negative means the call failed, so 2.
    Status = R > 0 ? 0 : R == 0 ? 1 : 2;
}

void ComLimpa(int Handle, std::uint32_t Flags) {
    SerialPurge(Handle, Flags);
}

bool ComTimeOutPendente() {
    return TimeOutPendente;
}
