// The .lobjp shapes file: byte layout, pseudo-random filler, round trips, damaged files and
// failed saves.
#include "ShapeTestSupport.h"

#include "platform/rtl/BlockTable.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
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
    const std::string Image = ReadFileBytes(File("tres.lobjp"));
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
    const std::string A = ReadFileBytes(File("a.lobjp")), B = ReadFileBytes(File("b.lobjp"));
    const std::string C = ReadFileBytes(File("c.lobjp"));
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
    EXPECT_EQ(ReadFileBytes(File("again.lobjp")), ReadFileBytes(File("doc.lobjp")));
}

TEST_F(ShapeFileTest, AnEmptyCanvasWritesOnlyTheTrailer) {
    ASSERT_TRUE(Model.GravaObjetos(File("vazio.lobjp").string()));
    EXPECT_EQ(ReadFileBytes(File("vazio.lobjp")).size(), 4u);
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
    const std::size_t Second = 4 + 253; // a block has no text
    const DamagedCase Cases[] = {
        {"header cut short", Good.substr(0, 3)},
        {"record size 0 would never advance", WithInt32(Good, 0, 0)},
        {"record size negative", WithInt32(Good, 0, -211)},
        {"record cut short", Good.substr(0, 4 + 100)},
        {"points cut short", Good.substr(0, 4 + 211 + 20)},
        {"text cut short", Good.substr(0, 4 + 211 + 32 + 3)},
        {"negative point count", WithInt32(Good, Second + 26, -1)},
        {"huge point count", WithInt32(Good, Second + 26, 0x7FFFFFFF)},
        {"huge text length", WithInt32(Good, 4 + 38, 0x7FFFFFF0)},
        {"trailing garbage shorter than a record", Good + std::string(17, 'x')},
        {"20-byte records that do not fill the image", WithInt32(Good.substr(0, 4 + 50), 0, 20)},
    };
    Add(Model, tvElipse, 0, {{1, 1}, {9, 9}});
    Add(Model, tvTexto, 0, {{2, 2}, {8, 8}});
    for (const DamagedCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_THROW(Model.LeDados(Bytes(Case.Image)), EShapeFileError);
        EXPECT_EQ(Names(Model), (std::vector<std::string>{"elipse1", "texto1"}));
    }
}

// Files that tools we did not write, or an older save, can hold: each is read as stored.
struct LegalCase {
    const char* Why;
    std::string Image;
    std::vector<std::string> Names;
    std::function<void(const ShapeModel&)> Check;
};

// The image of Source with each record cut to Size bytes (Size >= 42: counts and text
// length still stored) and its points and text right after.
std::string WithRecordSize(ShapeModel& Source, std::int32_t Size) {
    std::string Out(4, '\0');
    std::memcpy(Out.data(), &Size, 4);
    for (int I = 0; I < Source.NumeroDeObjetos(); ++I) {
        const std::string One = Source.SerializaObjeto(I);
        Out += One.substr(0, static_cast<std::size_t>(Size)) + One.substr(211);
    }
    return Out;
}

