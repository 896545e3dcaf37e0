// The OPC server's main form made in the test's own program folder, with helpers for its
// files and the grid's cells.
#pragma once

#include "apps/opcTavrixMODBUS/Main.h"
#include "data/grid/GEX.h"
#include "platform/rtl/Folders.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace OpcTesting {

inline std::filesystem::path Pasta() { return std::filesystem::path(ProgramFolder()); }

inline std::string LeBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

inline void GravaBytes(const std::filesystem::path& Path, const std::string& Bytes) {
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
}

class FormFixture : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(Pasta()); }
    void TearDown() override { Form.reset(); }
    // Makes the form as the program does (its settings read at creation).
    void Cria() { Form = std::make_unique<TF_OPC_Tavrix>(nullptr); }
    TGEX& Grade() { return *Form->CItem; }
    AnsiString Cel(int Col, int Lin) { return Grade().Cells(Col, Lin); }
    void Linha(int Lin, const AnsiString& Nome, const AnsiString& Driver, const AnsiString& Valor = "0") {
        Grade().SetCells(colNome, Lin, Nome);
        Grade().SetCells(colValor, Lin, Valor);
        Grade().SetCells(colDriver, Lin, Driver);
    }

    std::unique_ptr<TF_OPC_Tavrix> Form;
};

} // namespace OpcTesting
