/* A MODBUS RTU slave on a serial device, for the master's tests and benchmark: libmodbus
 * answers function 04 from 64 input registers holding 0x4100 + their address. */
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: ModbusSlave DEVICE SLAVE_ID\n");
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
        if (Rc > 0)
            modbus_reply(Ctx, Query, Rc, Map);
        else if (Rc == -1 && errno != EMBBADCRC && errno != ETIMEDOUT && errno != EMBBADDATA)
            break;
    }
    modbus_mapping_free(Map);
    modbus_free(Ctx);
    return 0;
}
