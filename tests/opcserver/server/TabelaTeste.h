// TTabelaTeste: an item table held in memory, with the rows the client scenarios expect and
// the options, values, device reads and writes they set and look at.
#pragma once

#include "opcserver/server/TabelaOPC.h"
#include "tests/opcserver/server/ClienteOPC.h"

#include "platform/rtl/TickCount.h"

#include <map>
#include <memory>
#include <stdexcept>

// This process's tick count from now on: Inicio, then each reading Passo more.
inline void FixaTiqueDoProcesso(std::uint32_t Inicio, std::uint32_t Passo) {
    auto Tique = std::make_shared<std::uint32_t>(Inicio);
    SetTickCountSource([Tique, Passo] {
        const std::uint32_t V = *Tique;
        *Tique += Passo;
        return V;
    });
}

class TTabelaTeste : public TTabelaOPC {
public:
    TTabelaTeste() {
        for (const TLinhaTeste& L : LinhasTeste)
            FLinhas.push_back({Cp1252::FromUtf8(L.Nome), L.Tipo, Cp1252::FromUtf8(L.Valor)});
    }
    // A table of N rows named "I<row>", doubles, each valued its row.
    explicit TTabelaTeste(int Linhas) {
        for (int I = 1; I <= Linhas; ++I)
            FLinhas.push_back({"I" + std::to_string(I), "5 - Double", ""});
        FN = Linhas;
    }

    int N() const override { return FN; }
    AnsiString Nome(int Linha) const override { return Linha >= 1 && Linha <= int(FLinhas.size()) ? FLinhas[Linha - 1].Nome : ""; }
    AnsiString Tipo(int Linha) const override { return Linha >= 1 && Linha <= int(FLinhas.size()) ? FLinhas[Linha - 1].Tipo : ""; }
    TOleVariant ValorDoItem(int Indice) override {
        const int Linha = Indice + 1;
        if (auto It = FValores.find(Linha); It != FValores.end())
            return It->second;
        if (Linha < 1 || Linha > int(FLinhas.size()))
            return std::int32_t(0);
        const char T = FLinhas[Linha - 1].Tipo.empty() ? 0 : FLinhas[Linha - 1].Tipo[0];
        if (T == '2' || T == '3')
            return std::int32_t(0);
        if (T == '4' || T == '5')
            return double(Linha) + Deslocamento;
        return TOleVariant(FLinhas[Linha - 1].Valor);
    }
    // Answers at once, inside the call.
    void EscreveItem(int Indice, const TOleVariant& Valor, TRespostaEscrita Resposta) override {
        if (!FFalha)
            FEscritas.emplace_back(Indice + 1, Valor.AsString());
        Resposta(!FFalha);
    }
    // Answers at once; a row with no reading set gives no answer, as a dead device.
    void LeituraSincrona(int Indice, TRespostaLeitura Resposta) override {
        if (auto It = FLeituras.find(Indice + 1); It != FLeituras.end())
            Resposta(It->second);
    }
    bool Assincrono() const override { return FAssincrono; }
    bool TempoUpdate() const override { return FTempoUpdate; }
    bool PropriedadesDesligadas() const override { return FPropriedades; }
    void AtualizaContadores(int C, int G) override {
        Clientes = C;
        Grupos = G;
    }

    struct TLinha {
        AnsiString Nome, Tipo, Valor;
    };
    std::vector<TLinha> FLinhas;
    int FN = NTeste;
    std::map<int, TOleVariant> FValores, FLeituras;
    std::vector<std::pair<int, AnsiString>> FEscritas;
    bool FFalha = false, FAssincrono = true, FTempoUpdate = false, FPropriedades = true;
    int Clientes = 0, Grupos = 0;
    double Deslocamento = 0; // moves every double row's value, so each tick changes them
};
