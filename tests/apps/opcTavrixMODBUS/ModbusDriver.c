/* A driver for the OPC server's end-to-end tests: the entry point dllExecutarEsteDriver
 * reading one input register through libmodbus's own RTU master. The channel number n (P2)
 * names the port: the device $ZENT_COM<n>, 19200,E,8,1. A read asks node P6 for register
 * "Parâmetro" (P9) and answers its value; a device that does not answer gives status 5, any
 * other failure 3. Each loaded copy holds its own connection; the stop call closes it. */
#include <errno.h>
#include <modbus.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static modbus_t* Ligacao;

static modbus_t* Abre(const char* Numero) {
    if (Ligacao)
        return Ligacao;
    char Nome[32];
    snprintf(Nome, sizeof Nome, "ZENT_COM%s", Numero);
    const char* Dispositivo = getenv(Nome);
    if (!Dispositivo)
        return NULL;
    modbus_t* M = modbus_new_rtu(Dispositivo, 19200, 'E', 8, 1);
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

__attribute__((visibility("default"))) int32_t dllExecutarEsteDriver(
    const char* Driver, const char* Numero, const char* Canal, int32_t P4, int32_t Operacao, int32_t Node,
    int32_t P7, const char* Valor, const char* Parametro, const char* Param2, double* Resultado, int32_t* Status,
    char* Resposta) {
    (void)Driver, (void)Canal, (void)P4, (void)P7, (void)Valor, (void)Param2, (void)Resposta;
    if (Operacao == 1000) {
        Fecha();
        return 0;
    }
    if (Operacao != 1)
        return 0;
    modbus_t* M = Abre(Numero);
    if (!M) {
        *Status = 3;
        return 0;
    }
    uint16_t Registro = 0;
    modbus_set_slave(M, Node);
    if (modbus_read_input_registers(M, Parametro ? atoi(Parametro) : 0, 1, &Registro) != 1) {
        *Status = errno == ETIMEDOUT ? 5 : 3;
        modbus_flush(M);
        return 0;
    }
    *Resultado = Registro;
    *Status = 0;
    return 0;
}
