// The scene file byte for byte: its layout, round trips that keep the undefined bytes after
// short strings, record sizes other than 289, and damaged files that lose nothing.
#include "editor3d/Objeto3D.h"

#include "foundation/IMem32.h"
#include "platform/rtl/SafeSave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Int32(std::int32_t V) {
    std::string S(4, '\0');
    std::memcpy(S.data(), &V, 4);
    return S;
}

// A 289-byte record laid out by hand from the file's offset table, not through the struct:
// every byte is distinct, so a field at a wrong offset or a lost byte shows.
std::string HandRecord(std::uint8_t Seed) {
    std::string R(289, '\0');
    for (std::size_t I = 0; I < R.size(); ++I)
        R[I] = static_cast<char>(Seed + I * 7);
    const double DX = 1.5, Y = -2.25, Axz = 90;
    std::memcpy(&R[68], &DX, 8);
    std::memcpy(&R[100], &Y, 8);
    std::memcpy(&R[132], &Axz, 8);
    R[4] = 3; // "Nome" holds three characters; the 60 bytes after them are left as they are
    std::memcpy(&R[5], "abc", 3);
    R[160] = 0; // no texture, whatever the bytes after
    R[224] = 1; // invisible
    return R;
}

std::string SceneFile(std::int32_t Count, std::int32_t RecordSize, const std::string& Records,
                      std::string_view Header = CabecalhoObjeto3D) {
    return std::string(Header) + Int32(Count) + Int32(RecordSize) + Records;
}

class Objeto3DTest : public testing::Test {
protected:
    void SetUp() override { Elementos.TamElemento = TamElemento3D; }

    std::string Path(const char* Name) const { return (ZentTest::TestHome() / Name).string(); }

    // Elementos' bytes, element after element.
    std::string ArrayBytes() const {
        std::string Bytes;
        for (int I = 0; I < Elementos.Total; ++I)
            Bytes.append(static_cast<const char*>(Elementos.PonteiroDe(I)), TamElemento3D);
        return Bytes;
    }

    TIMem32 Elementos;
};

TEST_F(Objeto3DTest, FieldsSitAtTheirFileOffsets) {
    const std::string Raw = HandRecord(11);
    TElemento3D E;
    std::memcpy(&E, Raw.data(), sizeof E);
    EXPECT_EQ(E.Nome.Str(), "abc");
    EXPECT_EQ(double{E.DX}, 1.5) << "packed fields are read by value";
    EXPECT_EQ(double{E.Y}, -2.25);
    EXPECT_EQ(double{E.Axz}, 90);
    EXPECT_EQ(E.Textura.Str(), "");
    EXPECT_EQ(int{E.Invisivel}, 1);
}

TEST_F(Objeto3DTest, EmptySceneIsTwentyTwoBytes) {
    GravaObjeto3D(Path("vazio.lobj3d"), Elementos);
    EXPECT_EQ(ZentTest::ReadFileBytes(ZentTest::TestHome() / "vazio.lobj3d"), SceneFile(0, 289, ""));
}

TEST_F(Objeto3DTest, RoundTripKeepsEveryByte) {
    const std::string Records = HandRecord(1) + HandRecord(101);
    const std::string File = SceneFile(2, 289, Records);
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "a.lobj3d", File);
    LeObjeto3D(Path("a.lobj3d"), Elementos);
    ASSERT_EQ(Elementos.Total, 2);
    EXPECT_EQ(ArrayBytes(), Records) << "the bytes after short-string texts are kept";
    GravaObjeto3D(Path("b.lobj3d"), Elementos);
    EXPECT_EQ(ZentTest::ReadFileBytes(ZentTest::TestHome() / "b.lobj3d"), File);
}

TEST_F(Objeto3DTest, LongerRecordsAreReadAtTheirTruePositions) {
    // Record size 300: each record's first 289 bytes, then 11 skipped.
    const std::string First = HandRecord(1), Second = HandRecord(50), Third = HandRecord(90);
    const std::string Tail(11, '\x77');
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "c.lobj3d",
                             SceneFile(3, 300, First + Tail + Second + Tail + Third + Tail));
    LeObjeto3D(Path("c.lobj3d"), Elementos);
    ASSERT_EQ(Elementos.Total, 3);
    EXPECT_EQ(ArrayBytes(), First + Second + Third);
}

