// LinhaSerial: a serial device as the process's MODBUS masters share it. A device is opened
// once per process (its open is exclusive: a second open, here or in another program, is
// refused), so every master that reads it, the server's own and each driver copy's, goes
// through its one TLinhaSerial: one exchange at a time under its lock, and what one master
// learnt of the line (when it was last busy, the late replies its nodes still owe) binds the
// others.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class TLinhaSerial {
public:
    using TRelogio = std::chrono::steady_clock;

    // The line of device Caminho: the one the process has while any master holds it, else a
    // new one, closed until a master opens it.
    static std::shared_ptr<TLinhaSerial> Do(const std::string& Caminho);
    explicit TLinhaSerial(std::string Caminho) : Caminho(std::move(Caminho)) {}
    ~TLinhaSerial();
    TLinhaSerial(const TLinhaSerial&) = delete;
    TLinhaSerial& operator=(const TLinhaSerial&) = delete;

    // Held for a whole exchange: the silence before the request, the request, the reply,
    // the drain after a failure. Everything below is read and written under it.
    std::mutex Trava;

    const std::string Caminho;
    int Handle = -1;
    // The settings text applied since the open (empty: none yet).
    std::string Configuracao;
    // The last moment the line is known to have been busy (a request, a reply's end, an open).
    TRelogio::time_point UltimaAtividade{};
    // The nodes whose last request got no byte at all, each with the moment until which its
    // reply may still come, late. A late reply names its node, so only the next request to that
    // node (or a broadcast, which every node hears) waits for it; another node's reply checks
    // refuse it. A retry of the same frame within one read does not wait: the late reply
    // answers it as well as its own would. Each request sent while its node owes adds one
    // reply the node may still send, so the node owes until as many whole frames of it were
    // seen (and dropped) or taken as answers. An entry is stale once the node owes none, its
    // moment passed, or the device failed (a new open of a device that went away owes
    // nothing); a mere close and open (the periodic reset) keeps it, since the device still
    // answers what it was asked.
    struct TDevida {
        TRelogio::time_point Ate;
        std::string Quadro; // the request that went unanswered
        int Quantas = 1;    // replies that may still come
    };
    std::map<int, TDevida> Devidas;
    // The refusal of the open (another program holds the device) has been told.
    bool RecusaAvisada = false;

    // Lets the device go (the next exchange opens it again).
    void Fecha();
    // The same after the device failed: what it owed goes with it.
    void Perde();
};
