// The .lobjp shapes file: byte layout, pseudo-random filler, round trips, damaged files and
// failed saves.
#include "ShapeTestSupport.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace ShapeTest;
namespace fs = std::filesystem;

// Bytes of a 211-byte record that the random filler and the trailer may change.
bool IsFiller(const std::string& Image, std::size_t RecordAt, std::size_t Offset) {
    for (const std::size_t Field : {46u, 117u, 149u}) {
        const std::size_t Len = static_cast<std::uint8_t>(Image[RecordAt + Field]);
        if (Offset > Field + Len && Offset <= Field + 31)
            return true;
    }
    return false;
}

class ShapeFileTest : public ::testing::Test {
protected:
    fs::path File(const char* Name) const { return ZentTest::TestHome() / Name; }
    ShapeModel Model;
};

TEST_F(ShapeFileTest, ThreeRectanglesHaveTheDocumentedLayout) {
    Add(Model, tvRetangulo, 0, {{10, 10}, {40, 30}});
    Add(Model, tvRetangulo, 0, {{50, 50}, {60, 70}});
    Add(Model, tvRetangulo, 0, {{1, 2}, {3, 4}});
    SetSeed(1);
    ASSERT_TRUE(Model.GravaObjetos(File("tres.lobjp").string()));
    const std::string Image = ReadFile(File("tres.lobjp"));
    ASSERT_EQ(Image.size(), 4 + 3 * (211 + 32 + 10) + 4u);
    EXPECT_EQ(Image.substr(0, 4), std::string("\xD3\0\0\0", 4));

    std::size_t At = 4;
    const double Expected[3][4] = {{10, 10, 40, 30}, {50, 50, 60, 70}, {1, 2, 3, 4}};
    for (int S = 0; S < 3; ++S) {
        SCOPED_TRACE(S);
        EXPECT_EQ(Int32At(Image, At + 0), tvRetangulo);
        EXPECT_EQ(Int32At(Image, At + 16), 0x02404040) << "CorPreenchimento2";
        EXPECT_EQ(Int32At(Image, At + 26), 2) << "NumPontos";
        EXPECT_EQ(Int32At(Image, At + 34), 0) << "the points handle is written as zero";
        EXPECT_EQ(Int32At(Image, At + 38), 10) << "TamTexto";
        EXPECT_EQ(Int32At(Image, At + 42), 0) << "the text handle is written as zero";
        EXPECT_EQ(Image[At + 46], 1);
        EXPECT_EQ(Image[At + 47], '1');
        EXPECT_EQ(Int32At(Image, At + 81), -1) << "LigaInicio";
        EXPECT_EQ(Int32At(Image, At + 105), 2) << "NumEntradas";
        EXPECT_EQ(Int32At(Image, At + 109), 1) << "NumSaidas";
        for (int P = 0; P < 4; ++P)
            EXPECT_EQ(DoubleAt(Image, At + 211 + 8 * P), Expected[S][P]);
        EXPECT_EQ(Image.substr(At + 243, 10), "retangulo" + std::to_string(S + 1));
        for (std::size_t Offset = 0; Offset < 211; ++Offset) {
            if (IsFiller(Image, At, Offset)) {
                EXPECT_LE(static_cast<std::uint8_t>(Image[At + Offset]), 254);
            }
        }
        At += 253;
    }
}

TEST_F(ShapeFileTest, SameSeedSameFileAndTheFillerVaries) {
    Add(Model, tvElipse, 0, {{10, 10}, {20, 20}});
    SetSeed(7);
    ASSERT_TRUE(Model.GravaObjetos(File("a.lobjp").string()));
    SetSeed(7);
    ASSERT_TRUE(Model.GravaObjetos(File("b.lobjp").string()));
    SetSeed(8);
    ASSERT_TRUE(Model.GravaObjetos(File("c.lobjp").string()));
    const std::string A = ReadFile(File("a.lobjp")), B = ReadFile(File("b.lobjp"));
    const std::string C = ReadFile(File("c.lobjp"));
    EXPECT_EQ(A, B);
    ASSERT_EQ(A.size(), C.size());
    std::set<std::size_t> Differ;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (A[I] != C[I])
            Differ.insert(I);
    EXPECT_FALSE(Differ.empty());
    for (const std::size_t I : Differ)
        EXPECT_TRUE(I >= A.size() - 4 || IsFiller(A, 4, I - 4)) << "byte " << I << " changed";
}

