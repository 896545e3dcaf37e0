// TIArqMem: record files loaded, changed and written back, failures that keep what was there,
// change detection, and the raw table routines.
#include "foundation/IArqMem.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Bytes 0..N-1 with a pattern that shows every record's place.
std::string Pattern(std::size_t N) {
    // 23 divides neither record size used here (10 and 265), so consecutive records start at
    // different letters and a misplaced record shows. A shorter pattern is always a prefix of a
    // longer one, which the size checks rely on.
    std::string S(N, '\0');
    for (std::size_t I = 0; I < N; ++I)
        S[I] = static_cast<char>('A' + I % 23);
    return S;
}

class IArqMemTest : public testing::Test {
protected:
    // Every test starts with a file under the test home, 10-byte records, and Buffer as the record
    // buffer that PegaRegistro and PoeRegistro copy to and from.
    void SetUp() override {
        Path = ZentTest::TestHome() / "dados.idx";
        M.NomeArquivo = Path.string();
        M.TamRegistro = 10;
        M.Registro = Buffer;
    }
    // Clearing the fault hook here keeps a test that stops mid-loop from leaving saves failing in
    // later tests.
    void TearDown() override { SetSafeSaveFault(nullptr); }

    // Only the Total records held; the spare room past them is left out.
    std::string Memory() const {
        return std::string(reinterpret_cast<const char*>(M.Dados),
                           static_cast<std::size_t>(M.Total) * static_cast<std::size_t>(M.TamRegistro));
    }

    fs::path Path;
    TIArqMem M;
    char Buffer[10] = {};
};

TEST_F(IArqMemTest, CarregaOfAMissingFileCreatesItEmpty) {
    AnsiString Error;
    EXPECT_TRUE(M.Carrega(&Error)) << Error;
    EXPECT_TRUE(fs::exists(Path));
    EXPECT_EQ(fs::file_size(Path), 0u);
    EXPECT_EQ(M.Total, 0);
    // The file created for the load gives a nonzero Idade, and that stamp makes the file count as
    // unchanged right away.
    EXPECT_NE(M.Idade, 0);
    EXPECT_TRUE(M.ArquivoInalterado());
}

TEST_F(IArqMemTest, PartialLastRecordIsIgnored) {
    ZentTest::WriteFileBytes(Path, Pattern(1000));
    // 1000 / 265 is 3 with 205 bytes over, so three records load. Capacidade is Total plus Sobra:
    // 3 + 4 = 7.
    M.TamRegistro = 265;
    M.Sobra = 4;
    ASSERT_TRUE(M.Carrega());
    EXPECT_EQ(M.Total, 3) << "1000 bytes hold three 265-byte records";
    EXPECT_EQ(M.Capacidade, 7);
    EXPECT_EQ(Memory(), Pattern(795));
    EXPECT_EQ(M.RegistrosNoDisco(), 3);
    // Record 3 is the first of the four spare records; the check covers 4 × 265 bytes.
    const auto* Spare = static_cast<const std::uint8_t*>(M.PonteiroDe(3));
    EXPECT_EQ(std::count(Spare, Spare + 265 * 4, 0), 265 * 4) << "the spare room is zeroed";
}

