// The OPC server objects on the main form: its item table as the servers read it (the
// form's own values, writes and device reads), the servers' tick on the form's timer, the
// shutdown request to a slot's client, the registration commands, and the program's command
// line ("/regserver" and "/unregserver" register and unregister and end the program;
// "-Embedding" marks a start by a client's activation).
#pragma once

#include "opcserver/server/TabelaOPC.h"

#include <memory>
#include <string>

class TF_OPC_Tavrix;
class TIpcServer;

class TTabelaDoForm : public TTabelaOPC {
public:
    explicit TTabelaDoForm(TF_OPC_Tavrix& Form) : FForm(Form) {}

    int N() const override;
    AnsiString Nome(int Linha) const override;
    AnsiString Tipo(int Linha) const override;
    TOleVariant ValorDoItem(int Indice) override;
    void EscreveItem(int Indice, const TOleVariant& Valor, TRespostaEscrita Resposta) override;
    void LeituraSincrona(int Indice, TRespostaLeitura Resposta) override;
    bool Assincrono() const override;
    bool TempoUpdate() const override;
    bool PropriedadesDesligadas() const override;
    void AtualizaContadores(int Clientes, int Grupos) override;

private:
    TF_OPC_Tavrix& FForm;
};

// Gives the servers the form's table, registers the server's class factory, ticks the
// servers on the form's timer, lets the shutdown dialog reach the servers' slots and makes
// the registration commands work (through the form's LigaRegistro).
TTabelaDoForm& LigaServidorOPC(TF_OPC_Tavrix& Form);

struct TLinhaDeComando {
    bool Registra = false;
    bool Desregistra = false;
    bool Embedding = false;
    std::string Pasta; // "-pasta DIR": the program folder
};
TLinhaDeComando LeLinhaDeComando(int Argc, char** Argv);
// Runs "/regserver" or "/unregserver" with the ProgID of the form's settings; false when it
// failed (the message was shown).
// From now on message boxes are not shown: their text goes to standard error and the
// answer is the default button's (a copy started by a client has nobody to see them).
void SemCaixasDeMensagem();
// A line on standard error, "opcTavrixMODBUS: " and Texto (Windows-1252) in UTF-8.
void DizNosErros(const AnsiString& Texto);
// The command the registry holds for this copy: its program and its program folder.
std::string ComandoDesteServidor();
bool ExecutaRegistro(TF_OPC_Tavrix& Form, const TLinhaDeComando& Comando);

// Another copy of the program serves the endpoint already: this one has nothing to do.
bool OutraCopiaServe();
// What a second copy tells its user before it ends.
constexpr const char* AvisoOutraCopia =
    "Outra c\xF3pia do OPC Tavrix Servidor j\xE1 atende os clientes OPC: esta c\xF3pia se encerra.";
// The server's endpoint in the session folder: OPC clients of other processes create server
// objects there, and the suite's programs send the form WM_COPYDATA and WM_USER + 105
// (other messages are refused with 0). Null, with the reason on standard error, when the
// endpoint cannot be made; OutraCopia when another copy of the program serves it (one that
// came up while this one made its form).
struct TServicoOPC {
    std::unique_ptr<TIpcServer> Servico;
    bool OutraCopia = false;
};
TServicoOPC IniciaServicoOPC(TF_OPC_Tavrix& Form);
// At the program's end: every client advised for IOPCShutdown gets ShutdownRequest, then the
// connections close (everything the clients held is released) and the servers forget the
// form's table.
void EncerraServicoOPC(std::unique_ptr<TIpcServer> Servico);
constexpr const char* MotivoDoEncerramento = "O servidor OPC Tavrix foi encerrado.";
