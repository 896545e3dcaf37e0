// An idle server: the sample table as it ships, reading on, no client, nothing changing. The
// threads go on publishing, yet nothing in the table is painted again, and a channel that
// reads nothing publishes at the servers' pace rather than after every pause of its interval.
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/acquisition/MODBUS1.h"

#include <filesystem>

namespace {

using namespace OpcTesting;
using namespace ZentTest;

class FormOcioso : public FormFixture {};

TEST_F(FormOcioso, TheSampleTablePaintsNothingWhileNothingChanges) {
    std::filesystem::copy(ZENT_SAMPLES, Pasta(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(ZENT_MODBUS_DRIVER, Pasta() / "quarvel.dll",
                               std::filesystem::copy_options::overwrite_existing);
    Cria();
    ASSERT_GT(Form->Leitura().Threads(), 0) << "the sample reads at start";
    ASSERT_TRUE(ShowAndActivate(*Form));
    int Tiques = 0;
    Form->TicServidores = [&](TDateTime) { ++Tiques; };
    // Row 6 ("BOMBA1_ESTADO", a text row of no channel's driver) is published by its thread and
    // never shown from the published table: a mark put there counts the publications.
    constexpr int Linha = 6;
    constexpr double Marca = -12345;
    int Publicacoes = 0;
    const auto Conta = [&] {
        if (Form->ValoresLidos[Linha] != Marca) {
            ++Publicacoes;
            Form->ValoresLidos[Linha] = Marca;
        }
    };
    // Settled: the first publications and the paints they asked for are done.
    ASSERT_TRUE(PumpUntil([&] {
        Conta();
        return Tiques >= 10 && Publicacoes >= 3;
    }));
    int Pinturas = 0;
    auto Desenha = Form->CItem->OnDrawCell;
    Form->CItem->OnDrawCell = [&, Desenha](TObject* S, int C, int R, TRect Rc, TGridDrawState St) {
        ++Pinturas;
        if (Desenha)
            Desenha(S, C, R, Rc, St);
    };
    Tiques = Publicacoes = 0;
    ASSERT_TRUE(PumpUntil([&] {
        Conta();
        return Tiques >= 20;
    }));
    EXPECT_EQ(Pinturas, 0) << "cells painted again with nothing changed";
    EXPECT_GE(Publicacoes, 3) << "the threads still publish";
    EXPECT_LE(Publicacoes, 2 * Tiques) << "a channel that reads nothing publishes at the servers' pace";
    Form->CItem->OnDrawCell = Desenha;
}

} // namespace
