// The tests' local server: serves the test class on its endpoint until its last connection
// goes (or a minute passes), and appends its process number to the file $ZENT_IPC_INICIOS, so a
// test can count the starts.
#include "platform/ipc/ServidorIpc.h"
#include "platform/ipc/Soquete.h"
#include "platform/rtl/Thread.h"
#include "tests/platform/ipc/ajudante/TesteIpc.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

int main() {
    RegistraTeste();
    TServidorIpc S(Ipc::EndpointDe(CLSID_Teste));
    if (!S.Escutando())
        return 2;
    if (const char* F = std::getenv("ZENT_IPC_INICIOS"))
        std::ofstream(F, std::ios::app) << ::getpid() << "\n";
    bool Teve = false;
    S.OnConexoes = [&] { Teve = true; };
    S.Inicia();
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < Fim) {
        CheckSynchronize(20);
        if (Teve && S.Conexoes().empty())
            break;
    }
    S.Encerra();
    return 0;
}
