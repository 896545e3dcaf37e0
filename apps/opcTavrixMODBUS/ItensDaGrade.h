// ItensDaGrade: the main form's item table and options as the reader threads see them.
// Every call comes on the main thread (the threads reach it only through synchronisation).
#pragma once

#include "opcserver/acquisition/LerSempreTodos.h"

class TF_OPC_Tavrix;

class TItensDaGrade : public TItensLeitura {
public:
    explicit TItensDaGrade(TF_OPC_Tavrix& Form) : FForm(Form) {}

    int N() override;
    AnsiString Celula(int Coluna, int Linha) override;
    void DefineCelula(int Coluna, int Linha, const AnsiString& Texto) override;
    TOpcoes Opcoes() override;
    std::array<double, LinhasLeitura + 1>& ValoresLidos() override;
    void MostraValores(bool Erro) override;
    void Ampulheta(bool Ligada) override;
    void FalhaNaLeitura(const AnsiString& Canal, const AnsiString& Mensagem) override;

private:
    TF_OPC_Tavrix& FForm;
};
