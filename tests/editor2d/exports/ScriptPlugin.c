/* A script extension in miniature: loaded into a host program, it finds the 23 callbacks by
   name in the program and calls each once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Two 16-bit counts and a fixed 40-byte text. Tamanho is the number of bytes in use. Capacidade is
   set separately from the buffer size, so a callback can be handed a capacity below 40 (Small
   below has 4). */
typedef struct {
    uint16_t Capacidade, Tamanho;
    char Texto[40];
} ScriptString;

/* Text must fit in the 40 bytes. Capacidade is not checked against the text's length. */
static ScriptString Make(const char* Text, uint16_t Capacidade) {
    ScriptString S;
    /* Zeroing first leaves a NUL after the text whenever it is shorter than 40 bytes. The strcmp
       on Saida further down relies on that. */
    memset(&S, 0, sizeof S);
    S.Capacidade = Capacidade;
    S.Tamanho = (uint16_t)strlen(Text);
    memcpy(S.Texto, Text, S.Tamanho);
    return S;
}

/* Looks a symbol up across everything loaded in the process and declares a local pointer of the
   same name. On a miss it writes "missing <name>" into the caller's Log and returns 1, so it only
   works inside RunScriptChecks. */
#define FIND(Name, Type)                                                                       \
    __typeof__(Type) Name = (Type)dlsym(RTLD_DEFAULT, #Name);                                          \
    if (!Name) {                                                                               \
        snprintf(Log, (size_t)Size, "missing %s", #Name);                                     \
        return 1;                                                                              \
    }

/* The first failing condition ends the run with its line and text in Log; no later check runs. */
#define CHECK(Cond)                                                                            \
    if (!(Cond)) {                                                                             \
        snprintf(Log, (size_t)Size, "failed at line %d: %s", __LINE__, #Cond);                \
        return 1;                                                                              \
    }

/* 0 when every callback was found and answered as documented; else 1 and the reason. */
__attribute__((visibility("default"))) int RunScriptChecks(char* Log, int Size) {
    /* All 23 lookups come before any call, so a missing callback is reported before anything has
       been changed. */
    FIND(zentFREELIBRARY, int32_t (*)(void*));
    FIND(zentGETPROCADDRESS, void* (*)(void*, const char*));
    FIND(zentLOADLIBRARY, void* (*)(const char*));
    FIND(zentscriptprocLEGLOBAL259, void (*)(void*));
    FIND(zentscriptprocLEGLOBAL8, void (*)(void*));
    FIND(zentscriptZENTDEBUG, double (*)(double));
    FIND(zentIntDbl, double (*)(int32_t));
    FIND(zentDblInt, int32_t (*)(double));
    FIND(zentscriptprocGRAVAGLOBAL259, void (*)(const void*));
    FIND(zentscriptprocGRAVAGLOBAL8, void (*)(const void*));
    FIND(zentscriptprocZENTWATCHESTRINGOK, void (*)(const ScriptString*, const ScriptString*));
    FIND(zentscriptprocZENTWATCHESOK, void (*)(const ScriptString*, int32_t, int32_t));
    FIND(zentscriptprocINICIAGRAVAGLOBAL, void (*)(void));
    FIND(zentscriptDBLCOMP3, double (*)(const ScriptString*, const ScriptString*, double));
    FIND(zentscriptDBLCOMP2, double (*)(double, double, double));
    FIND(zentPoeString, void (*)(ScriptString*, const ScriptString*));
    FIND(zentAcrescentaString, int32_t (*)(ScriptString*, const ScriptString*));
    FIND(zentFtStrNormal, void (*)(uint8_t*, double));
    FIND(zentPoeParametro, uint8_t (*)(int32_t, uint8_t*, const char*));
    FIND(zentscriptprocDBLCOMP, uint8_t (*)(double, double, double));
    FIND(zentStrFt, double (*)(const ScriptString*));
    FIND(zentFtStr, void (*)(ScriptString*, double));
    FIND(zentscriptGeral, void (*)(const ScriptString*, double*, double*, double*, ScriptString*,
                                   const void*, int32_t, void*));

    /* Library calls: this program's own C library is already loaded. */
    void* Libc = zentLOADLIBRARY("libc.so.6");
    CHECK(Libc != NULL);
    /* libc is already in the process, so the address the callback returns must equal the one found
       in global scope. */
    CHECK(zentGETPROCADDRESS(Libc, "getpid") == (void*)dlsym(RTLD_DEFAULT, "getpid"));
    CHECK(zentFREELIBRARY(Libc) != 0);

    /* The globals stream: two passes, each from the start. */
    uint8_t A[8] = {1, 2, 3, 4, 5, 6, 7, 8}, B[259], Back8[8], Back259[259];
    /* A non-zero fill, so a read that hands back zeros cannot pass. */
    memset(B, 0x5A, sizeof B);
    /* Started before writing; the two reads then expect the blocks in the order written, 8 bytes
       and then 259. */
    zentscriptprocINICIAGRAVAGLOBAL();
    zentscriptprocGRAVAGLOBAL8(A);
    zentscriptprocGRAVAGLOBAL259(B);
    zentscriptprocLEGLOBAL8(Back8);
    zentscriptprocLEGLOBAL259(Back259);
    CHECK(memcmp(A, Back8, 8) == 0);
    CHECK(memcmp(B, Back259, 259) == 0);

    CHECK(zentscriptZENTDEBUG(12) == 1);
    CHECK(zentIntDbl(-7) == -7.0);
    /* 2.5 gives 2 and 3.5 gives 4: halves go to the even neighbour, not up and not truncated. */
    CHECK(zentDblInt(2.5) == 2 && zentDblInt(3.5) == 4);

    ScriptString Nome = Make("nivel", 20), Valor = Make("42", 20);
    /* The watch callbacks return nothing; the run only requires that they come back. */
    zentscriptprocZENTWATCHESTRINGOK(&Nome, &Valor);
    zentscriptprocZENTWATCHESOK(&Nome, 1, 2);

    ScriptString X = Make("abc", 10), Y = Make("abc", 30), Z = Make("abd", 30);
    /* X and Y differ only in capacity (10 and 30), and with 0 as the third argument they still
       compare as 1. */
    CHECK(zentscriptDBLCOMP3(&X, &Y, 0) == 1);
    CHECK(zentscriptDBLCOMP3(&Z, &X, 1) == 1);
    CHECK(zentscriptDBLCOMP2(2, 3, 2) == 1);
    CHECK(zentscriptprocDBLCOMP(2, 2, 4) == 1);

    ScriptString Small = Make("", 4), Long = Make("0123456789", 20);
    zentPoeString(&Small, &Long);
    /* Long has 10 bytes but Small's capacity is 4, so the copy keeps "0123" and Tamanho becomes 4. */
    CHECK(Small.Tamanho == 4 && memcmp(Small.Texto, "0123", 4) == 0);
    CHECK(zentAcrescentaString(&Small, &Long) == 4);

    uint8_t Normal[32];
    zentFtStrNormal(Normal, 1.5);
    /* A length byte and then the text: 3, then "1.5". The 4-byte compare also takes in the NUL
       after it. */
    CHECK(Normal[0] == 3 && memcmp(Normal + 1, "1.5", 4) == 0);

    uint8_t Block[2 * 287];
    memset(Block, 0, sizeof Block);
    /* Parameter 2 lands in the second 287-byte slot at offset 287: a length byte of 10, then the
       ten digits. The call returns the same 10. */
    CHECK(zentPoeParametro(2, Block, Long.Texto) == 10);
    CHECK(Block[287] == 10 && memcmp(Block + 288, "0123456789", 10) == 0);

    ScriptString Numero = Make("3,25", 20);
    /* A comma decimal separator: "3,25" reads as 3.25. */
    CHECK(zentStrFt(&Numero) == 3.25);
    ScriptString Saida = Make("", 30);
    zentFtStr(&Saida, 0.125);
    /* 0.125 is written with a point as five bytes. */
    CHECK(Saida.Tamanho == 5 && strcmp(Saida.Texto, "0.125") == 0);

    double P = 1, Q = 0, R = 0;
    /* Result is prefilled with 9 so that any write to it shows. */
    uint8_t Value[8] = {0}, Result[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ScriptString Comando = Make("CMD", 10);
    zentscriptGeral(&Comando, &P, &Q, &R, &Saida, Value, 0, Result);
    CHECK(P == 1 && Result[0] == 9); /* no general hook: nothing happens */

    snprintf(Log, (size_t)Size, "ok");
    return 0;
}
