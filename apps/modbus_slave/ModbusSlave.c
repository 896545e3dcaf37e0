/* modbus_slave: a MODBUS RTU slave on a serial device, shipped beside the server to try its
 * driver with, and the slave of the master's tests and benchmark: libmodbus answers function
 * 04 from 64 input registers holding 0x4100 + their address. With a third
 * argument, a file of lines "address value", those registers take those values before each
 * reply, so a test can change what the device measures while it runs. Beside that file:
 * "<file>.pronto" is made once the device is open (the slave listens from then on), and a
 * file "<file>.atraso" holding a number of milliseconds makes the next reply that late; the
 * slave removes it when it takes it, so one reply is late. When a file "<file>.pedidos" is
 * there, every request heard (for any node) is appended to it as a line "node function start
 * microseconds", the time on the monotonic clock when its last byte was read. A file
 * "<file>.prazo" holding a number of milliseconds makes the slave keep within that bound, as
 * the protocol asks of a device: a reply it would send later than that after it heard the
 * request (a slave the machine ran late) is not sent. A file "<file>.mudos" holding node
 * numbers makes those nodes answer nothing, as devices that stopped.
 *
 * SLAVE_ID is a node number, or several joined by "," ("2,3"): the slave answers for each, as
 * devices on one bus.
 *
 * Frames are told apart as a device on a bus tells them: a request ends where its CRC is
 * good, and bytes that make no frame are dropped after a pause. A request for another node is
 * ignored and nothing else with it (libmodbus's own receive would take the next frame for that
 * node's reply and drop it, which no real device does); libmodbus builds the replies.
 *
 * It is a peer of the suite, not a part of it: a C program on libmodbus and the system's own
 * calls (poll, read, the clock), written apart from the platform layer on purpose, so the
 * master it answers is never tried against its own serial code. */
#include <errno.h>
#include <modbus.h>
#include <poll.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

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

/* The delay the test asked for the next reply (0 when none), taken once. */
static long Atraso(const char* Caminho) {
    char Nome[4096];
    snprintf(Nome, sizeof Nome, "%s.atraso", Caminho);
    FILE* F = fopen(Nome, "r");
    if (!F)
        return 0;
    long Ms = 0;
    if (fscanf(F, "%ld", &Ms) != 1)
        Ms = 0;
    fclose(F);
    unlink(Nome);
    return Ms > 0 ? Ms : 0;
}

/* The number in "<file>.<Extensao>", or 0 when there is none. */
static long Numero(const char* Caminho, const char* Extensao) {
    char Nome[4096];
    snprintf(Nome, sizeof Nome, "%s.%s", Caminho, Extensao);
    FILE* F = fopen(Nome, "r");
    if (!F)
        return 0;
    long N = 0;
    if (fscanf(F, "%ld", &N) != 1)
        N = 0;
    fclose(F);
    return N > 0 ? N : 0;
}

/* Whether "<file>.mudos" names the node. */
static int Mudo(const char* Caminho, int No) {
    char Nome[4096];
    snprintf(Nome, sizeof Nome, "%s.mudos", Caminho);
    FILE* F = fopen(Nome, "r");
    if (!F)
        return 0;
    int Um, Achou = 0;
    while (!Achou && fscanf(F, "%d", &Um) == 1)
        Achou = Um == No;
    fclose(F);
    return Achou;
}

static long long Agora(void) {
    struct timespec T;
    clock_gettime(CLOCK_MONOTONIC, &T);
    return (long long)T.tv_sec * 1000LL + T.tv_nsec / 1000000;
}

/* Whether Id is one of the comma-separated node numbers of Lista. */
static int EhMeu(const char* Lista, int Id) {
    for (const char* P = Lista; *P;) {
        char* Fim;
        const long N = strtol(P, &Fim, 10);
        if (Fim == P)
            return 0;
        if (N == Id)
            return 1;
        P = *Fim == ',' ? Fim + 1 : Fim;
    }
    return 0;
}

static void Pronto(const char* Caminho) {
    char Nome[4096];
    snprintf(Nome, sizeof Nome, "%s.pronto", Caminho);
    FILE* F = fopen(Nome, "w");
    if (F)
        fclose(F);
}

