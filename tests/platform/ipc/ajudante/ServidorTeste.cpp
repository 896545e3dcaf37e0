// The tests' local server: serves the test class on its endpoint until its last connection
// goes (or a minute passes), and appends its process number to the file $ZENT_IPC_INICIOS, so a
// test can count the starts. With $ZENT_IPC_ARRANQUE it writes there how it was started: its
// arguments on one line ("|" between them), then what its input, output and errors are.
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/rtl/Thread.h"
#include "tests/platform/ipc/ajudante/TesteIpc.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void GravaArranque(const char* Arquivo, int Argc, char** Argv) {
    std::ofstream Out(Arquivo, std::ios::trunc);
    for (int I = 1; I < Argc; ++I)
        Out << (I > 1 ? "|" : "") << Argv[I];
    Out << "\n";
    for (int Fd = 0; Fd < 3; ++Fd) {
        char Alvo[4096] = {};
        const ssize_t N = ::readlink(("/proc/self/fd/" + std::to_string(Fd)).c_str(), Alvo, sizeof Alvo - 1);
        Out << (N > 0 ? std::string(Alvo, static_cast<std::size_t>(N)) : std::string("(fechado)")) << "\n";
    }
}

} // namespace

int main(int Argc, char** Argv) {
    if (const char* F = std::getenv("ZENT_IPC_ARRANQUE"))
        GravaArranque(F, Argc, Argv);
    RegistraTeste();
    TIpcServer S(Ipc::EndpointOf(CLSID_Teste));
    if (!S.Listening())
        return 2;
    if (const char* F = std::getenv("ZENT_IPC_INICIOS"))
        std::ofstream(F, std::ios::app) << ::getpid() << "\n";
    bool Teve = false;
    S.OnConnections = [&] { Teve = true; };
    S.Start();
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < Fim) {
        CheckSynchronize(20);
        if (Teve && S.Connections().empty())
            break;
    }
    S.Stop();
    return 0;
}