TEST_F(ShapeFileTest, LegalFilesAreReadAsStored) {
    ShapeModel Source;
    Add(Source, tvRetangulo, 0, {{10, 10}, {40, 30}});
    Add(Source, tvBloco, 0, {{50, 50}, {70, 70}});
    Add(Source, tvConector, stConector, {{40, 20}, {50, 60}});
    Source.PegaObjeto(2)->LigaInicio = 0;
    Source.PegaObjeto(2)->LigaFim = 1;
    const std::string Good = Source.SerializaObjetos();
    const std::size_t Second = 4 + 253, Third = Second + 243;
    const std::vector<std::string> All{"retangulo1", "", ""}; // blocks and connectors get no name
    // Three 20-byte records: kinds only, no counts, so no points and no text.
    std::string Twenty("\x14\0\0\0", 4);
    for (const std::int32_t Tipo : {tvElipse, tvCubo, tvRetangulo}) {
        std::string Record(20, '\0');
        std::memcpy(Record.data(), &Tipo, 4);
        Twenty += Record;
    }
    // A 32-byte record stores only the low half of NumPontos: 2 points follow it.
    std::string ThirtyTwo("\x20\0\0\0", 4);
    ThirtyTwo += Good.substr(4, 32) + Good.substr(4 + 211, 32);
    const LegalCase Cases[] = {
        {"record size 45 keeps counts and text", WithRecordSize(Source, 45), All,
         [](const ShapeModel& M) {
             EXPECT_EQ(LePonto(*M.PegaObjeto(0), 1).x, 40);
             EXPECT_EQ(M.PegaObjeto(0)->Visivel.Str(), "") << "beyond the record: zero";
             EXPECT_EQ(+M.PegaObjeto(2)->LigaFim, 0) << "beyond the record: zero";
         }},
        {"record size 20 holds no counts", Twenty, {"", "", ""},
         [](const ShapeModel& M) {
             EXPECT_EQ(+M.PegaObjeto(1)->Tipo, tvCubo);
             EXPECT_EQ(+M.PegaObjeto(1)->NumPontos, 0);
         }},
        {"record size 32 holds half the point count", ThirtyTwo, {""},
         [](const ShapeModel& M) {
             ASSERT_EQ(+M.PegaObjeto(0)->NumPontos, 2);
             EXPECT_EQ(LePonto(*M.PegaObjeto(0), 1).y, 30);
         }},
        {"5000 input ports on a rectangle", WithInt32(Good, 4 + 105, 5000), All,
         [](const ShapeModel& M) { EXPECT_EQ(+M.PegaObjeto(0)->NumEntradas, 5000); }},
        {"-1 output ports on a rectangle", WithInt32(Good, 4 + 109, -1), All,
         [](const ShapeModel& M) { EXPECT_EQ(+M.PegaObjeto(0)->NumSaidas, -1); }},
        {"5000 input ports on a block", WithInt32(Good, Second + 105, 5000), All,
         [](const ShapeModel& M) { EXPECT_EQ(+M.PegaObjeto(1)->NumEntradas, 5000); }},
        {"a connector linked to a deleted shape", WithInt32(Good, Third + 85, 7), All,
         [](const ShapeModel& M) { EXPECT_EQ(+M.PegaObjeto(2)->LigaFim, 7); }},
        {"a negative text length is no text",
         WithInt32(Good.substr(0, 4 + 211 + 32) + Good.substr(4 + 253), 4 + 38, -5),
         {"", "", ""},
         [](const ShapeModel& M) { EXPECT_EQ(TextoDoObjeto(*M.PegaObjeto(0)), ""); }},
    };
    for (const LegalCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        ShapeModel Reader;
        ASSERT_NO_THROW(Reader.LeDados(Bytes(Case.Image)));
        EXPECT_EQ(Names(Reader), Case.Names);
        if (Reader.NumeroDeObjetos() == static_cast<int>(Case.Names.size()))
            Case.Check(Reader);
    }
}

// Port counts are bounded where ports are found and anchored, not when a file is read.
TEST_F(ShapeFileTest, PortCountsAreBoundedWhereUsed) {
    Add(Model, tvBloco, 0, {{0, 0}, {100, 100}});
    TObjetoVetorial& Bloco = *Model.PegaObjeto(0);
    Bloco.NumEntradas = 5000;
    Bloco.NumSaidas = -1;
    EXPECT_EQ(PortasDoLado(Bloco, ldEntrada), MaxPortas);
    EXPECT_EQ(PortasDoLado(Bloco, ldSaida), 0);
    int Lado = -1, Slot = -1;
    AchaConexao(Bloco, 99.95, 10, 0, 0, Lado, Slot);
    EXPECT_EQ(Lado, ldEntrada);
    EXPECT_GE(Slot, MaxPortas - 10) << "near the lowest of the ports drawn";
    EXPECT_LT(Slot, MaxPortas);
    AchaConexao(Bloco, 50, 90, 0, 0, Lado, Slot);
    EXPECT_EQ(Lado, -1) << "no output ports";
    EXPECT_EQ(PontoDeConexao(Bloco, ldSaida, 0, 0, 0).x, 0) << "no output port to anchor";
    Bloco.NumEntradas = 0x7FFFFFFF; // a hit test must still end at once
    int Codigo = 0;
    EXPECT_TRUE(TestaObjeto(Bloco, 0, 0, false, 640, 480, 50, 50, Codigo));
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
    const std::string Before = ReadFileBytes(File("doc.lobjp"));
    // A file where the folder should be: nothing can be created below it.
    WriteFile(File("pasta"), "not a folder");
    AnsiString Erro;
    EXPECT_FALSE(Model.GravaObjetos((File("pasta") / "doc.lobjp").string(), &Erro));
    EXPECT_FALSE(Erro.empty());
    EXPECT_EQ(ReadFileBytes(File("doc.lobjp")), Before);
}