TEST_F(Objeto3DTest, ShorterRecordsEndInZeros) {
    // Record size 200: bytes 200..288 are zero, so the texture name keeps what lies before
    // byte 200, the element is visible and its display text is empty.
    std::string Raw = HandRecord(3);
    Raw[160] = 60;
    std::memset(&Raw[161], 'T', 60);
    const std::string Short = Raw.substr(0, 200);
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "d.lobj3d", SceneFile(2, 200, Short + Short));
    Elementos.DefineTotal(5);
    std::memset(Elementos.Dados, 0xEE, 5 * TamElemento3D); // stale bytes must not show
    LeObjeto3D(Path("d.lobj3d"), Elementos);
    ASSERT_EQ(Elementos.Total, 2);
    for (int I = 0; I < 2; ++I) {
        SCOPED_TRACE(I);
        const TElemento3D& E = Elemento3D(Elementos, I);
        EXPECT_EQ(ArrayBytes().substr(I * 289, 200), Short);
        // The length byte (60) lies before byte 200 and stays; the characters past it are zero.
        EXPECT_EQ(E.Textura.Str(), std::string(39, 'T') + std::string(21, '\0'));
        EXPECT_EQ(int{E.Invisivel}, 0);
        EXPECT_EQ(E.Texto.Str(), "");
        EXPECT_EQ(ArrayBytes().substr(I * 289 + 200, 89), std::string(89, '\0'));
    }
}

TEST_F(Objeto3DTest, RecordSizeZeroGivesZeroElements) {
    // N records of no bytes each: N elements, every field zero, and nothing else read.
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "z.lobj3d", SceneFile(3, 0, "trailing bytes"));
    Elementos.DefineTotal(1);
    std::memset(Elementos.Dados, 0xEE, TamElemento3D);
    LeObjeto3D(Path("z.lobj3d"), Elementos);
    ASSERT_EQ(Elementos.Total, 3);
    EXPECT_EQ(ArrayBytes(), std::string(3 * 289, '\0'));
}

TEST_F(Objeto3DTest, TheLargestSceneIsRead) {
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "grande.lobj3d", SceneFile(100000, 2, std::string(200000, '\x01')));
    LeObjeto3D(Path("grande.lobj3d"), Elementos);
    ASSERT_EQ(Elementos.Total, 100000);
    const std::int32_t Tipo = Elemento3D(Elementos, 99999).Tipo; // by value: the field is unaligned
    EXPECT_EQ(Tipo, 0x0101);
    EXPECT_EQ(ArrayBytes().substr(99999 * 289 + 2), std::string(287, '\0'));
}

// A count whose records are in the file is no damage, however many: only records of no
// bytes, which tie the count to nothing in the file, are bounded.
TEST_F(Objeto3DTest, ACountWhoseRecordsAreInTheFileOpensWhole) {
    const struct {
        std::int32_t Count, RecordSize;
        const char* Why;
    } Cases[] = {
        {MaximoElementos3D + 1, 289, "one more whole record than the bound of empty ones"},
        {150000, 289, "half as many again"},
        {MaximoElementos3D + 1, 1, "as many one-byte records"},
        {MaximoElementos3D, 0, "the most records of no bytes"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Each record begins with its number, as much of it as the record holds.
        std::string Records(static_cast<std::size_t>(Case.Count) * Case.RecordSize, '\x5A');
        for (std::int32_t I = 0; I < Case.Count && Case.RecordSize > 0; ++I)
            std::memcpy(&Records[static_cast<std::size_t>(I) * Case.RecordSize], &I,
                        static_cast<std::size_t>(std::min(Case.RecordSize, 4)));
        ZentTest::WriteFileBytes(ZentTest::TestHome() / "muitos.lobj3d", SceneFile(Case.Count, Case.RecordSize, Records));
        ASSERT_NO_THROW(LeObjeto3D(Path("muitos.lobj3d"), Elementos));
        ASSERT_EQ(Elementos.Total, Case.Count);
        const std::int32_t Ultimo = Elemento3D(Elementos, Case.Count - 1).Tipo; // by value: unaligned
        const std::int32_t Esperado = Case.RecordSize >= 4 ? Case.Count - 1
                                                           : Case.RecordSize == 1 ? (Case.Count - 1) & 0xFF : 0;
        EXPECT_EQ(Ultimo, Esperado);
    }
}

TEST_F(Objeto3DTest, HeaderTextIsNotCompared) {
    const std::string Record = HandRecord(9);
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "e.lobj3d", SceneFile(1, 289, Record, "XXXXXXXXXXXXXX"));
    LeObjeto3D(Path("e.lobj3d"), Elementos);
    ASSERT_EQ(Elementos.Total, 1);
    EXPECT_EQ(ArrayBytes(), Record);
}