TEST_F(ShapeFileTest, ReadBackAndWriteAgainGivesTheSameFile) {
    Add(Model, tvPoligono, stPoligono, {{10, 10}, {50, 10}, {30, 40}});
    Add(Model, tvEscala, 0, {{60, 10}, {70, 90}});
    Add(Model, tvCubo, 0, {{5, 5}, {25, 25}});
    Model.PegaObjeto(1)->Classe = "CLASSE";
    Model.PegaObjeto(1)->TextoExtra = "extra";
    Model.PegaObjeto(2)->Reservado194[3] = 0x5A; // reserved bytes are kept as held
    SetSeed(3);
    ASSERT_TRUE(Model.GravaObjetos(File("doc.lobjp").string()));

    ShapeModel Other;
    Other.LeObjetos(File("doc.lobjp").string());
    ASSERT_EQ(Other.NumeroDeObjetos(), 3);
    EXPECT_EQ(Names(Other), (std::vector<std::string>{"poligono1", "escala1", "cubo1"}));
    EXPECT_EQ(TextoDoObjeto(*Other.PegaObjeto(1)), "escala1|100|0|10|10");
    EXPECT_EQ(Other.PegaObjeto(1)->Classe.Str(), "CLASSE");
    EXPECT_EQ(+Other.PegaObjeto(2)->NumPontos, 3);
    EXPECT_EQ(LePonto(*Other.PegaObjeto(2), 2).y, 30);
    EXPECT_EQ(Other.PegaObjeto(2)->Reservado194[3], 0x5A);
    SetSeed(3);
    ASSERT_TRUE(Other.GravaObjetos(File("again.lobjp").string()));
    EXPECT_EQ(ReadFile(File("again.lobjp")), ReadFile(File("doc.lobjp")));
}

TEST_F(ShapeFileTest, AnEmptyCanvasWritesOnlyTheTrailer) {
    ASSERT_TRUE(Model.GravaObjetos(File("vazio.lobjp").string()));
    EXPECT_EQ(ReadFile(File("vazio.lobjp")).size(), 4u);
    Add(Model, tvElipse, 0, {{1, 1}, {2, 2}});
    Model.LeObjetos(File("vazio.lobjp").string());
    EXPECT_EQ(Model.NumeroDeObjetos(), 0);
}

TEST_F(ShapeFileTest, AShorterRecordSizeLeavesTheRestZero) {
    Add(Model, tvRetangulo, 0, {{10, 10}, {40, 30}});
    Model.PegaObjeto(0)->Parametro = 77; // at 207, beyond a 200-byte record
    Model.PegaObjeto(0)->Reservado194[8] = 9;
    std::string Image = Model.SerializaObjetos();
    // Rewrite as a 200-byte record: header 200, record cut at 200, points right after.
    const std::string Record = Image.substr(4, 200);
    const std::string Rest = Image.substr(4 + 211);
    std::string Short("\xC8\0\0\0", 4);
    Short += Record + Rest;
    ShapeModel Other;
    Other.LeDados(Bytes(Short));
    ASSERT_EQ(Other.NumeroDeObjetos(), 1);
    const TObjetoVetorial& R = *Other.PegaObjeto(0);
    EXPECT_EQ(+R.Parametro, 0);
    EXPECT_EQ(R.Reservado194[8], 0);
    EXPECT_EQ(LePonto(R, 1).x, 40);
    EXPECT_EQ(TextoDoObjeto(R), "retangulo1");
}

TEST_F(ShapeFileTest, ALargerRecordSizeReadsTheRecordsKnownBytes) {
    Add(Model, tvRetangulo, 0, {{10, 10}, {40, 30}});
    Add(Model, tvElipse, 0, {{1, 2}, {3, 4}});
    std::string Image = Model.SerializaObjetos();
    std::int32_t Bigger = 300;
    std::memcpy(Image.data(), &Bigger, 4);
    ShapeModel Other;
    Other.LeDados(Bytes(Image));
    EXPECT_EQ(Names(Other), (std::vector<std::string>{"retangulo1", "elipse1"}))
        << "a size above 211 reads and steps 211 bytes";
}

