/* quarvel.dll, the OPC server's MODBUS RTU driver, on libmodbus's master: the entry point
 * dllExecutarEsteDriver for the rows whose "Driver" is "MODBUS" (others get no answer).
 *
 * The channel names the port: its number n (P2) is the device $ZENT_COM<n>, its text after
 * ":" (P3, "1:19200,E,8,1") the line settings, 19200,E,8,1 when absent. A row is read as the
 * server's own master reads it: "Parametro" is 100 x (the block's first input register + 1)
 * + the value's position k (1 to 11) in the block, "No" (P6) the node; the 12 registers of the
 * block are asked for (function 04) and registers k and k+1 make one single-precision value,
 * their bytes in reply order, first byte least significant. A device that does not answer
 * gives status 5 (no value), any other failure 3. Writes are not sent to devices. Each
 * loaded copy holds its own connection; the stop call closes it. */
#include <ctype.h>
#include <errno.h>
#include <modbus.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

enum { Registros = 12 };

static modbus_t* Ligacao;

/* "19200,E,8,1" after the channel's ":"; what is missing or unreadable keeps the default. */
static void LeLinha(const char* Canal, int* Baud, char* Paridade, int* Dados, int* Parada) {
    const char* Texto = Canal ? strchr(Canal, ':') : NULL;
    if (!Texto)
        return;
    int B = 0, D = 0, S = 0;
    char P = 0;
    if (sscanf(Texto + 1, "%d,%c,%d,%d", &B, &P, &D, &S) != 4)
        return;
    P = (char)toupper((unsigned char)P);
    if (B <= 0 || (P != 'N' && P != 'E' && P != 'O') || D < 5 || D > 8 || S < 1 || S > 2)
        return;
    *Baud = B, *Paridade = P, *Dados = D, *Parada = S;
}

static modbus_t* Abre(const char* Numero, const char* Canal) {
    if (Ligacao)
        return Ligacao;
    char Nome[32];
    snprintf(Nome, sizeof Nome, "ZENT_COM%s", Numero);
    const char* Dispositivo = getenv(Nome);
    if (!Dispositivo)
        return NULL;
    int Baud = 19200, Dados = 8, Parada = 1;
    char Paridade = 'E';
    LeLinha(Canal, &Baud, &Paridade, &Dados, &Parada);
    modbus_t* M = modbus_new_rtu(Dispositivo, Baud, Paridade, Dados, Parada);
    if (!M)
        return NULL;
    modbus_set_response_timeout(M, 1, 0);
    if (modbus_connect(M) == -1) {
        modbus_free(M);
        return NULL;
    }
    Ligacao = M;
    return M;
}

static void Fecha(void) {
    if (!Ligacao)
        return;
    modbus_close(Ligacao);
    modbus_free(Ligacao);
    Ligacao = NULL;
}

/* Registers k and k+1 of the block as one float, their bytes in reply order (each register
 * high byte first), first byte least significant. */
static double Valor(const uint16_t* Bloco, int K) {
    const uint32_t Bits = (uint32_t)(Bloco[K - 1] >> 8) | ((uint32_t)(Bloco[K - 1] & 0xFF) << 8) |
                          ((uint32_t)(Bloco[K] >> 8) << 16) | ((uint32_t)(Bloco[K] & 0xFF) << 24);
    float F;
    memcpy(&F, &Bits, sizeof F);
    return F;
}

static void Le(const char* Numero, const char* Canal, int32_t Node, const char* Parametro, double* Resultado,
               int32_t* Status) {
    const long P = Parametro ? strtol(Parametro, NULL, 10) : 0;
    const long Inicio = P / 100 - 1, K = P % 100;
    if (Inicio < 0 || Inicio > 65535 - Registros + 1 || K < 1 || K > Registros - 1) {
        *Status = 3;
        return;
    }
    modbus_t* M = Abre(Numero, Canal);
    if (!M) {
        *Status = 3;
        return;
    }
    uint16_t Bloco[Registros];
    modbus_set_slave(M, Node);
    if (modbus_read_input_registers(M, (int)Inicio, Registros, Bloco) != Registros) {
        *Status = errno == ETIMEDOUT ? 5 : 3;
        modbus_flush(M);
        return;
    }
    *Resultado = Valor(Bloco, (int)K);
    *Status = 0;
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
    if (Operacao != 1)
        return 0;
    if (!Driver || strcasecmp(Driver, "MODBUS") != 0) {
        *Status = 5;
        return 0;
    }
    Le(Numero, Canal, Node, Parametro, Resultado, Status);
    return 0;
}
