// Declaration lines a user can be handed (a data file's header, an ".LC" file): brackets in
// titles, lengths that leave a number field too narrow, and random lines read and then used
// through the typed accessors, every field checked for bytes read or written past it.
#include "DbFixture.h"

#include <random>

namespace {

// The bytes a value of each type code takes (the type table); STRING needs its length byte,
// STRIG and STRIG0 are as wide as declared.
int BytesOfTheValue(std::uint16_t Tipo) {
    switch (Tipo) {
    case tcString: return 1;
    case tcLongint: return 4;
    case tcSmallint:
    case tcInteger:
    case tcWord: return 2;
    case tcDouble: return 8;
    case tcSingle: return 4;
    case tcBoolean:
    case tcByte:
    case tcChar: return 1;
    case tcReal: return 6;
    case tcDataDBF: return 8;
    case tcExtended: return 10;
    default: return 0;
    }
}

struct Aceita {
    const char* Linha;
    std::uint16_t Tipo, Tamanho;
    const char* Titulo;
    int Erro;
};

class DeclaracoesHostisTest : public DbTest {};

TEST_F(DeclaracoesHostisTest, BracketsThatHoldNoNumberArePartOfTheTitle) {
    const Aceita Casos[] = {
        {"VALOR:DOUBLE;Preço [R$]", tcDouble, 8, "Preço [R$]", 0},
        {"V:EXTENDED;Valor [kWh]", tcExtended, 10, "Valor [kWh]", 0},
        {"L:LONGINT;Contagem [un]", tcLongint, 4, "Contagem [un]", 0},
        {"S:SINGLE;[x]", tcSingle, 4, "[x]", 0},
        {"V:DOUBLE;[]Vazio", tcDouble, 8, "[]Vazio", 0},
        {"V:DOUBLE;[abc]Título", tcDouble, 8, "[abc]Título", 0},
        {"V:DOUBLE;[7x]", tcDouble, 8, "[7x]", 0},
        {"V:DOUBLE;Preço [R$", tcDouble, 8, "Preço [R$", 0},
        {"N:STRING;Nome [apelido]", tcString, 255, "Nome [apelido]", 0},
        {"C:STRIG;Código [SAP]", tcStrig, 1, "Código [SAP]", 0},
        {"Z:STRIG0;Texto [livre]", tcStrig0, 255, "Texto [livre]", 0},
        // A number in the first pair is the length; a later pair is the title's own.
        {"V:DOUBLE;[7]Valor [R$]", tcDouble, 8, "Valor [R$]", 0},
        {"N:STRING;[30]Nome [completo]", tcString, 31, "Nome [completo]", 0},
        {"V:DOUBLE;[ 9 ]", tcDouble, 10, "V", 0},
        {"N:STRING;[$10]", tcString, 17, "N", 0},
        // Lengths that text fields and one-byte types have always taken.
        {"N:STRING;[0]", tcString, 1, "N", 0},
        {"N:STRING;[-4]", tcString, 1, "N", 0},
        {"S:STRIG;[0]", tcStrig, 0, "S", 0},
        {"Z:STRIG0;[1]", tcStrig0, 1, "Z", 0},
        {"B:BYTE;[0]", tcByte, 1, "B", 0},
        {"C:CHAR;[0]", tcChar, 1, "C", 0},
        {"O:BOOLEAN;[0]", tcBoolean, 1, "O", 0},
        {"I:INTEGER;[1]", tcInteger, 2, "I", 0},
        {"L:LONGINT;[3]", tcLongint, 4, "L", 0},
        {"R:REAL;[5]", tcReal, 6, "R", 0},
        {"D:DATADBF;[7]", tcDataDBF, 8, "D", 0},
        {"E:EXTENDED;[20]", tcExtended, 21, "E", 0},
        // An unknown type word takes no length at all.
        {"X:FOO;[0]", tcDesconhecido, 1, "X", ErroTipoDesconhecido},
    };
    for (const Aceita& C : Casos) {
        SCOPED_TRACE(C.Linha);
        TDararix D(nullptr);
        Declara(D, Path("x.dat"), {C.Linha, "DEPOIS:LONGINT;"});
        EXPECT_EQ(D.Erro(), C.Erro);
        ASSERT_EQ(D.NumeroDeCampos(), 2);
        EXPECT_EQ(D.Campo(1).Tipo, C.Tipo);
        EXPECT_EQ(D.Campo(1).Tamanho, C.Tamanho);
        EXPECT_EQ(D.Campo(2).Deslocamento, C.Tamanho);
        EXPECT_EQ(D.TamReg, C.Tamanho + 4);
        ASSERT_EQ(D.Titulos().Count(), 2);
        EXPECT_EQ(D.Titulos()[0], AnsiString(C.Titulo));
    }
}

// A length that leaves a field fewer bytes than its value takes makes the declarations bad:
// refused whole with the error of bad declarations, the table as it was.
TEST_F(DeclaracoesHostisTest, NumberFieldsNarrowerThanTheirValueAreRefused) {
    const char* Linhas[] = {
        "V:DOUBLE;[0]",     "V:DOUBLE;[6]",   "V:DOUBLE;[-1]",  "E:EXTENDED;[0]", "E:EXTENDED;[8]",
        "L:LONGINT;[0]",    "L:LONGINT;[2]",  "S:SINGLE;[2]",   "I:INTEGER;[0]",  "M:SMALLINT;[0]",
        "W:WORD;[0]",       "R:REAL;[4]",     "D:DATADBF;[3]",  "V:DOUBLE(3);[0]Valores",
        "VALOR:DOUBLE;[0]Preço [R$]",
    };
    for (const char* Linha : Linhas) {
        SCOPED_TRACE(Linha);
        TDararix D(nullptr);
        Declara(D, Path("x.dat"), {"A:LONGINT;"});
        ASSERT_EQ(D.TamReg, 4);
        TStringList L;
        L.Add("ANTES:BYTE;");
        L.Add(Linha);
        D.SetVariaveis(L);
        D.FazLista();
        EXPECT_EQ(D.Erro(), ErroTipoDesconhecido);
        ASSERT_EQ(D.NumeroDeCampos(), 1);
        EXPECT_EQ(D.Campo(1).Nome, "A");
        EXPECT_EQ(D.TamReg, 4);
    }
}

// A data file whose declarations are refused (a title's bracketed number leaves a number
// field too narrow) does not open: the open fails with the error of bad declarations, no
// record is counted, read or written, and the file keeps every byte. Declarations that are
// good again open it.
TEST_F(DeclaracoesHostisTest, AFileWhoseDeclarationsAreRefusedDoesNotOpen) {
    struct Caso {
        const char* Arquivo;
        bool NoCabecalho; // the declarations in the file's own header, else in its ".LC" file
    } Casos[] = {{"tres.dat", false}, {"tres.lbx", true}};
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Arquivo);
        const std::string Nome = Path(C.Arquivo);
        std::filesystem::remove(Nome);
        std::filesystem::remove(Path("tres.LC"));
        {
            TDararix W(nullptr);
            Declara(W, Nome, {"V:DOUBLE;Valor [x]", "Q:LONGINT;"});
            ASSERT_EQ(W.TamReg, 12);
            for (int R = 0; R < 3; ++R) {
                W.Posicao = R;
                W.gravacampo("V", std::to_string(R + 1));
                W.gravacampo("Q", std::to_string(10 * (R + 1)));
                W.Grava();
                ASSERT_EQ(W.Erro(), 0);
            }
            W.Fecha();
        }
        // The title edited by hand: "[x]" becomes "[2]", the same length.
        std::string Conteudo = Bytes(Nome);
        if (C.NoCabecalho) {
            const std::size_t X = Conteudo.find("[x]");
            ASSERT_NE(X, std::string::npos);
            Conteudo[X + 1] = '2';
            Write(Nome, Conteudo);
        } else {
            ASSERT_EQ(Conteudo.size(), 36u);
            Write(Path("tres.LC"), "V:DOUBLE;Valor [2]\r\nQ:LONGINT;\r\n");
        }