// The image of Count shapes named Stem1, Stem2, ...: shape I has I % 4 + 1 points, (I, k) for
// point k, and I + 1 in Parametro; records of RecordSize bytes (up to 211). Point counts from
// Big on are Big's: one shape can be larger than the pieces a file is read in.
std::string ImageOf(int Count, const std::string& Stem, std::int32_t RecordSize = 211,
                    int Large = -1, int Big = 0) {
    std::string Out(4, '\0');
    std::memcpy(Out.data(), &RecordSize, 4);
    for (int I = 0; I < Count; ++I) {
        TObjetoVetorial R = ObjetoVazio();
        const std::string Name = Stem + std::to_string(I + 1);
        R.Tipo = tvPoligono;
        R.NumPontos = I == Large ? Big : I % 4 + 1;
        R.TamTexto = static_cast<std::int32_t>(Name.size());
        R.Parametro = I + 1;
        R.Pontos = R.TextoObjeto = 0xABCD; // a file's handle fields mean nothing
        Out.append(reinterpret_cast<const char*>(&R), static_cast<std::size_t>(RecordSize));
        for (int K = 0; K < R.NumPontos; ++K) {
            const TPontoVetorial P{static_cast<double>(I), static_cast<double>(K)};
            Out.append(reinterpret_cast<const char*>(&P), sizeof P);
        }
        Out += Name;
    }
    return Count > 0 ? Out : std::string();
}

// Model read from the image of File, a shapes file (its bytes without the 4-byte trailer): ""
// when the image is read, else the reader's error.
std::string LeImagemDe(ShapeModel& Model, const std::string& File) {
    try {
        Model.LeDados(Bytes(File.substr(0, File.size() - 4)));
    } catch (const EShapeFileError& E) {
        return E.Message();
    }
    return "";
}

// Whether Model holds what ImageOf(Count, Stem, RecordSize) describes.
void ExpectImageOf(const ShapeModel& Model, int Count, const std::string& Stem,
                   std::int32_t RecordSize = 211) {
    ASSERT_EQ(Model.NumeroDeObjetos(), Count);
    for (int I = 0; I < Count; ++I) {
        const TObjetoVetorial& R = *Model.PegaObjeto(I);
        ASSERT_EQ(NomeDoObjeto(R), Stem + std::to_string(I + 1)) << I;
        ASSERT_EQ(+R.NumPontos, I % 4 + 1) << I;
        ASSERT_EQ(LePonto(R, R.NumPontos - 1).x, I) << I;
        ASSERT_EQ(LePonto(R, R.NumPontos - 1).y, R.NumPontos - 1) << I;
        ASSERT_EQ(+R.Parametro, RecordSize == 211 ? I + 1 : 0)
            << I << ": bytes past a shorter record read as zero";
    }
}

