// The acquisition tests' item table: what the reader threads need of the main form, held in
// a map of cells.
#pragma once

#include "opcserver/acquisition/LerSempreTodos.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

// An item table of rows of nine cells, as the main form's grid holds them.
class TTabela : public TItensLeitura {
public:
    std::map<std::pair<int, int>, AnsiString> Celulas;
    TOpcoes Valores;
    std::array<double, LinhasLeitura + 1> Lidos{};
    int Publicacoes = 0;
    int PublicacoesComErro = 0;
    int Linhas = 0;
    int FalhasEmN = 0; // the next calls of N that fail
    std::vector<AnsiString> Falhas;
    // Called at each publication with its number (1: the one before the first pass).
    std::function<void(int)> AoPublicar;

    void Linha(int R, const AnsiString& Tipo, const AnsiString& Parametro, const AnsiString& No,
               const AnsiString& Driver, const AnsiString& Config) {
        Celulas[{Tipo_, R}] = Tipo;
        Celulas[{Parametro_, R}] = Parametro;
        Celulas[{No_, R}] = No;
        Celulas[{Driver_, R}] = Driver;
        Celulas[{Config_, R}] = Config;
        if (!Driver.empty())
            Linhas = std::max(Linhas, R);
    }
    int N() override {
        if (FalhasEmN > 0 && FalhasEmN--)
            throw std::runtime_error("tabela fora");
        return Linhas;
    }
    AnsiString Celula(int C, int R) override {
        const auto It = Celulas.find({C, R});
        return It == Celulas.end() ? AnsiString() : It->second;
    }
    void DefineCelula(int C, int R, const AnsiString& T) override { Celulas[{C, R}] = T; }
    TOpcoes Opcoes() override { return Valores; }
    std::array<double, LinhasLeitura + 1>& ValoresLidos() override { return Lidos; }
    void MostraValores(bool Erro) override {
        ++Publicacoes;
        PublicacoesComErro += Erro ? 1 : 0;
        if (AoPublicar)
            AoPublicar(Publicacoes);
    }
    void Ampulheta(bool) override {}
    void FalhaNaLeitura(const AnsiString& Canal, const AnsiString& M) override { Falhas.push_back(Canal + ": " + M); }

private:
    static constexpr int Tipo_ = Tipo, Parametro_ = Parametro, No_ = No, Driver_ = Driver, Config_ = Config;
};
