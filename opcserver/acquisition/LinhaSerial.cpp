// The process's lines, by device path. A line lives while a master holds it, so the device is
// let go when the last master that read it goes (a stop call, new settings).
#include "opcserver/acquisition/LinhaSerial.h"

#include "opcserver/acquisition/ocomnt.h"

#include <map>

namespace {

std::mutex TravaLinhas;
std::map<std::string, std::weak_ptr<TLinhaSerial>>& Linhas() {
    static std::map<std::string, std::weak_ptr<TLinhaSerial>> Mapa;
    return Mapa;
}

} // namespace

std::shared_ptr<TLinhaSerial> TLinhaSerial::Do(const std::string& Caminho) {
    std::lock_guard G(TravaLinhas);
    std::weak_ptr<TLinhaSerial>& Entrada = Linhas()[Caminho];
    std::shared_ptr<TLinhaSerial> Linha = Entrada.lock();
    if (!Linha) {
        Linha = std::make_shared<TLinhaSerial>(Caminho);
        Entrada = Linha;
    }
    for (auto It = Linhas().begin(); It != Linhas().end();)
        It = It->second.expired() ? Linhas().erase(It) : std::next(It);
    return Linha;
}

TLinhaSerial::~TLinhaSerial() {
    Fecha();
}

void TLinhaSerial::Fecha() {
    int Ignorado = 0;
    ComFecha(Handle, Ignorado);
    Handle = -1;
    Configuracao.clear();
}

void TLinhaSerial::Perde() {
    Fecha();
    Devidas.clear();
}