// Documents read one over the other into one model, longer and shorter than the one open,
// across whole and part batches, down to none and back: each reads as its image, and nothing
// of the one before is left: no block, no byte past a shorter record, no selection, no name
// new shapes are numbered after.
TEST_F(ShapeFileTest, DocumentsReadOverEachOtherKeepNothingOfTheOneBefore) {
    struct Step {
        int Count;
        const char* Stem;
        std::int32_t RecordSize;
    };
    const Step Steps[] = {{600, "retangulo", 211}, {100, "elipse", 211},  {0, "", 211},
                          {1300, "poligono", 211}, {600, "bloco", 45},    {3000, "texto", 211},
                          {10, "linha", 211},      {257, "cubo", 211},    {256, "cubo", 60}};
    const std::size_t Live = TBlockTable::Instance().LiveCount();
    for (const Step& S : Steps) {
        SCOPED_TRACE(std::to_string(S.Count) + " " + S.Stem + ", records of " +
                     std::to_string(S.RecordSize));
        if (Model.NumeroDeObjetos() > 0)
            Model.Seleciona(0);
        (void)Model.NovoNome("retangulo"); // worked out, and kept until some text changes
        Model.LeDados(Bytes(ImageOf(S.Count, S.Stem, S.RecordSize)));
        ExpectImageOf(Model, S.Count, S.Stem, S.RecordSize);
        EXPECT_EQ(TBlockTable::Instance().LiveCount(), Live + 2 * static_cast<std::size_t>(S.Count))
            << "a points and a text block for each shape, and no other";
        EXPECT_FALSE(Model.EstaSelecionado(0));
        EXPECT_EQ(Model.NovoNome("retangulo"), S.Count > 0 && std::string(S.Stem) == "retangulo"
                                                   ? "retangulo601"
                                                   : "retangulo1");
    }
}

// A file larger than the pieces it is read in, with a shape larger than a piece and shapes
// across the pieces' ends, reads as its image does; cut anywhere, it is refused with the
// error its image gives, and the open document stays.
TEST_F(ShapeFileTest, LargeFilesReadAsTheirImages) {
    constexpr int Count = 12000, Large = 5000, Big = 100000; // 1.6 MB of points in one shape
    const std::string Image = ImageOf(Count, "poligono", 211, Large, Big);
    ASSERT_GT(Image.size(), 4u << 20);
    const std::string Whole = Image + "tail";
    WriteFile(File("grande.lobjp"), Whole);
    Model.LeObjetos(File("grande.lobjp").string());
    ASSERT_EQ(Model.NumeroDeObjetos(), Count);
    EXPECT_EQ(+Model.PegaObjeto(Large)->NumPontos, Big);
    EXPECT_EQ(LePonto(*Model.PegaObjeto(Large), Big - 1).y, Big - 1);
    for (const int I : {0, Large - 1, Large + 1, Count - 1}) {
        EXPECT_EQ(NomeDoObjeto(*Model.PegaObjeto(I)), "poligono" + std::to_string(I + 1));
        EXPECT_EQ(LePonto(*Model.PegaObjeto(I), 0).x, I);
    }
    const std::vector<std::string> Open = Names(Model);
    const std::size_t Cuts[] = {(1u << 20) + 4, (1u << 20) + 5, (2u << 20) + 123, (3u << 20) + 7,
                                Whole.size() - 1, 9};
    for (const std::size_t Cut : Cuts) {
        SCOPED_TRACE("cut at " + std::to_string(Cut));
        std::string Expected;
        try {
            ShapeModel Other;
            Other.LeDados(Bytes(Whole.substr(0, Cut - 4)));
            FAIL() << "the cut image was read";
        } catch (const EShapeFileError& E) {
            Expected = E.Message();
        }
        WriteFile(File("cortado.lobjp"), Whole.substr(0, Cut));
        try {
            Model.LeObjetos(File("cortado.lobjp").string());
            FAIL() << "the cut file was read";
        } catch (const EShapeFileError& E) {
            EXPECT_EQ(E.Message(), Expected);
        }
        EXPECT_EQ(Names(Model), Open);
    }
}