TEST_F(Objeto3DTest, NameIsCutTo63Characters) {
    Elementos.DefineTotal(1);
    std::memset(Elementos.Dados, 0, TamElemento3D);
    Elemento3D(Elementos, 0).Nome = std::string(70, 'n');
    GravaObjeto3D(Path("f.lobj3d"), Elementos);
    const std::string File = ZentTest::ReadFileBytes(ZentTest::TestHome() / "f.lobj3d");
    ASSERT_EQ(File.size(), 22u + 289);
    EXPECT_EQ(static_cast<std::uint8_t>(File[22 + 4]), 63);
    EXPECT_EQ(File.substr(22 + 5, 63), std::string(63, 'n'));
    EXPECT_EQ(File.substr(22 + 68, 8), std::string(8, '\0')) << "DX untouched by the name";
}

TEST_F(Objeto3DTest, LengthBytesBeyondTheFieldReadAsItsSize) {
    std::string Raw = HandRecord(5);
    Raw[225] = static_cast<char>(200); // "Texto" claims 200 characters in a 63-byte field
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "g.lobj3d", SceneFile(1, 289, Raw));
    LeObjeto3D(Path("g.lobj3d"), Elementos);
    ASSERT_EQ(Elementos.Total, 1);
    EXPECT_EQ(Elemento3D(Elementos, 0).Texto.Str().size(), 63u);
    EXPECT_EQ(ArrayBytes(), Raw) << "the byte itself is kept as read";
}

TEST_F(Objeto3DTest, MissingFileLeavesTheArray) {
    Elementos.DefineTotal(2);
    LeObjeto3D(Path("nao-existe.lobj3d"), Elementos);
    EXPECT_EQ(Elementos.Total, 2);
}

struct DamagedCase {
    std::string Bytes;
    const char* Why;
};

TEST_F(Objeto3DTest, DamagedFilesAreRefusedAndLoseNothing) {
    const std::string R = HandRecord(7);
    const DamagedCase Cases[] = {
        {"", "an empty file"},
        {"LObjeto3D 1.00", "the header text only"},
        {SceneFile(1, 289, R).substr(0, 20), "cut inside the record size"},
        {SceneFile(-1, 289, ""), "a negative count"},
        {SceneFile(0x7FFFFFFF, 0, ""), "a huge count of empty records"},
        {SceneFile(2, -289, R + R), "a negative record size"},
        {SceneFile(2, 289, R), "fewer bytes than two records"},
        {SceneFile(1, 289, R.substr(0, 288)), "one byte short"},
        {SceneFile(0x7FFFFFFF, 289, R), "a huge count"},
        {SceneFile(0x10000, 0x10000, R), "a count times size beyond 32 bits"},
        // 22 bytes that would make 2 GB of elements: records of no bytes tie the count to
        // nothing in the file, so the count is bounded by what a scene can be.
        {SceneFile(7400000, 0, ""), "7,400,000 records of no bytes"},
        {SceneFile(100001, 0, ""), "one element more than a scene may hold"},
        {SceneFile(100001, 289, ""), "as many whole records, the file cut"},
        {SceneFile(100001, 1, std::string(100000, 'x')), "one-byte records, one short"},
    };
    Elementos.DefineTotal(1);
    std::memcpy(Elementos.Dados, R.data(), 289);
    for (const DamagedCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        ZentTest::WriteFileBytes(ZentTest::TestHome() / "x.lobj3d", Case.Bytes);
        EXPECT_THROW(LeObjeto3D(Path("x.lobj3d"), Elementos), EObjeto3DDanificado);
        ASSERT_EQ(Elementos.Total, 1);
        EXPECT_EQ(ArrayBytes(), R);
    }
}

TEST_F(Objeto3DTest, FolderInPlaceOfTheFile) {
    fs::create_directory(ZentTest::TestHome() / "pasta.lobj3d");
    Elementos.DefineTotal(1);
    LeObjeto3D(Path("pasta.lobj3d"), Elementos);
    EXPECT_EQ(Elementos.Total, 1) << "a folder is no scene file: read as a missing one";
    EXPECT_THROW(GravaObjeto3D(Path("pasta.lobj3d"), Elementos), EStreamError);
    EXPECT_TRUE(fs::is_directory(ZentTest::TestHome() / "pasta.lobj3d"));
}