        TDararix D(nullptr);
        D.SetNome(Nome);
        D.FazLista();
        EXPECT_EQ(D.Erro(), ErroTipoDesconhecido);
        EXPECT_EQ(D.NumeroDeCampos(), 0);
        D.Abre();
        EXPECT_EQ(D.Erro(), ErroTipoDesconhecido) << "the open fails with the error of bad declarations";
        EXPECT_FALSE(D.Aberto());
        D.Reconta();
        EXPECT_EQ(D.Registros, 0) << "no record is counted with a size the declarations do not give";
        D.Posicao = 1;
        D.Le();
        EXPECT_NE(D.Erro(), 0);
        EXPECT_FALSE(D.Aberto());
        D.Posicao = 0;
        D.Grava();
        EXPECT_NE(D.Erro(), 0);
        EXPECT_FALSE(D.Aberto());
        EXPECT_EQ(Bytes(Nome), Conteudo) << "nothing was written";

        // Good declarations again (a plain file's come from the component): it opens with
        // its three records.
        if (C.NoCabecalho)
            continue;
        TStringList L;
        L.Add("V:DOUBLE;Valor");
        L.Add("Q:LONGINT;");
        D.SetVariaveis(L);
        D.FazLista();
        EXPECT_EQ(D.NumeroDeCampos(), 2);
        D.Abre();
        EXPECT_EQ(D.Erro(), 0);
        EXPECT_TRUE(D.Aberto());
        EXPECT_EQ(D.Registros, 3);
        D.Posicao = 2;
        D.Le();
        EXPECT_EQ(D.lecampo("V"), "3");
        EXPECT_EQ(D.lecampo("Q"), "30");
        D.Fecha();
    }
}

