/* MestreParaDrivers: the server's MODBUS master (MODBUS1.h) as the driver library reaches it,
 * so the rows a driver reads go through the same master, the same lines and the same port
 * locks as the server's own reads. A C interface: the driver is a C library loaded into the
 * server. Every program that links the acquisition exports ZentMestreModbus; a driver refers
 * to it weakly (the loader binds it when the driver is loaded) and makes one master per loaded
 * copy. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a master's read answers: the driver's own read statuses. */
enum { MestreLeu = 0, MestreFalhou = 3, MestreSemResposta = 5 };

struct TMestreParaDrivers {
    /* A master of "COM<Porta>" (the settings' device, else the layer's mapping) with the line
     * settings text Linha ("19200,E,8,1"), the read time-out and interval time-out (ms), the
     * port reset interval (ms, 0 for none; the reset closes the port only while this master
     * is its one reader) and the attempts of a read. No request cache: each
     * read asks the device. */
    void* (*Cria)(int32_t Porta, const char* Linha, int32_t TimeOut, int32_t Intervalo, int32_t Reset,
                  int32_t Tentativas);
    /* The value "Parametro" names of node Node: MestreLeu and *Valor; MestreSemResposta when
     * not one byte came (or the node was not asked: it still owes a reply); MestreFalhou for any other failure (*Valor untouched). */
    int32_t (*Le)(void* Mestre, int32_t Node, int32_t Parametro, double* Valor);
    /* Lets the master go; the port closes with the device's last master. */
    void (*Libera)(void* Mestre);
};

const struct TMestreParaDrivers* ZentMestreModbus(void);

#ifdef __cplusplus
}
#endif