// Into a new, empty document a large file is made into shapes as it is read. Whole, it gives
// the document its image gives (record for record, blocks and all); cut or damaged anywhere,
// in its first piece or a later one, it is refused with the error its image gives, and the
// document stays empty.
TEST_F(ShapeFileTest, LargeFilesReadIntoANewDocumentAsTheirImages) {
    constexpr int Count = 12000, Large = 5000, Big = 100000; // 1.6 MB of points in one shape
    const std::string Image = ImageOf(Count, "poligono", 211, Large, Big);
    ASSERT_GT(Image.size(), 4u << 20);
    const std::string Whole = Image + "tail";
    const auto Record = [&](int I) {
        std::size_t At = 4;
        for (int K = 0; K < I; ++K)
            At += 211 + (K == Large ? Big : K % 4 + 1) * 16 + ("poligono" + std::to_string(K + 1)).size();
        return At;
    };
    const std::size_t Later = Record(Count - 7), Fourth = Record(Large + 20);
    struct Row { std::string Why, File; };
    const Row Rows[] = {
        {"whole", Whole},
        {"cut in the first piece", Whole.substr(0, 9000)},
        {"cut a byte into the second piece", Whole.substr(0, (1u << 20) + 5)},
        {"cut in the shape larger than a piece", Whole.substr(0, Record(Large) + 211 + 700000)},
        {"cut a byte short", Whole.substr(0, Whole.size() - 1)},
        {"negative point count in a later piece", WithInt32(Whole, Later + 26, -1)},
        {"huge point count in a later piece", WithInt32(Whole, Fourth + 26, 0x7FFFFFFF)},
        {"huge text length in a later piece", WithInt32(Whole, Later + 38, 0x7FFFFFF0)},
        {"a record more than the file holds", Whole.substr(0, Whole.size() - 4) + std::string(300, 'x') + "tail"},
        {"records of 200 bytes", WithInt32(Whole, 0, 200)},
        {"record size 0", WithInt32(Whole, 0, 0)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        ShapeModel FromImage;
        const std::string Expected = LeImagemDe(FromImage, R.File);
        WriteFile(File("novo.lobjp"), R.File);
        ShapeModel New;
        try {
            New.LeObjetos(File("novo.lobjp").string());
            EXPECT_EQ(Expected, "") << "the file was read";
        } catch (const EShapeFileError& E) {
            EXPECT_EQ(E.Message(), Expected);
            EXPECT_EQ(New.NumeroDeObjetos(), 0);
            continue;
        }
        ASSERT_EQ(New.NumeroDeObjetos(), FromImage.NumeroDeObjetos());
        int Differing = 0;
        for (int I = 0; I < New.NumeroDeObjetos(); ++I)
            Differing += New.SerializaObjeto(I) != FromImage.SerializaObjeto(I); // record, points, text
        EXPECT_EQ(Differing, 0);
        EXPECT_EQ(NomeDoObjeto(*New.PegaObjeto(Count - 1)), "poligono" + std::to_string(Count));
    }
}

// Over an open document a large file is made into shapes as it is read, too, beside that
// document, which goes only once the whole file is in: the same table of whole, cut and
// damaged files gives the image's document or its error, and a refused file leaves the open
// document as it was, its blocks and all.
TEST_F(ShapeFileTest, LargeFilesReadOverAnOpenDocumentAsTheirImagesOrLeaveIt) {
    constexpr int Count = 12000, Large = 5000, Big = 100000;
    const std::string Whole = ImageOf(Count, "poligono", 211, Large, Big) + "tail";
    std::size_t Later = 4; // the record of shape Count - 7
    for (int K = 0; K < Count - 7; ++K)
        Later += 211 + (K == Large ? Big : K % 4 + 1) * 16 + ("poligono" + std::to_string(K + 1)).size();
    // Under a megabyte: read whole before it is made into shapes.
    const std::string Smaller = ImageOf(2000, "poligono") + "tail";
    struct Row { std::string Why, File; };
    const Row Rows[] = {
        {"whole", Whole},
        {"cut a byte past the first quarter megabyte", Whole.substr(0, (1u << 18) + 5)},
        {"cut a byte into the second piece", Whole.substr(0, (1u << 20) + 5)},
        {"a file of under a megabyte", Smaller},
        {"a file of under a megabyte, a byte short", Smaller.substr(0, Smaller.size() - 1)},
        {"cut a byte short", Whole.substr(0, Whole.size() - 1)},
        {"negative point count near the end", WithInt32(Whole, Later + 26, -1)},
        {"a record more than the file holds", Whole.substr(0, Whole.size() - 4) + std::string(300, 'x') + "tail"},
        {"records of 200 bytes", WithInt32(Whole, 0, 200)},
    };
    TBlockTable& Table = TBlockTable::Instance();
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        ShapeModel FromImage;
        const std::string Expected = LeImagemDe(FromImage, R.File);
        WriteFile(File("sobre.lobjp"), R.File);
        ShapeModel Open;
        Open.LeDados(Bytes(ImageOf(2500, "elipse")));
        const std::size_t Room = Table.Room();
        try {
            Open.LeObjetos(File("sobre.lobjp").string());
            EXPECT_EQ(Expected, "") << "the file was read";
        } catch (const EShapeFileError& E) {
            EXPECT_EQ(E.Message(), Expected);
            ExpectImageOf(Open, 2500, "elipse");
            EXPECT_EQ(Table.Room(), Room) << "the blocks made for the refused file are given back";
            continue;
        }
        ASSERT_EQ(Open.NumeroDeObjetos(), FromImage.NumeroDeObjetos());
        int Differing = 0;
        for (int I = 0; I < Open.NumeroDeObjetos(); ++I)
            Differing += Open.SerializaObjeto(I) != FromImage.SerializaObjeto(I);
        EXPECT_EQ(Differing, 0);
    }
}

