// What the data-bound control tests share: a shown, active form, a record database of
// customers in a data file of the test's own folder (the "LB7" header kind), filled through a
// database of its own, and a second database reading the file back afresh.
#pragma once

#include "data/db/Dararix.h"
#include "platform/gui/Form.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace BoundTesting {

struct Cliente {
    const char* Cod;
    const char* Nome;
    const char* Obs;
    const char* Ativo;
    const char* Uf;
    const char* Cidade;
};

// Five customers; the list-combo tests show their NOME and take their COD.
inline const std::vector<Cliente>& Clientes() {
    static const std::vector<Cliente> C = {
        {"10", "Ana", "linha 1", "1", "SP", "Campinas"},
        {"20", "Bruno", "", "0", "RJ", "Niteroi"},
        {"30", "Carla", "primeira\r\nsegunda", "1", "MG", "Uberaba"},
        {"40", "Davi", "x", "0", "PR", "Londrina"},
        {"50", "Elisa", "y", "1", "BA", "Salvador"},
    };
    return C;
}

class BoundFixture : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "controls";
        std::filesystem::create_directories(Dir);
        Arquivo = (Dir / "CLIENTES.LBX").string();
        Escreve(Arquivo, Clientes());
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(60, 60, 520, 380);
        Banco = new TDararix(Form.get());
        Declara(*Banco, Arquivo);
        Banco->OnErro = [this](TObject*) { Erros.push_back(Banco->Erro()); };
    }
    void TearDown() override { Form.reset(); }

    static std::vector<const char*> Declaracoes() {
        return {"COD:LONGINT;", "NOME:STRING;[30]Nome", "OBS:STRING;[100]", "ATIVO:BOOLEAN;", "UF:STRING;[2]",
                "CIDADE:STRIG;[20]", "FLAG:STRING;[5]", "PESO:SINGLE;"};
    }
    static void Declara(TDararix& D, const std::string& Nome) {
        D.SetNome(Nome);
        TStringList L;
        for (const char* Linha : Declaracoes())
            L.Add(Linha);
        D.SetVariaveis(L);
        D.FazLista();
    }
    // The records written one by one through a database of their own, which is then freed.
    static void Escreve(const std::string& Nome, const std::vector<Cliente>& Registros) {
        std::filesystem::remove(Nome);
        TDararix D(nullptr);
        Declara(D, Nome);
        D.Abre();
        for (std::size_t I = 0; I < Registros.size(); ++I) {
            const Cliente& C = Registros[I];
            D.limpacampos();
            D.gravacampo("COD", C.Cod);
            D.gravacampo("NOME", C.Nome);
            D.gravacampo("OBS", C.Obs);
            D.gravacampo("ATIVO", C.Ativo);
            D.gravacampo("UF", C.Uf);
            D.gravacampo("CIDADE", C.Cidade);
            D.gravacampo("FLAG", "");
            D.Posicao = static_cast<int>(I);
            D.Grava();
            ASSERT_EQ(D.Erro(), 0);
        }
        D.Fecha();
    }
    // Field Campo of record R as a database that opens the file afresh reads it.
    std::string Relido(int R, const char* Campo) const {
        TDararix D(nullptr);
        Declara(D, Arquivo);
        D.Posicao = R;
        D.aLe();
        EXPECT_EQ(D.Erro(), 0);
        return D.lecampo(Campo);
    }
    static std::string Bytes(const std::string& File) { return ZentTest::ReadFileBytes(File); }
    // The bytes of record R in the file.
    std::string RegistroNoArquivo(int R) const {
        const std::string B = Bytes(Arquivo);
        const std::size_t Inicio = static_cast<std::size_t>(Banco->HeaderSize) + static_cast<std::size_t>(R) * Banco->TamReg;
        return Inicio + Banco->TamReg <= B.size() ? B.substr(Inicio, static_cast<std::size_t>(Banco->TamReg)) : std::string();
    }
    bool Mostra() { return ZentTest::ShowAndActivate(*Form); }
    static void Key(std::uint16_t K, TShiftState S = {}) {
        ZentTest::KeyClick(K, S);
        ZentTest::PumpEvents();
    }
    static void Type(const AnsiString& Text) {
        ZentTest::TypeText(Text);
        ZentTest::PumpEvents();
    }
    static void Click(TControl& C, int X, int Y) {
        ZentTest::MouseClick(C, X, Y);
        ZentTest::PumpEvents();
    }

    std::filesystem::path Dir;
    std::string Arquivo;
    std::unique_ptr<TForm> Form;
    TDararix* Banco = nullptr; // owned by the form
    std::vector<int> Erros;
};

} // namespace BoundTesting
