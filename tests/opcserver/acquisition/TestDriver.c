/* A driver for the host's tests: the one entry point dllExecutarEsteDriver. Each loaded copy
 * keeps its own state (a call count), logs every call as one line to $ZENT_TEST_DRIVER_LOG,
 * answers reads from a script ($ZENT_TEST_DRIVER_SCRIPT: lines "parametro status value
 * delay_ms", read by the copy's first call; other reads give status 0 and the value
 * 1000 * node + parametro) and logs "OVERLAP" when a call enters while another is inside. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

struct Linha {
    char Parametro[64];
    int Status;
    double Valor;
    int Atraso;
};

static struct Linha Script[64];
static int Linhas = -1;
static atomic_int Dentro;
static atomic_int Chamadas;

static const char* MeuNome(void) {
    Dl_info Info;
    if (!dladdr((void*)&MeuNome, &Info) || !Info.dli_fname)
        return "?";
    const char* Barra = strrchr(Info.dli_fname, '/');
    return Barra ? Barra + 1 : Info.dli_fname;
}

static void LeScript(void) {
    Linhas = 0;
    const char* Caminho = getenv("ZENT_TEST_DRIVER_SCRIPT");
    FILE* F = Caminho ? fopen(Caminho, "r") : NULL;
    if (!F)
        return;
    while (Linhas < 64 && fscanf(F, "%63s %d %lf %d", Script[Linhas].Parametro, &Script[Linhas].Status,
                                 &Script[Linhas].Valor, &Script[Linhas].Atraso) == 4)
        ++Linhas;
    fclose(F);
}

static void Registra(const char* Texto) {
    const char* Caminho = getenv("ZENT_TEST_DRIVER_LOG");
    if (!Caminho)
        return;
    int Fd = open(Caminho, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (Fd < 0)
        return;
    ssize_t Ignorado = write(Fd, Texto, strlen(Texto));
    (void)Ignorado;
    close(Fd);
}

static void Espera(int Ms) {
    struct timespec T = {Ms / 1000, (long)(Ms % 1000) * 1000000L};
    while (nanosleep(&T, &T) != 0) {
    }
}

__attribute__((visibility("default"))) int32_t dllExecutarEsteDriver(
    const char* Driver, const char* Numero, const char* Canal, int32_t P4, int32_t Operacao, int32_t Node,
    int32_t P7, const char* Valor, const char* Parametro, const char* Param2, double* Resultado, int32_t* Status,
    char* Resposta) {
    if (atomic_fetch_add(&Dentro, 1) > 0)
        Registra("OVERLAP\n");
    if (Linhas < 0)
        LeScript();
    const int Numero_ = atomic_fetch_add(&Chamadas, 1) + 1;
    char Texto[1024];
    int Atraso = 0;
    char Extra[160] = "";
    if (Operacao == 1) {
        const int Preset = *Status;
        *Status = 0;
        *Resultado = 1000.0 * Node + atof(Parametro ? Parametro : "0");
        for (int I = 0; I < Linhas; ++I)
            if (Parametro && strcmp(Script[I].Parametro, Parametro) == 0) {
                *Status = Script[I].Status;
                *Resultado = Script[I].Valor;
                Atraso = Script[I].Atraso;
            }
        snprintf(Extra, sizeof Extra, "preset=%d", Preset);
    } else {
        /* The settings block: Tempo at 4, Batelada at 32. */
        int32_t Tempo, Batelada;
        memcpy(&Tempo, (const char*)Status + 4, 4);
        memcpy(&Batelada, (const char*)Status + 32, 4);
        snprintf(Extra, sizeof Extra, "tempo=%d batelada=%d", Tempo, Batelada);
    }
    snprintf(Texto, sizeof Texto, "%s|%d|%d|%s|%s|%s|%d|%d|%d|%s|%s|%s|%s|%d\n", MeuNome(), Numero_, Operacao,
             Driver, Numero, Canal, P4, Node, P7, Valor, Parametro ? Parametro : "(nil)",
             Param2 ? Param2 : "(nil)", Extra, Resposta[0]);
    Registra(Texto);
    if (Atraso > 0)
        Espera(Atraso);
    strcpy(Resposta, "ok");
    atomic_fetch_sub(&Dentro, 1);
    return 0;
}