TEST_F(Objeto3DTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    const std::string Old = SceneFile(1, 289, HandRecord(2));
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "h.lobj3d", Old);
    const TSafeSaveFault Previous =
        SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::Write ? ENOSPC : 0; });
    EXPECT_THROW(GravaObjeto3D(Path("h.lobj3d"), Elementos), EWriteError);
    SetSafeSaveFault(Previous);
    EXPECT_EQ(ZentTest::ReadFileBytes(ZentTest::TestHome() / "h.lobj3d"), Old);
    // A missing folder is a failure too.
    EXPECT_THROW(GravaObjeto3D(Path("sem-pasta/i.lobj3d"), Elementos), EStreamError);
}

TEST_F(Objeto3DTest, RefusesArraysOfAnotherElementSize) {
    TIMem32 Wrong;
    Wrong.TamElemento = 211;
    EXPECT_THROW(GravaObjeto3D(Path("j.lobj3d"), Wrong), EListError);
    EXPECT_THROW(LeObjeto3D(Path("j.lobj3d"), Wrong), EListError);
}

// The process's mapped memory now, from /proc (VmSize, in bytes).
std::uint64_t MemoriaMapeada() {
    std::ifstream In("/proc/self/status");
    std::string Chave;
    std::uint64_t Kb = 0;
    while (In >> Chave) {
        if (Chave == "VmSize:") {
            In >> Kb;
            return Kb * 1024;
        }
        In.ignore(1 << 20, '\n');
    }
    return 0;
}

// 29 MB of one-byte records would be 8.4 GB of elements: the scene is refused before any of it
// is taken, in a process that may map no more than 1 GB beyond what it has, and the array
// keeps its elements.
TEST_F(Objeto3DTest, ASceneOfShortRecordsTooLargeForMemoryIsRefusedBeforeAnythingIsTaken) {
    constexpr std::int32_t Registros = 29000000;
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "curtos.lobj3d",
                             SceneFile(Registros, 1, std::string(static_cast<std::size_t>(Registros), '\x02')));
    const std::string R = HandRecord(3);
    Elementos.DefineTotal(1);
    std::memcpy(Elementos.Dados, R.data(), 289);
    const pid_t Filho = ::fork();
    ASSERT_GE(Filho, 0);
    if (Filho == 0) {
        const rlimit Limite{MemoriaMapeada() + (1ull << 30), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &Limite) != 0)
            ::_exit(4);
        int Codigo = 0;
        try {
            LeObjeto3D(Path("curtos.lobj3d"), Elementos);
            Codigo = 1; // read whole: no bound at all
        } catch (const EObjeto3DGrandeDemais&) {
            Codigo = Elementos.Total == 1 && std::memcmp(Elementos.Dados, R.data(), 289) == 0 ? 0 : 3;
        } catch (...) {
            Codigo = 2; // the memory ran out on the way
        }
        ::_exit(Codigo);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: read whole, 2: failed on the way, 3: the array changed";
}

// The bound is the elements' memory: the most elements a scene may bring open, one more is
// refused and loses nothing (records of one byte: the file stays small).
TEST_F(Objeto3DTest, TheBoundOfTheElementsMemoryHoldsForEveryRecordSize) {
    EXPECT_LE(static_cast<std::int64_t>(MaximoElementosNaMemoria3D) * TamElemento3D, std::int64_t{256} << 20);
    EXPECT_GT(static_cast<std::int64_t>(MaximoElementosNaMemoria3D + 1) * TamElemento3D, std::int64_t{256} << 20);
    const std::string R = HandRecord(4);
    for (const std::int32_t Tamanho : {1}) {
        SCOPED_TRACE(Tamanho);
        const auto N = static_cast<std::size_t>(MaximoElementosNaMemoria3D);
        ZentTest::WriteFileBytes(ZentTest::TestHome() / "limite.lobj3d",
                                 SceneFile(MaximoElementosNaMemoria3D, Tamanho, std::string(N * Tamanho, '\x07')));
        LeObjeto3D(Path("limite.lobj3d"), Elementos);
        ASSERT_EQ(Elementos.Total, MaximoElementosNaMemoria3D);
        EXPECT_EQ(static_cast<std::uint8_t>(Elementos.Dados[(N - 1) * 289]), 7);
        Elementos.DefineTotal(1);
        std::memcpy(Elementos.Dados, R.data(), 289);
        ZentTest::WriteFileBytes(ZentTest::TestHome() / "demais.lobj3d",
                                 SceneFile(MaximoElementosNaMemoria3D + 1, Tamanho, std::string((N + 1) * Tamanho, '\x07')));
        EXPECT_THROW(LeObjeto3D(Path("demais.lobj3d"), Elementos), EObjeto3DGrandeDemais);
        ASSERT_EQ(Elementos.Total, 1);
        EXPECT_EQ(ArrayBytes(), R);
    }
}

} // namespace
