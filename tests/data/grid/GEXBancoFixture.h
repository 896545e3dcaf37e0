// A spreadsheet grid on a shown form (GEXFixture) beside record databases made in the test's
// own folder, with helpers to fill records, set the hit list and read a file as bytes.
#pragma once

#include "data/db/Dararix.h"
#include "platform/rtl/DialogHook.h"
#include "tests/data/grid/GEXFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GEXTesting {

class GEXBancoFixture : public GEXFixture {
protected:
    void SetUp() override {
        FOld = SetMessageBoxHandler([this](const TMessageBoxRequest& R) {
            Boxes.push_back(R.Text);
            return IDOK;
        });
        ReiniciaMensagensDeDisco();
        Dir = ZentTest::TestHome() / "gridrec";
        std::filesystem::create_directories(Dir);
        GEXFixture::SetUp();
    }
    void TearDown() override {
        Grid->DArarix = nullptr;
        Bancos.clear();
        SetMessageBoxHandler(FOld);
    }

    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }

    // A database of the given declarations on the file Name (made when missing).
    TDararix& Banco(const std::string& Name, std::initializer_list<const char*> Linhas) {
        Bancos.push_back(std::make_unique<TDararix>(nullptr));
        TDararix& D = *Bancos.back();
        D.SetNome(Path(Name));
        TStringList L;
        for (const char* Linha : Linhas)
            L.Add(Linha);
        D.SetVariaveis(L);
        D.FazLista();
        D.Abre();
        return D;
    }

    // Appends a record whose named fields take the given texts (the others empty).
    static void Acrescenta(TDararix& D, std::initializer_list<std::pair<const char*, const char*>> Campos) {
        for (int N = 1; N <= D.NumeroDeCampos(); ++N)
            D.gravacampon(N, "");
        for (const auto& [Nome, Texto] : Campos)
            D.gravacampo(Nome, Texto);
        D.Posicao = D.Registros;
        D.Grava();
    }

    // The hit list: these record numbers in this order.
    static void Achados(TDararix& D, std::initializer_list<int> Registros) {
        D.query_inicia(static_cast<int>(Registros.size()));
        int I = 0;
        for (const int R : Registros)
            D.query_poe(I++, R);
        D.query_fim(static_cast<int>(Registros.size()));
    }

    static void Campos(TGEX& G, std::initializer_list<const char*> Entradas) {
        TStringList L;
        for (const char* E : Entradas)
            L.Add(E);
        G.Setcampos(L);
    }

    static std::string Bytes(const std::string& File) { return ZentTest::ReadFileBytes(File); }
    static void Write(const std::string& File, const std::string& Data) { ZentTest::WriteFileBytes(File, Data); }

    std::filesystem::path Dir;
    std::vector<AnsiString> Boxes;
    std::vector<std::unique_ptr<TDararix>> Bancos;

private:
    TMessageBoxHandler FOld;
};

} // namespace GEXTesting