TEST_F(IArqMemTest, OddFiles) {
    struct Case {
        std::size_t Size;
        int Record;
        int Total;
        const char* Why;
    };
    // Total is the file size divided by the record size, rounded down. For example, 9 / 10 gives 0
    // and 4096 / 4097 gives 0.
    const Case Cases[] = {
        {0, 10, 0, "empty file"},
        {9, 10, 0, "less than one record"},
        {10, 10, 1, "exactly one"},
        {10, 1, 10, "one-byte records"},
        {4096, 4097, 0, "a record larger than the file"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        ZentTest::WriteFileBytes(Path, Pattern(C.Size));
        // A fresh object per case, so no case sees the block or counts of the one before.
        TIArqMem A;
        A.NomeArquivo = Path.string();
        A.TamRegistro = C.Record;
        ASSERT_TRUE(A.Carrega());
        EXPECT_EQ(A.Total, C.Total);
        EXPECT_EQ(fs::file_size(Path), C.Size) << "loading never changes the file";
    }
}

TEST_F(IArqMemTest, SalvaAndCarregaRoundTrip) {
    M.Sobra = 2;
    M.Aloca(3);
    std::memcpy(M.Dados, Pattern(30).data(), 30);
    AnsiString Error;
    ASSERT_TRUE(M.Salva(&Error)) << Error;
    // The file is only the raw records: 3 × 10 bytes.
    EXPECT_EQ(ZentTest::ReadFileBytes(Path), Pattern(30)) << "no header, records back to back";
    TIArqMem Other;
    Other.NomeArquivo = M.NomeArquivo;
    Other.TamRegistro = 10;
    ASSERT_TRUE(Other.Carrega());
    EXPECT_EQ(Other.Total, 3);
    EXPECT_EQ(std::memcmp(Other.Dados, M.Dados, 30), 0);
    // Saving no records still writes the file, left empty rather than removed.
    M.DefineTotal(0);
    ASSERT_TRUE(M.Salva());
    EXPECT_EQ(fs::file_size(Path), 0u) << "no records: an empty file";
}

TEST_F(IArqMemTest, FailedSalvaKeepsTheOldFile) {
    ZentTest::WriteFileBytes(Path, Pattern(40));
    ASSERT_TRUE(M.Carrega());
    M.DefineTotal(1);
    // Counts the folder's entries, so a temporary file left by a failed save would show as one
    // more.
    const auto Entries = [&] {
        return std::distance(fs::directory_iterator(Path.parent_path()), fs::directory_iterator());
    };
    const auto Before = Entries();
    // Each step of the safe save fails in turn with ENOSPC, and only that step.
    const TSafeSaveStep Steps[] = {TSafeSaveStep::CreateTemporary, TSafeSaveStep::Write,
                                   TSafeSaveStep::Sync, TSafeSaveStep::Rename};
    for (const auto Step : Steps) {
        SCOPED_TRACE(static_cast<int>(Step));
        SetSafeSaveFault([Step](TSafeSaveStep At) { return At == Step ? ENOSPC : 0; });
        AnsiString Error;
        EXPECT_FALSE(M.Salva(&Error));
        EXPECT_FALSE(Error.empty()) << "the failure is told";
        // Memory holds one record, yet the 40 bytes on disk are untouched after every failing
        // step.
        EXPECT_EQ(ZentTest::ReadFileBytes(Path), Pattern(40)) << "the old file is whole";
    }
    SetSafeSaveFault(nullptr);
    EXPECT_EQ(Entries(), Before) << "no temporary file is left behind";
    EXPECT_TRUE(M.Salva());
    // With the hook cleared, the save writes the single record held: 10 bytes.
    EXPECT_EQ(ZentTest::ReadFileBytes(Path), Pattern(10));
}

TEST_F(IArqMemTest, FailedCarregaKeepsTheRecordsHeld) {
    ZentTest::WriteFileBytes(Path, Pattern(30));
    ASSERT_TRUE(M.Carrega());
    const std::string Before = Memory();
    const fs::path File = ZentTest::TestHome() / "plain";
    ZentTest::WriteFileBytes(File, "x");
    fs::create_directories(ZentTest::TestHome() / "pasta.idx");
    // Each name fails to load in a different way. After each one, Total and the bytes of the three
    // records loaded before must be unchanged.
    const std::string Names[] = {
        (File / "sub.idx").string(),                  // a file where a folder is expected
        (ZentTest::TestHome() / "missing/a.idx").string(), // a missing folder
        (ZentTest::TestHome() / "pasta.idx").string(),     // a folder where the file is expected
    };
    for (const auto& Name : Names) {
        SCOPED_TRACE(Name);
        M.NomeArquivo = Name;
        AnsiString Error;
        EXPECT_FALSE(M.Carrega(&Error));
        EXPECT_FALSE(Error.empty());
        EXPECT_EQ(M.Total, 3);
        EXPECT_EQ(Memory(), Before);
    }
    // A record size of 0 is refused.
    M.TamRegistro = 0;
    EXPECT_FALSE(M.Carrega()) << "no record size: nothing to load";
}

TEST_F(IArqMemTest, GravaRegistroWritesOneRecordInPlace) {
    ZentTest::WriteFileBytes(Path, Pattern(50));
    ASSERT_TRUE(M.Carrega());
    // Atual is 0-based, so record 2 is bytes 20..29 of the file.
    M.Atual = 2;
    std::memset(M.PonteiroAtual(), '#', 10);
    AnsiString Error;
    ASSERT_TRUE(M.GravaRegistro(&Error)) << Error;
    std::string Expected = Pattern(50);
    Expected.replace(20, 10, 10, '#');
    EXPECT_EQ(ZentTest::ReadFileBytes(Path), Expected);
    // The program's own write refreshes the stamp, so the file still counts as unchanged.
    EXPECT_TRUE(M.ArquivoInalterado());

    // Five records are held, so index 5 is one past the last.
    M.Atual = 5;
    EXPECT_FALSE(M.GravaRegistro(&Error)) << "not a record in memory";
    M.Atual = -1;
    EXPECT_FALSE(M.GravaRegistro());
    fs::remove(Path);
    M.Atual = 0;
    // With the file removed, the write fails and does not create it.
    EXPECT_FALSE(M.GravaRegistro(&Error)) << "the file is gone";
    EXPECT_FALSE(fs::exists(Path)) << "and it is not made anew";
}

TEST_F(IArqMemTest, GravaRegistroNeverLeavesAGap) {
    ZentTest::WriteFileBytes(Path, Pattern(30));
    ASSERT_TRUE(M.Carrega());
    // GaranteIndice(3) grows Total to 4. The file holds 3 records, so index 3 lands exactly at its
    // end.
    ASSERT_TRUE(M.GaranteIndice(3));
    std::memset(M.PonteiroDe(3), '+', 10);
    M.Atual = 3;
    ASSERT_TRUE(M.GravaRegistro()) << "the next record appends";
    EXPECT_EQ(ZentTest::ReadFileBytes(Path), Pattern(30) + std::string(10, '+'));

    // The file now holds 1 record. Writing index 3 would leave records 1 and 2 as a gap, so it is
    // refused with a message containing "past the end".
    ZentTest::WriteFileBytes(Path, Pattern(10)); // another program cut the file to one record
    M.Atual = 3;
    AnsiString Error;
    EXPECT_FALSE(M.GravaRegistro(&Error)) << "three records past the end";
    EXPECT_NE(Error.find("past the end"), std::string::npos) << Error;
    EXPECT_EQ(ZentTest::ReadFileBytes(Path), Pattern(10)) << "the file is left alone";
    // RegistrosNoDisco reads the file's current size, 10 / 10, not the count held in memory.
    EXPECT_EQ(M.RegistrosNoDisco(), 1);
    EXPECT_EQ(M.Total, 4) << "memory keeps what it holds";
}

TEST_F(IArqMemTest, ArquivoInalterado) {
    EXPECT_FALSE(M.ArquivoInalterado()) << "before the first load";
    ZentTest::WriteFileBytes(Path, Pattern(30));
    ASSERT_TRUE(M.Carrega());
    EXPECT_TRUE(M.ArquivoInalterado());

    ZentTest::WriteFileBytes(Path, Pattern(40)); // another program appends a record within the same second
    EXPECT_FALSE(M.ArquivoInalterado()) << "the size tells";
    // MarcaIdade takes the file's current stamp as the one the records match.
    M.MarcaIdade();
    EXPECT_TRUE(M.ArquivoInalterado());

    ZentTest::WriteFileBytes(Path, std::string(40, 'z')); // same size, older age
    // FileSetDate returns 0 on success; the old date makes the age differ although the size is the
    // same.
    ASSERT_EQ(FileSetDate(M.NomeArquivo, DateTimeToFileDate(EncodeDate(2001, 2, 3))), 0);
    EXPECT_FALSE(M.ArquivoInalterado()) << "the age tells";
    fs::remove(Path);
    EXPECT_FALSE(M.ArquivoInalterado()) << "a missing file";
    // An empty name never counts as unchanged.
    M.NomeArquivo.clear();
    EXPECT_FALSE(M.ArquivoInalterado());
}

// The same size within the same second, and another file renamed over the name: the whole
// stamp (identity, size, nanoseconds) tells, where age and size did not.
TEST_F(IArqMemTest, TheStampTellsWritesOfTheSameSizeAndReplacements) {
    ZentTest::WriteFileBytes(Path, Pattern(30));
    ASSERT_TRUE(M.Carrega());
    ASSERT_TRUE(M.Selo());
    // The stamp keeps the size read at load: 30 bytes.
    EXPECT_EQ(M.Selo()->Size, 30);
    EXPECT_TRUE(M.ArquivoInalterado());
    {
        std::fstream F(Path, std::ios::binary | std::ios::in | std::ios::out);
        F.seekp(12);
        F.put('#'); // another program changes one byte of a record in place
    }
    EXPECT_FALSE(M.ArquivoInalterado()) << "written in place, same size";
    M.MarcaIdade();
    EXPECT_TRUE(M.ArquivoInalterado());
    // The safe save writes a temporary file and renames it over the name, so the bytes are the
    // same but the file's identity is not.
    ASSERT_TRUE(TrySaveFileSafely(M.NomeArquivo, ZentTest::ReadFileBytes(Path)));
    EXPECT_FALSE(M.ArquivoInalterado()) << "the same bytes in another file put in its place";
    // A load after a write of another program marks the file as it was before its read.
    const auto Antes = FileStamp(M.NomeArquivo);
    ZentTest::WriteFileBytes(Path, Pattern(40));
    // Passing the stamp taken before the other write makes that write count as a change.
    M.MarcaIdade(Antes);
    EXPECT_FALSE(M.ArquivoInalterado()) << "written after the stamp the records were read under";
}

// Every change of the records or their count gives a new version, shared with no other object;
// reading gives none.
TEST_F(IArqMemTest, EveryChangeGivesANewVersion) {
    ZentTest::WriteFileBytes(Path, Pattern(50));
    ASSERT_TRUE(M.Carrega());
    M.Sobra = 4;
    TIArqMem Outro;
    // A separate object's version differs from M's before either is changed.
    EXPECT_NE(Outro.Versao(), M.Versao());
    // The calls run in order on the same M, each on the state the one before left. Each must give
    // a version different from the one before it.
    const struct {
        const char* Caso;
        std::function<void()> Faz;
    } Mudancas[] = {
        {"Carrega", [&] { ASSERT_TRUE(M.Carrega()); }},
        {"Aloca", [&] { M.Aloca(6); }},
        {"Redimensiona", [&] { M.Redimensiona(8); }},
        {"Redimensiona to 0", [&] { M.Redimensiona(0); }},
        {"DefineTotal", [&] { M.DefineTotal(3); }},
        {"GaranteIndice", [&] { M.GaranteIndice(5); }},
        {"AbreEspaco", [&] { M.AbreEspaco(1, 1, true); }},
        {"CopiaRegistros", [&] { M.CopiaRegistros(0, 2, 2); }},
        {"ApagaAtual", [&] { M.Atual = 1; M.ApagaAtual(); }},
        {"PoeRegistro", [&] { M.Atual = 0; M.PoeRegistro(); }},
        {"Mudou", [&] { M.Mudou(); }},
        {"CopiaDe", [&] { Outro.TamRegistro = 10; Outro.Aloca(2); M.CopiaDe(Outro); }},
        {"Libera", [&] { M.Libera(); }},
    };
    for (const auto& C : Mudancas) {
        const std::uint64_t Antes = M.Versao();
        C.Faz();
        EXPECT_NE(M.Versao(), Antes) << C.Caso;
    }
    // The reload gives a new version; the reads after it must leave that version as it is.
    ASSERT_TRUE(M.Carrega());
    const std::uint64_t Lida = M.Versao();
    M.Atual = 1;
    EXPECT_TRUE(M.PegaRegistro());
    EXPECT_NE(M.PonteiroDe(2), nullptr);
    EXPECT_TRUE(M.ArquivoInalterado());
    EXPECT_EQ(M.Versao(), Lida) << "reads change nothing";
}

TEST_F(IArqMemTest, CountsAndRoom) {
    M.Sobra = 3;
    // Aloca(4) with Sobra 3 gives room for 7.
    M.Aloca(4);
    EXPECT_EQ(M.Capacidade, 7);
    // GaranteIndice returns true only when it grows Total. Index 4 equals Total and fits the room,
    // but 20 is past it, giving Total 21 and a new block of 21 + 3 = 24.
    EXPECT_FALSE(M.GaranteIndice(3)) << "already a record";
    EXPECT_EQ(M.Total, 4);
    EXPECT_TRUE(M.GaranteIndice(4));
    EXPECT_EQ(M.Total, 5);
    EXPECT_TRUE(M.GaranteIndice(20)) << "past the room: a new block";
    EXPECT_EQ(M.Total, 21);
    EXPECT_EQ(M.Capacidade, 24);

    // 210 bytes are all 21 records.
    std::memcpy(M.Dados, Pattern(210).data(), 210);
    std::uint8_t* Block = M.Dados;
    M.DefineTotal(0);
    EXPECT_EQ(M.Total, 0);
    EXPECT_EQ(M.Capacidade, 24) << "the room stays";
    EXPECT_EQ(M.Dados, Block) << "no reallocation";
    M.DefineTotal(21);
    EXPECT_EQ(M.Dados, Block) << "growing within the kept block";
    EXPECT_EQ(Memory(), Pattern(210)) << "with its records";
    // Shrinking to 5 sets the room to 8, that is 5 + Sobra, while DefineTotal(0) left it at 24.
    M.DefineTotal(5);
    EXPECT_EQ(Memory(), Pattern(50)) << "shrinking keeps the first records";
    EXPECT_EQ(M.Capacidade, 8);
    EXPECT_THROW(M.DefineTotal(-1), EListError);
}

TEST_F(IArqMemTest, GapsRemovalAndCopies) {
    M.Sobra = 2;
    M.Aloca(4);
    std::memcpy(M.Dados, Pattern(40).data(), 40);
    // Opens two records at index 1. Total goes from 4 to 6, and old records 1..3 move to 3..5,
    // which fills the room of 4 + 2 exactly.
    M.AbreEspaco(1, 2, true);
    EXPECT_EQ(M.Total, 6);
    const std::string P = Pattern(40);
    EXPECT_EQ(Memory().substr(30), P.substr(10)) << "records from 1 moved up by 2";
    EXPECT_EQ(Memory().substr(0, 10), P.substr(0, 10));
    M.Atual = 1;
    // Both removals at index 1 take out the two opened records; the room drops from 6 to 4.
    M.ApagaAtual();
    M.ApagaAtual();
    EXPECT_EQ(Memory(), P) << "the gap closed again";
    EXPECT_EQ(M.Capacidade, 4) << "each removal lowers the room by one; the block stays";
    // An Atual past the end removes the last record, leaving 3 and a room of 3.
    M.Atual = 10;
    M.ApagaAtual();
    EXPECT_EQ(Memory(), P.substr(0, 30)) << "past the end: the last goes";
    // Arguments are target, source and count. Records 1..2 go to 0..1 despite the overlap, leaving
    // records 1, 2, 2 of the pattern.
    M.CopiaRegistros(0, 1, 2);
    EXPECT_EQ(Memory(), P.substr(10, 20) + P.substr(20, 10)) << "overlapping copy";
    // Target 4 and 5 lie past the room of 3.
    EXPECT_THROW(M.CopiaRegistros(4, 0, 2), EListError) << "beyond the room";
    EXPECT_THROW(M.AbreEspaco(0, 10, false), EListError) << "the spare room cannot take them";
    EXPECT_THROW(M.PonteiroDe(M.Capacidade), EListError);
    EXPECT_THROW(M.PonteiroDe(-1), EListError);
    TIArqMem Empty;
    // Removing from an object with no block raises nothing.
    Empty.ApagaAtual(); // nothing to remove
    EXPECT_THROW(Empty.PonteiroDe(0), EListError) << "no block";
}

TEST_F(IArqMemTest, RecordBufferInUse) {
    M.Aloca(2);
    std::memcpy(Buffer, "0123456789", 10);
    M.Atual = 1;
    EXPECT_TRUE(M.PoeRegistro());
    EXPECT_EQ(std::memcmp(M.PonteiroDe(1), "0123456789", 10), 0);
    std::memset(Buffer, 0, 10);
    EXPECT_TRUE(M.PegaRegistro());
    EXPECT_EQ(std::memcmp(Buffer, "0123456789", 10), 0);
    char Other[10] = {};
    M.Registro = Other; // taken at the next allocation, not now
    EXPECT_TRUE(M.PegaRegistro());
    // Other stays zero: the read still went to Buffer.
    EXPECT_EQ(Other[0], 0);
    M.Atual = 2;
    // Atual 2 equals Total, so neither copy is made.
    EXPECT_FALSE(M.PoeRegistro()) << "not a record: nothing copied, nothing raised";
    EXPECT_FALSE(M.PegaRegistro());
    TIArqMem NoBuffer;
    NoBuffer.TamRegistro = 4;
    NoBuffer.Aloca(1);
    // Without a record buffer, PoeRegistro returns false.
    EXPECT_FALSE(NoBuffer.PoeRegistro());
}

TEST_F(IArqMemTest, CopiaDe) {
    ZentTest::WriteFileBytes(Path, Pattern(30));
    M.Sobra = 5;
    ASSERT_TRUE(M.Carrega());
    M.Atual = 2;
    TIArqMem Copy;
    Copy.Atual = 1;
    // The copy takes Total, the record size and the age. Its room of 8 is 3 + Sobra 5, and Atual
    // is reset to 0 on both objects.
    Copy.CopiaDe(M);
    EXPECT_EQ(Copy.Total, 3);
    EXPECT_EQ(Copy.Capacidade, 8);
    EXPECT_EQ(Copy.TamRegistro, 10);
    EXPECT_EQ(Copy.Atual, 0);
    EXPECT_EQ(M.Atual, 0) << "the source's Atual too";
    EXPECT_EQ(Copy.Idade, M.Idade);
    EXPECT_TRUE(Copy.NomeArquivo.empty()) << "the file name is not copied";
    EXPECT_EQ(std::memcmp(Copy.Dados, M.Dados, 30), 0);
    // Copying an object onto itself must keep its records.
    M.CopiaDe(M);
    EXPECT_EQ(M.Total, 3) << "copying itself keeps the records";
}

TEST_F(IArqMemTest, LiberaAndRegistrosNoDisco) {
    M.Aloca(3);
    M.Libera();
    EXPECT_EQ(M.Dados, nullptr);
    EXPECT_EQ(M.Total, 0);
    EXPECT_EQ(M.Capacidade, 0);
    // Libera without a block leaves Total as it is.
    M.Total = 7; // without a block the counts are left alone
    M.Libera();
    EXPECT_EQ(M.Total, 7);
    EXPECT_EQ(M.RegistrosNoDisco(), 0) << "no file";
    ZentTest::WriteFileBytes(Path, Pattern(35));
    EXPECT_EQ(M.RegistrosNoDisco(), 3);
    M.TamRegistro = 0;
    // 35 / 10 is 3, with the partial record ignored; a record size of 0 makes the count fall back
    // to Total.
    EXPECT_EQ(M.RegistrosNoDisco(), 7) << "no record size: Total";
}

TEST(IArqMemTables, Cells) {
    std::uint8_t Table[64] = {};
    // The cell index is the first coordinate times the third, plus the second: 1·3 + 2 = 5. Times
    // 2 bytes, that puts -2 at bytes 10 and 11, low byte first.
    PoeInt16XY(Table, 1, 2, 3, -2);
    EXPECT_EQ(LeInt16XY(Table, 1, 2, 3), -2);
    EXPECT_EQ(Table[10], 0xFE) << "cell 5, little-endian";
    EXPECT_EQ(Table[11], 0xFF);
    // Cell 2·4 + 1 = 9, times 4 bytes, is offset 36, which holds the low byte 0x04.
    PoeInt32XY(Table, 2, 1, 4, 0x01020304);
    EXPECT_EQ(LeInt32XY(Table, 2, 1, 4), 0x01020304);
    EXPECT_EQ(Table[36], 0x04) << "cell 9";

    std::uint8_t Strings[5 * 6] = {};
    // The cells are 5 bytes: a length byte and 4 characters. Cell 1·3 + 0 = 3 starts at 15, so
    // "ABCDEF" is cut to 4 characters at 16..19.
    PoeStringXY(Strings, 4, 1, 0, 3, "ABCDEF");
    EXPECT_EQ(Strings[15], 4) << "cell 3 of 5 bytes: the length cut to 4";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Strings + 16), 4), "ABCD");
    EXPECT_EQ(LeStringXY(Strings, 4, 1, 0, 3), "ABCD");
    Strings[15] = 200; // a damaged length byte
    // The read length is capped at the cell's 4 characters whatever the length byte says.
    EXPECT_EQ(LeStringXY(Strings, 4, 1, 0, 3), "ABCD") << "never past the cell";
    PoeStringXY(Strings, 4, 0, 0, 3, "");
    EXPECT_EQ(LeStringXY(Strings, 4, 0, 0, 3), "");

    char Bytes[] = "abcdef";
    // Target, source and count: 3 bytes from 0 go to 2 despite the overlap, giving "ababcf".
    MoveBytes(Bytes, 2, 0, 3);
    EXPECT_STREQ(Bytes, "ababcf");
    // Only the first n bytes are compared.
    EXPECT_TRUE(MemoriaIgual("abc", "abd", 2));
    EXPECT_FALSE(MemoriaIgual("abc", "abd", 3));
    EXPECT_EQ(SomaPonteiro(Bytes, 3), Bytes + 3);
}

TEST(IArqMemTables, AcrescentaZeros) {
    const fs::path Path = ZentTest::TestHome() / "zeros.bin";
    ZentTest::WriteFileBytes(Path, "xy");
    const int Handle = FileOpen(Path.string(), fmOpenReadWrite | fmShareDenyNone);
    ASSERT_GE(Handle, 0);
    // Zeros are appended after the existing bytes. A count of 0 succeeds, and a handle of -1
    // fails.
    EXPECT_TRUE(AcrescentaZeros(Handle, 70000)) << "more than the original's 65000";
    EXPECT_TRUE(AcrescentaZeros(Handle, 0));
    FileClose(Handle);
    EXPECT_EQ(ZentTest::ReadFileBytes(Path), "xy" + std::string(70000, '\0'));
    EXPECT_FALSE(AcrescentaZeros(-1, 5)) << "no file";
}

} // namespace