/* One line per request heard, when the test asked for them. */
static void RegistraPedido(const char* Caminho, const uint8_t* Q, int Tamanho) {
    char Nome[4096];
    snprintf(Nome, sizeof Nome, "%s.pedidos", Caminho);
    FILE* F = fopen(Nome, "r+");
    if (!F)
        return;
    struct timespec T;
    clock_gettime(CLOCK_MONOTONIC, &T);
    fseek(F, 0, SEEK_END);
    fprintf(F, "%d %d %d %lld\n", Q[0], Tamanho > 1 ? Q[1] : -1, Tamanho > 3 ? (Q[2] << 8) | Q[3] : -1,
            (long long)T.tv_sec * 1000000LL + T.tv_nsec / 1000);
    fclose(F);
}

/* Bytes that make no frame are dropped after this pause (ms). */
enum { PausaMs = 20 };

static uint16_t Crc16(const uint8_t* B, int N) {
    uint16_t Crc = 0xFFFF;
    for (int I = 0; I < N; I++) {
        Crc ^= B[I];
        for (int Bit = 0; Bit < 8; Bit++)
            Crc = (Crc & 1) ? (uint16_t)((Crc >> 1) ^ 0xA001) : (uint16_t)(Crc >> 1);
    }
    return Crc;
}

/* The length of the frame the first N bytes begin with (its CRC good), or 0. */
static int Quadro_(const uint8_t* B, int N) {
    for (int L = 4; L <= N; L++) {
        const uint16_t Crc = Crc16(B, L - 2);
        if (B[L - 2] == (Crc & 0xFF) && B[L - 1] == (Crc >> 8))
            return L;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: modbus_slave DEVICE SLAVE_ID [VALUES_FILE]\n");
        return 2;
    }
    modbus_t* Ctx = modbus_new_rtu(argv[1], 19200, 'E', 8, 1);
    if (!Ctx)
        return 1;
    modbus_set_slave(Ctx, MODBUS_BROADCAST_ADDRESS);
    modbus_mapping_t* Map = modbus_mapping_new(0, 0, 0, 64);
    for (int I = 0; I < 64; I++)
        Map->tab_input_registers[I] = (uint16_t)(0x4100 + I);
    if (modbus_connect(Ctx) == -1) {
        fprintf(stderr, "connect: %s\n", modbus_strerror(errno));
        return 1;
    }
    if (argc > 3)
        Pronto(argv[3]);
    const int Fd = modbus_get_socket(Ctx);
    uint8_t Quadro[MODBUS_RTU_MAX_ADU_LENGTH];
    int N = 0;
    for (;;) {
        struct pollfd P = {Fd, POLLIN, 0};
        const int R = poll(&P, 1, N > 0 ? PausaMs : -1);
        if (R < 0 && errno == EINTR)
            continue;
        if (R < 0)
            break;
        if (R == 0) { /* a pause inside no frame: noise */
            N = 0;
            continue;
        }
        const ssize_t Lidos = read(Fd, Quadro + N, sizeof Quadro - (size_t)N);
        if (Lidos < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (Lidos <= 0)
            break; /* the device is gone */
        N += (int)Lidos;
        int Tamanho;
        while ((Tamanho = Quadro_(Quadro, N)) > 0) {
            if (argc > 3)
                RegistraPedido(argv[3], Quadro, Tamanho);
            if (Quadro[0] != 0 && EhMeu(argv[2], Quadro[0]) && !(argc > 3 && Mudo(argv[3], Quadro[0]))) {
                const long long Ouvido = Agora();
                long Prazo = 0;
                if (argc > 3) {
                    LeValores(argv[3], Map);
                    Prazo = Numero(argv[3], "prazo");
                    const long Ms = Atraso(argv[3]);
                    if (Ms > 0) {
                        const struct timespec T = {Ms / 1000, (Ms % 1000) * 1000000L};
                        nanosleep(&T, NULL);
                    }
                }
                modbus_set_slave(Ctx, Quadro[0]);
                if (Prazo == 0 || Agora() - Ouvido <= Prazo)
                    modbus_reply(Ctx, Quadro, Tamanho, Map);
            }
            N -= Tamanho;
            memmove(Quadro, Quadro + Tamanho, (size_t)N);
        }
        if (N == (int)sizeof Quadro)
            N = 0;
    }
    modbus_mapping_free(Map);
    modbus_free(Ctx);
    return 0;
}