TEST_F(DeclaracoesHostisTest, ATitledNumberFieldHoldsItsValueAndLeavesItsNeighbours) {
    TDararix D(nullptr);
    Declara(D, Path("x.dat"), {"VALOR:DOUBLE;Preço [R$]", "Q:LONGINT;", "E:EXTENDED;Total [kWh]", "Z:BYTE;"});
    ASSERT_EQ(D.TamReg, 8 + 4 + 10 + 1);
    D.gravacampo("Q", "77");
    D.gravacampo("Z", "5");
    D.gravacampo("VALOR", "1,5");
    D.gravacampo("E", "-2.25");
    EXPECT_EQ(D.lecampo("VALOR"), "1.5");
    EXPECT_EQ(D.lecampo("Q"), "77");
    EXPECT_EQ(D.lecampo("E"), "-2.25");
    EXPECT_EQ(D.lecampo("Z"), "5");
    // And the value goes through the file and back.
    D.Posicao = 0;
    D.Grava();
    ASSERT_EQ(D.Erro(), 0);
    TDararix Outro(nullptr);
    Declara(Outro, Path("x.dat"), {"VALOR:DOUBLE;Preço [R$]", "Q:LONGINT;", "E:EXTENDED;Total [kWh]", "Z:BYTE;"});
    Outro.Posicao = 0;
    Outro.Le();
    EXPECT_EQ(Outro.lecampo("VALOR"), "1.5");
    EXPECT_EQ(Outro.lecampo("Q"), "77");
}

// Random lines built from the pieces of the language and its hostile forms, a few to a
// declaration; every field the parser makes must hold its type's value inside itself: texts
// written through the accessors change no byte outside the field, and a field reads the same
// whatever the bytes around it hold. Under the sanitizer build a read or write past the
// record buffer fails the run.
class LinhasAleatorias {
public:
    explicit LinhasAleatorias(std::uint32_t Semente) : FGerador(Semente) {}

    std::string Linha() {
        std::string L = Um({"", "", "", " ", "{", "'"});
        L += Um({"V", "nome", " A b ", "", "X1", "Longo" + std::string(70, 'n'), "[1]", "C:D"});
        if (Chance(9))
            L += ":";
        L += Um({"DOUBLE", "extended", " LONGINT ", "SINGLE", "REAL", "INTEGER", "SMALLINT", "WORD", "BYTE",
                 "CHAR", "BOOLEAN", "STRING", "STRIG", "STRIG0", "DATADBF", "FOO", "", "DOUBLE[", "DOU;BLE"});
        if (Chance(3))
            L += "(" + Um({"2", "0", "3,2", "1,0", "0,4", "-1", "a", "300", "2,300", " 4 , 1 ", ""}) + Um({")", ""});
        if (Chance(8))
            L += ";";
        if (Chance(6))
            L += Colchetes();
        L += Um({"", "Título", " Preço (R$) ", "%DATA%", "^5^", "#x", "a;b", "]", "[", ")", "("});
        if (Chance(3))
            L += Colchetes();
        return L;
    }

    std::string Texto() {
        return Um({"", " ", "0", "1", "-1", "1,5", "2.25", "-3e5", "1e308", "-1e-320", "99999999999", "abc", "S",
                   "N", "nao", "F", "31/12/1999", "1/1/123", "5/3/07", "3/1998", "//", "NaN", "$7F",
                   std::string(300, 'x'), std::string(1, '\xFF')});
    }