// A damaged image: a clear error, and the open document stays as it was.
struct DamagedCase {
    const char* Why;
    std::string Image;
};

std::string WithInt32(std::string Image, std::size_t At, std::int32_t V) {
    std::memcpy(Image.data() + At, &V, 4);
    return Image;
}

TEST_F(ShapeFileTest, DamagedImagesAreRefusedAndTheDocumentKept) {
    ShapeModel Source;
    Add(Source, tvRetangulo, 0, {{10, 10}, {40, 30}});
    Add(Source, tvBloco, 0, {{50, 50}, {70, 70}});
    Add(Source, tvConector, stConector, {{40, 20}, {50, 60}});
    Source.PegaObjeto(2)->LigaInicio = 0;
    Source.PegaObjeto(2)->LigaFim = 1;
    const std::string Good = Source.SerializaObjetos();
    {
        ShapeModel Check;
        Check.LeDados(Bytes(Good));
        ASSERT_EQ(Check.NumeroDeObjetos(), 3) << "the undamaged image must load";
    }
    const std::size_t Second = 4 + 253, Third = Second + 243; // a block has no text
    const DamagedCase Cases[] = {
        {"header cut short", Good.substr(0, 3)},
        {"record size 0 would never advance", WithInt32(Good, 0, 0)},
        {"record size negative", WithInt32(Good, 0, -211)},
        {"record size too small to hold the counts", WithInt32(Good, 0, 20)},
        {"record cut short", Good.substr(0, 4 + 100)},
        {"points cut short", Good.substr(0, 4 + 211 + 20)},
        {"text cut short", Good.substr(0, 4 + 211 + 32 + 3)},
        {"negative point count", WithInt32(Good, Second + 26, -1)},
        {"huge point count", WithInt32(Good, Second + 26, 0x7FFFFFFF)},
        {"negative text length", WithInt32(Good, 4 + 38, -5)},
        {"huge text length", WithInt32(Good, 4 + 38, 0x7FFFFFF0)},
        {"negative input ports", WithInt32(Good, Second + 105, -3)},
        {"huge output ports", WithInt32(Good, Second + 109, 50000000)},
        {"connector start links a shape that does not exist", WithInt32(Good, Third + 81, 3)},
        {"connector end links far away", WithInt32(Good, Third + 85, 1000000)},
        {"trailing garbage shorter than a record", Good + std::string(17, 'x')},
    };
    Add(Model, tvElipse, 0, {{1, 1}, {9, 9}});
    Add(Model, tvTexto, 0, {{2, 2}, {8, 8}});
    for (const DamagedCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_THROW(Model.LeDados(Bytes(Case.Image)), EShapeFileError);
        EXPECT_EQ(Names(Model), (std::vector<std::string>{"elipse1", "texto1"}));
    }
}

TEST_F(ShapeFileTest, DamagedFilesGiveAClearError) {
    WriteFile(File("curto.lobjp"), "ab");
    Add(Model, tvElipse, 0, {{1, 1}, {9, 9}});
    try {
        Model.LeObjetos(File("curto.lobjp").string());
        FAIL() << "a 2-byte file was read";
    } catch (const EShapeFileError& E) {
        EXPECT_NE(E.Message().find("danificado"), std::string::npos) << E.Message();
    }
    EXPECT_EQ(Model.NumeroDeObjetos(), 1);
    EXPECT_ANY_THROW(Model.LeObjetos(File("nao-existe.lobjp").string()));
    EXPECT_EQ(Model.NumeroDeObjetos(), 1);
}

TEST_F(ShapeFileTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    Add(Model, tvElipse, 0, {{1, 1}, {9, 9}});
    ASSERT_TRUE(Model.GravaObjetos(File("doc.lobjp").string()));
    const std::string Before = ReadFile(File("doc.lobjp"));
    // A file where the folder should be: nothing can be created below it.
    WriteFile(File("pasta"), "not a folder");
    AnsiString Erro;
    EXPECT_FALSE(Model.GravaObjetos((File("pasta") / "doc.lobjp").string(), &Erro));
    EXPECT_FALSE(Erro.empty());
    EXPECT_EQ(ReadFile(File("doc.lobjp")), Before);
}

} // namespace
