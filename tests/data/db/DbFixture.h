// What the record database tests share: a folder of their own, the warning boxes taken down
// instead of shown, and small helpers for files as bytes.
#pragma once

#include "data/db/Dararix.h"
#include "platform/rtl/DialogHook.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class DbTest : public ::testing::Test {
protected:
    DbTest() {
        FOld = SetMessageBoxHandler([this](const TMessageBoxRequest& R) {
            Boxes.push_back(R.Text);
            return IDOK;
        });
        ReiniciaMensagensDeDisco();
        Dir = ZentTest::TestHome() / "db";
        std::filesystem::create_directories(Dir);
    }
    ~DbTest() override { SetMessageBoxHandler(FOld); }

    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }

    static std::string Bytes(const std::string& File) { return ZentTest::ReadFileBytes(File); }
    static void Write(const std::string& File, const std::string& Data) { ZentTest::WriteFileBytes(File, Data); }
    // Sets the query's hits to the records Rs, in that order.
    static void PoeHits(TDararix& D, const std::vector<int>& Rs) {
        D.query_inicia(0);
        for (std::size_t I = 0; I < Rs.size(); ++I)
            D.query_poe(static_cast<int>(I), Rs[I]);
        D.query_fim(static_cast<int>(Rs.size()));
    }
    static void Declara(TDararix& D, const std::string& Nome, std::initializer_list<const char*> Linhas) {
        D.SetNome(Nome);
        TStringList L;
        for (const char* Linha : Linhas)
            L.Add(Linha);
        D.SetVariaveis(L);
        D.FazLista();
    }

    std::filesystem::path Dir;
    std::vector<AnsiString> Boxes;

private:
    TMessageBoxHandler FOld;
};

// Runs python3 with a script; the exit code, stdout in Out.
int RunPython(const std::string& Script, std::string& Out);