    std::uint32_t Numero() { return FGerador(); }
    bool Chance(int DeDez) { return static_cast<int>(FGerador() % 10) < DeDez; }

private:
    std::string Colchetes() {
        return "[" +
               Um({"0", "1", "2", "3", "5", "7", "8", "9", "10", "-3", " 12 ", "R$", "", "abc", "65534", "65535",
                   "70000", "$10", "0x1", "1e3", "99999999999999999999", std::to_string(FGerador() % 400)}) +
               Um({"]", "", "]]"});
    }
    std::string Um(std::initializer_list<std::string> Opcoes) {
        return *(Opcoes.begin() + FGerador() % Opcoes.size());
    }
    std::mt19937 FGerador;
};

TEST_F(DeclaracoesHostisTest, RandomDeclarationsKeepEveryValueInsideItsField) {
    LinhasAleatorias Gerador(20240601);
    int Campos = 0, Recusadas = 0;
    for (int Iteracao = 0; Iteracao < 4000; ++Iteracao) {
        std::vector<std::string> Linhas(1 + Gerador.Numero() % 4);
        TStringList L;
        for (auto& Linha : Linhas) {
            Linha = Gerador.Linha();
            L.Add(Linha);
        }
        SCOPED_TRACE(testing::PrintToString(Linhas));
        TDararix D(nullptr);
        D.SetNome(Path("fuzz.dat"));
        D.SetVariaveis(L);
        D.FazLista();
        if (D.NumeroDeCampos() == 0) {
            ++Recusadas;
            continue;
        }
        const int Tam = D.TamReg;
        ASSERT_LE(Tam, 65535);
        int Soma = 0;
        for (int N = 1; N <= D.NumeroDeCampos(); ++N) {
            const TCampoDararix& C = D.Campo(N);
            ASSERT_EQ(C.Deslocamento, Soma);
            ASSERT_GE(C.Tamanho, BytesOfTheValue(C.Tipo)) << C.Nome;
            Soma += C.Tamanho;
        }
        ASSERT_EQ(Soma, Tam);

        std::uint8_t* Buffer = D.RegPonteiro();
        if (Tam == 0) { // fields of no bytes and no buffer: nothing to read or write
            ASSERT_EQ(Buffer, nullptr);
            for (int N = 1; N <= std::min(D.NumeroDeCampos(), 40); ++N) {
                D.gravacampon(N, Gerador.Texto());
                EXPECT_EQ(D.lecampon(N), "");
            }
            ++Campos;
            continue;
        }
        ASSERT_NE(Buffer, nullptr);
        // The record buffer is TamReg + 5 bytes; the bytes watched are those near the field,
        // past which nothing of a value (at most 256 bytes) could reach unseen.
        for (int N = 1; N <= std::min(D.NumeroDeCampos(), 40); ++N) {
            const TCampoDararix C = D.Campo(N);
            SCOPED_TRACE(C.Nome);
            const int De = std::max(0, C.Deslocamento - 300);
            const int Ate = std::min(Tam + 5, C.Deslocamento + C.Tamanho + 300);
            const auto Perto = [&] {
                std::string Bytes(reinterpret_cast<const char*>(Buffer + De), static_cast<std::size_t>(Ate - De));
                Bytes.erase(static_cast<std::size_t>(C.Deslocamento - De), C.Tamanho);
                return Bytes;
            };
            const auto Embaralha = [&](bool TambemOCampo) {
                for (int I = De; I < Ate; ++I)
                    if (TambemOCampo || I < C.Deslocamento || I >= C.Deslocamento + C.Tamanho)
                        Buffer[I] = static_cast<std::uint8_t>(Gerador.Numero());
            };
            // By name only where the name leads to this field (names may repeat or be cut).
            const bool PeloNome = D.IndicedoCampo(C.Nome) == N;
            for (int Vez = 0; Vez < 3; ++Vez) {
                const std::string Texto = Gerador.Texto();
                Embaralha(true);
                const std::string Antes = Perto();
                if (Vez == 2 && PeloNome)
                    D.gravacampo(C.Nome, Texto);
                else
                    D.gravacampon(N, Texto);
                ASSERT_EQ(Perto(), Antes) << "writing " << testing::PrintToString(Texto);
                const AnsiString Lido = D.lecampon(N);
                Embaralha(false);
                EXPECT_EQ(D.lecampon(N), Lido) << "the value read depends on bytes outside the field";
                (void)D.lecampo(C.Nome);
            }
        }
        ++Campos;
    }
    // The lines must reach both outcomes often, or the run proves little.
    EXPECT_GT(Campos, 1000);
    EXPECT_GT(Recusadas, 100);
}

} // namespace