// A large file whose blocks fit the table only once the open document's are given back is
// still read over that document (in its place).
TEST_F(ShapeFileTest, ALargeFileThatFitsOnlyInTheOpenDocumentsPlaceIsRead) {
    const std::string Image = ImageOf(9000, "retangulo"); // 18,000 blocks, about 2.2 MB
    WriteFile(File("no-lugar.lobjp"), Image + "tail");
    Model.LeDados(Bytes(ImageOf(9000, "retangulo")));
    TBlockTable& Table = TBlockTable::Instance();
    std::vector<TBlockHandle> Filler;
    while (Table.Room() > 10000)
        Filler.push_back(Table.AllocateCopy("f", 1));
    const std::size_t Room = Table.Room();
    Model.LeObjetos(File("no-lugar.lobjp").string());
    ExpectImageOf(Model, 9000, "retangulo");
    EXPECT_EQ(Table.Room(), Room);
    Table.FreeMany(Filler);
}

// Into a new document, a large file whose shapes need more blocks than the table holds is
// refused with the same error, and the blocks made before the table ran short are given back.
TEST_F(ShapeFileTest, ALargeFileTooLargeForTheBlockTableLeavesANewDocumentEmpty) {
    const std::string Image = ImageOf(9000, "retangulo"); // 18,000 blocks, about 2.2 MB
    ASSERT_GT(Image.size(), 2u << 20);
    WriteFile(File("grande-demais.lobjp"), Image + "tail");
    TBlockTable& Table = TBlockTable::Instance();
    std::vector<TBlockHandle> Filler;
    while (Table.Room() > 10000)
        Filler.push_back(Table.AllocateCopy("f", 1));
    const std::size_t Room = Table.Room();
    ShapeModel New;
    try {
        New.LeObjetos(File("grande-demais.lobjp").string());
        ADD_FAILURE() << "the file was read";
    } catch (const EShapeFileError& E) {
        EXPECT_NE(E.Message().find("grande demais"), std::string::npos) << E.Message();
    }
    EXPECT_EQ(New.NumeroDeObjetos(), 0);
    EXPECT_EQ(Table.Room(), Room) << "no block is left behind";
    Table.FreeMany(Filler);
    New.LeObjetos(File("grande-demais.lobjp").string());
    ExpectImageOf(New, 9000, "retangulo");
}

// A file whose shapes need more blocks than the table can hold, even with the open
// document's given back, is refused before that document is touched.
TEST_F(ShapeFileTest, AFileTooLargeForTheBlockTableIsRefusedAndTheDocumentKept) {
    Model.LeDados(Bytes(ImageOf(3, "elipse")));
    TBlockTable& Table = TBlockTable::Instance();
    std::vector<TBlockHandle> Filler;
    while (Table.Room() > 10)
        Filler.push_back(Table.AllocateCopy("f", 1));
    try {
        Model.LeDados(Bytes(ImageOf(9, "retangulo"))); // 18 blocks: 10 free, 6 held by three shapes
        ADD_FAILURE() << "the file was read";
    } catch (const EShapeFileError& E) {
        EXPECT_NE(E.Message().find("grande demais"), std::string::npos) << E.Message();
    }
    ExpectImageOf(Model, 3, "elipse");
    Model.LeDados(Bytes(ImageOf(8, "retangulo"))); // 16 blocks: room once the three go
    ExpectImageOf(Model, 8, "retangulo");
    Table.FreeMany(Filler);
}

} // namespace
