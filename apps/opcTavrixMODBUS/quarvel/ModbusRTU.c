/* quarvel.dll, the OPC server's MODBUS RTU driver: the entry point dllExecutarEsteDriver for
 * the rows whose "Driver" is "MODBUS" (others get no answer). The rows are read by the
 * server's own master (MestreParaDrivers.h), which the driver finds in the program that loaded
 * it, so they share its checks, its lines and its port locks with the server's own reads.
 *
 * The channel names the port: its number n (P2) is "COM<n>", the device the server's settings
 * give for it, else $ZENT_COM<n>; its text after ":" (P3, "1:19200,E,8,1") the line settings,
 * 19200,E,8,1 when absent. The configure call's settings block gives the read time-out
 * ("TimeOut"), the interval time-out ("RI") and the attempts ("Tentativas"). Its "Reset" is
 * not taken: the master opens the port again after any failure of the device, and a periodic
 * close would end a pseudo-terminal's peer (socat) for every reader of the line. A row is
 * read as the server's own master reads it: "Parametro" is 100 x (the block's first input
 * register + 1) + the value's position k (1 to 11) in the block, "No" (P6) the node. A device that does not answer gives status 5 (no value), any
 * other failure 3. Writes are not sent to devices. Each loaded copy (one per channel) holds
 * its own master, made at its first read; the stop call lets it go. */
#include "opcserver/acquisition/MestreParaDrivers.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* The settings block's fields this driver takes, by their int32 index: "TimeOut", "RI",
 * "Tentativas". */
enum { CampoTimeOut = 2, CampoRI = 3, CampoTentativas = 5 };

static int32_t TimeOut = 100, RI = 5, Tentativas = 1;
static const struct TMestreParaDrivers* Host;
static void* Mestre;

/* A weak reference: the loader binds it to the loading program's export, and leaves it null
 * in a program that has no master to offer. */
#pragma weak ZentMestreModbus

static const struct TMestreParaDrivers* Servidor(void) {
    if (!Host && ZentMestreModbus)
        Host = ZentMestreModbus();
    return Host;
}

/* "19200,E,8,1" after the channel's ":"; empty (the master's own line) when there is none. */
static void Linha(const char* Canal, char* Texto, size_t Tamanho) {
    const char* DoisPontos = Canal ? strchr(Canal, ':') : NULL;
    snprintf(Texto, Tamanho, "%s", DoisPontos ? DoisPontos + 1 : "");
}

static void Configura(const int32_t* Bloco) {
    if (!Bloco)
        return;
    TimeOut = Bloco[CampoTimeOut];
    RI = Bloco[CampoRI];
    Tentativas = Bloco[CampoTentativas];
}

static void Fecha(void) {
    if (Mestre && Host)
        Host->Libera(Mestre);
    Mestre = NULL;
}

static void Le(const char* Numero, const char* Canal, int32_t Node, const char* Parametro, double* Resultado,
               int32_t* Status) {
    const struct TMestreParaDrivers* S = Servidor();
    if (!S) {
        *Status = MestreFalhou;
        return;
    }
    if (!Mestre) {
        char Texto[64];
        Linha(Canal, Texto, sizeof Texto);
        Mestre = S->Cria(Numero ? (int32_t)strtol(Numero, NULL, 10) : 1, Texto, TimeOut, RI, 0, Tentativas);
    }
    const long P = Parametro ? strtol(Parametro, NULL, 10) : 0;
    if (P <= 0 || P > 6553611) {
        *Status = MestreFalhou;
        return;
    }
    *Status = S->Le(Mestre, Node, (int32_t)P, Resultado);
}

__attribute__((visibility("default"))) int32_t dllExecutarEsteDriver(
    const char* Driver, const char* Numero, const char* Canal, int32_t P4, int32_t Operacao, int32_t Node,
    int32_t P7, const char* Texto, const char* Parametro, const char* Param2, double* Resultado, int32_t* Status,
    char* Resposta) {
    (void)P4, (void)P7, (void)Texto, (void)Param2, (void)Resposta;
    if (Operacao == 1000) {
        Fecha();
        return 0;
    }
    if (Operacao == 0) {
        Configura(Status);
        return 0;
    }
    if (Operacao != 1)
        return 0;
    if (!Driver || strcasecmp(Driver, "MODBUS") != 0) {
        *Status = MestreSemResposta;
        return 0;
    }
    Le(Numero, Canal, Node, Parametro, Resultado, Status);
    return 0;
}
