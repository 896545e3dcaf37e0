/* A MODBUS RTU slave on a serial device, for the master's tests and benchmark: libmodbus
 * answers function 04 from 64 input registers holding 0x4100 + their address. With a third
 * argument, a file of lines "address value", those registers take those values before each
 * reply, so a test can change what the device measures while it runs. */
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>

static void LeValores(const char* Caminho, modbus_mapping_t* Map) {
    FILE* F = fopen(Caminho, "r");
    if (!F)
        return;
    int Endereco, Valor;
    while (fscanf(F, "%d %d", &Endereco, &Valor) == 2)
        if (Endereco >= 0 && Endereco < Map->nb_input_registers)
            Map->tab_input_registers[Endereco] = (uint16_t)Valor;
    fclose(F);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: ModbusSlave DEVICE SLAVE_ID [VALUES_FILE]\n");
        return 2;
    }
    modbus_t* Ctx = modbus_new_rtu(argv[1], 19200, 'E', 8, 1);
    if (!Ctx)
        return 1;
    modbus_set_slave(Ctx, atoi(argv[2]));
    modbus_mapping_t* Map = modbus_mapping_new(0, 0, 0, 64);
    for (int I = 0; I < 64; I++)
        Map->tab_input_registers[I] = (uint16_t)(0x4100 + I);
    if (modbus_connect(Ctx) == -1) {
        fprintf(stderr, "connect: %s\n", modbus_strerror(errno));
        return 1;
    }
    uint8_t Query[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        int Rc = modbus_receive(Ctx, Query);
        if (Rc > 0) {
            if (argc > 3)
                LeValores(argv[3], Map);
            modbus_reply(Ctx, Query, Rc, Map);
        }
        else if (Rc == -1 && errno != EMBBADCRC && errno != ETIMEDOUT && errno != EMBBADDATA)
            break;
    }
    modbus_mapping_free(Map);
    modbus_free(Ctx);
    return 0;
}
