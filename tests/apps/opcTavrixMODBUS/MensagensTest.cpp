// Messages from the suite's other programs, sent to the form's window: WM_COPYDATA with values
// and names as byte fixtures (good, short, long, odd sizes), and WM_USER + 105 with global
// atoms (771 adds an item, 773 looks one up).
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "platform/rtl/Atoms.h"
#include "platform/rtl/FloatFormat.h"

#include <cstring>
#include <vector>

namespace {

using namespace OpcTesting;

// Fixture for the form's two message paths. Global atoms are cleared both before the form is made
// and after it is gone, so checks such as GlobalFindAtom returning 0 see only atoms made by the
// current test.
class MensagensTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        ResetGlobalAtoms();
        Cria();
    }
    void TearDown() override {
        FormFixture::TearDown();
        ResetGlobalAtoms();
    }
    // The bytes of doubles, as a sender lays them out.
    static std::vector<char> Dobros(std::initializer_list<double> D) {
        // Eight bytes per double in the machine's own layout. For example, {1.0, 2.5, -7.0} gives
        // 24 bytes.
        std::vector<char> B(D.size() * 8);
        std::size_t I = 0;
        for (const double V : D)
            std::memcpy(B.data() + 8 * I++, &V, 8);
        return B;
    }
    // Tamanho is sent as cbData without being checked against the vector, so callers may announce
    // fewer bytes than they hold but never more. dwData is always 7, and an empty vector is sent
    // as a null lpData.
    std::intptr_t Envia(const std::vector<char>& Bytes, std::uint32_t Tamanho) {
        COPYDATASTRUCT Copia;
        Copia.dwData = 7;
        Copia.cbData = Tamanho;
        Copia.lpData = Bytes.empty() ? nullptr : Bytes.data();
        return SendMessage(Form->Handle(), WM_COPYDATA, 0, reinterpret_cast<std::intptr_t>(&Copia));
    }
    // SendMessage returns only after the form has handled the request, so the request atom can be
    // deleted as soon as the call returns.
    std::intptr_t Atomo(std::uintptr_t Pedido, const AnsiString& Texto) {
        const ATOM A = GlobalAddAtom(Texto);
        const std::intptr_t R = SendMessage(Form->Handle(), WM_ITEMATOM, Pedido, A);
        GlobalDeleteAtom(A);
        return R;
    }
    // Marks rows 1 to Ate as VAR items, then calls CalculaN, whose count decides whether a values
    // message is taken.
    void Drivers(int Ate) {
        for (int R = 1; R <= Ate; ++R)
            Grade().SetCells(colDriver, R, "VAR");
        Form->CalculaN();
    }
};

// The first double, 1.0, is the kind. The doubles after it go to rows 1, 2 and so on. In this
// message, 2.5 goes to row 1 and -7.0 to row 2, and row 3 keeps its 0.
TEST_F(MensagensTest, ValuesGoToTheFirstRowsWhenEveryRowIsAnItem) {
    const std::vector<char> Tres = Dobros({1.0, 2.5, -7.0});
    Drivers(2);
    EXPECT_EQ(Envia(Tres, 24), 0) << "with N = 2 nothing happens";
    EXPECT_EQ(Cel(colValor, 1), "0");
    Drivers(3);
    EXPECT_EQ(Envia(Tres, 24), 1);
    EXPECT_EQ(Cel(colValor, 1), FloatToStr(2.5));
    EXPECT_EQ(Cel(colValor, 2), "-7");
    EXPECT_EQ(Cel(colValor, 3), "0");
    // Sizes that are not whole doubles: the last part is not read.
    const std::vector<char> Dois = Dobros({1.0, 4.0, 9.0});
    // 23 bytes hold 2 whole doubles and 7 extra bytes. The kind 1.0 and the value 4.0 are read, so
    // only row 1 changes.
    EXPECT_EQ(Envia(Dois, 23), 1);
    EXPECT_EQ(Cel(colValor, 1), "4");
    EXPECT_EQ(Cel(colValor, 2), "-7") << "only 2 whole doubles";
}

TEST_F(MensagensTest, MalformedCopiesAreIgnored) {
    Drivers(5);
    const std::vector<char> Um = Dobros({1.0, 3.0});
    struct Case {
        std::vector<char> Bytes;
        std::uint32_t Tamanho;
        const char* Por;
    };
    // Each case is short, empty, or has a kind other than 1.0. The first double of Um is 1.0, so a
    // truncated Um still carries the values kind.
    const Case Cases[] = {
        {{}, 0, "no data"},
        {Um, 0, "a size of 0"},
        {std::vector<char>(Um.begin(), Um.begin() + 7), 7, "less than the first double"},
        {std::vector<char>(Um.begin(), Um.begin() + 8), 8, "the kind alone"},
        {std::vector<char>(Um.begin(), Um.begin() + 15), 15, "15 bytes: one double and a part"},
        {Dobros({2.0, 5.0}), 16, "an unknown kind"},
        {Dobros({0.0, 5.0}), 16, "kind 0"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Envia(C.Bytes, C.Tamanho), 0) << C.Por;
        EXPECT_EQ(Cel(colValor, 1), "0") << C.Por;
    }
    // lParam 0 means there is no COPYDATASTRUCT at all.
    EXPECT_EQ(SendMessage(Form->Handle(), WM_COPYDATA, 0, 0), 0) << "no record at all";
}

// The kind 3.0 is followed by names in 32-byte fields, one per row from row 1. Writing a name also
// sets that row's type to Double and its value to 0.
TEST_F(MensagensTest, NamesFillRowsThirtyTwoBytesEach) {
    std::vector<char> Bytes = Dobros({3.0});
    auto Nome = [&](const std::string& N) {
        std::string Campo = N;
        Campo.resize(32, '\0');
        Bytes.insert(Bytes.end(), Campo.begin(), Campo.end());
    };
    Nome("  Bomba1 ");
    Nome(std::string("Ab\0cd", 5));
    // With no zero byte in the field, all 32 characters are kept.
    Nome(std::string(32, 'X'));
    Grade().SetCells(colTipo, 1, "8 - String");
    Grade().SetCells(colValor, 1, "texto");
    // 8 + 31 bytes fall one byte short of a field, so nothing is written and row 1 keeps its
    // default name.
    EXPECT_EQ(Envia(Bytes, 39), 0) << "39 bytes hold no whole name";
    EXPECT_EQ(Cel(colNome, 1), "Valor1");
    EXPECT_EQ(Envia(Bytes, 40), 1);
    EXPECT_EQ(Cel(colNome, 1), "Bomba1") << "trimmed";
    EXPECT_EQ(Cel(colTipo, 1), "5 - Double");
    EXPECT_EQ(Cel(colValor, 1), "0");
    EXPECT_EQ(Cel(colNome, 2), "Valor2") << "exactly one name";
    EXPECT_EQ(Envia(Bytes, static_cast<std::uint32_t>(Bytes.size())), 1);
    EXPECT_EQ(Cel(colNome, 2), "Ab") << "cut at the first zero byte";
    EXPECT_EQ(Cel(colNome, 3), std::string(32, 'X'));
}

// A row count of 3 leaves rows 1 and 2 for names. N1 and N2 are written there, and N3 to N5 are
// dropped without growing the table.
TEST_F(MensagensTest, MoreNamesThanRowsStopAtTheLastRow) {
    Grade().SetRowCount(3);
    std::vector<char> Bytes = Dobros({3.0});
    for (int I = 0; I < 5; ++I) {
        std::string Campo = "N" + std::to_string(I + 1);
        Campo.resize(32, '\0');
        Bytes.insert(Bytes.end(), Campo.begin(), Campo.end());
    }
    EXPECT_EQ(Envia(Bytes, static_cast<std::uint32_t>(Bytes.size())), 1);
    EXPECT_EQ(Cel(colNome, 2), "N2");
    EXPECT_EQ(Grade().RowCount(), 3);
    EXPECT_EQ(Grade().Cells(colNome, 3), "Valor3") << "nothing written past the table";
}

// The table starts at 5001 rows, so a new item goes to row 5001. Its name is upper-cased and its
// text after = becomes the value. A name already present in any case, including a default "ValorN"
// row, answers with its own row number.
TEST_F(MensagensTest, AnItemNameIsAddedOnce) {
    const std::intptr_t Linha = Atomo(ItemAtomAcrescenta, "bomba=12.5");
    EXPECT_EQ(Linha, 5001);
    ASSERT_EQ(Grade().RowCount(), 5002);
    EXPECT_EQ(Cel(colNome, 5001), "BOMBA");
    EXPECT_EQ(Cel(colValor, 5001), "12.5");
    EXPECT_EQ(Cel(colTipo, 5001), "5 - Double");
    EXPECT_EQ(Atomo(ItemAtomAcrescenta, "Bomba=3"), 5001) << "the row that holds it";
    EXPECT_EQ(Grade().RowCount(), 5002);
    EXPECT_EQ(Cel(colValor, 5001), "12.5") << "an existing row keeps its value";
    EXPECT_EQ(Atomo(ItemAtomAcrescenta, "valor7=1"), 7) << "a default row's name is a name too";
    EXPECT_EQ(Atomo(ItemAtomAcrescenta, "x=a=b"), 5002);
    EXPECT_EQ(Cel(colValor, 5002), "a=b") << "split at the first =";
}

TEST_F(MensagensTest, MalformedItemAtomsChangeNothing) {
    struct Case {
        std::uintptr_t Pedido;
        std::intptr_t Atomo;
        const char* Por;
    };
    // These atoms are not deleted here; TearDown's ResetGlobalAtoms clears them.
    const ATOM SemIgual = GlobalAddAtom("SEMIGUAL");
    const ATOM SemNome = GlobalAddAtom("=5");
    const Case Cases[] = {
        {ItemAtomAcrescenta, SemIgual, "no ="},
        {ItemAtomAcrescenta, SemNome, "no name before ="},
        {ItemAtomAcrescenta, 0, "no atom"},
        {ItemAtomAcrescenta, 0xC123, "an atom nobody made"},
        {ItemAtomAcrescenta, 0x10000 + SemIgual, "not an atom number"},
        {ItemAtomAcrescenta, -1, "a negative number"},
        {772, SemIgual, "another request"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(SendMessage(Form->Handle(), WM_ITEMATOM, C.Pedido, C.Atomo), 0) << C.Por;
        EXPECT_EQ(Grade().RowCount(), 5001) << C.Por;
    }
}

// Rows are added up to a count of 6001. Past that, an add request answers 0 and the row count
// stays the same.
TEST_F(MensagensTest, TheTableStopsGrowingAt6000Items) {
    Grade().SetRowCount(6000);
    EXPECT_EQ(Atomo(ItemAtomAcrescenta, "ultimo=1"), 6000);
    EXPECT_EQ(Grade().RowCount(), 6001);
    EXPECT_EQ(Atomo(ItemAtomAcrescenta, "demais=1"), 0);
    EXPECT_EQ(Grade().RowCount(), 6001);
}

// The names are stored as "Tanque" and "DEPOIS" but looked up in lower case. The answer is a new
// atom whose text is the name as sent.
TEST_F(MensagensTest, ALookUpAnswersANewAtomOfTheNameAsSent) {
    Grade().SetCells(colNome, 4, "Tanque");
    Grade().SetRowCount(5002);
    Grade().SetCells(colNome, 5001, "DEPOIS");
    for (const char* Nome : {"tanque", "depois"}) {
        const std::intptr_t R = Atomo(ItemAtomProcura, Nome);
        ASSERT_NE(R, 0) << Nome;
        char Buffer[64];
        ASSERT_GT(GlobalGetAtomName(static_cast<ATOM>(R), Buffer, sizeof Buffer), 0u);
        EXPECT_STREQ(Buffer, Nome);
        // GlobalDeleteAtom returns 0 once the sender's delete has removed the answer atom.
        EXPECT_EQ(GlobalDeleteAtom(static_cast<ATOM>(R)), 0) << "the answer belongs to the sender";
        EXPECT_EQ(GlobalFindAtom(Nome), 0) << "and the request atom was its own too";
    }
    EXPECT_EQ(Atomo(ItemAtomProcura, "nenhum"), 0);
    EXPECT_EQ(SendMessage(Form->Handle(), WM_ITEMATOM, ItemAtomProcura, 0), 0);
}

// Perform calls the handler directly, without SendMessage, and gets the same row number.
TEST_F(MensagensTest, PerformReachesTheSameHandlers) {
    const ATOM A = GlobalAddAtom("perform=1");
    EXPECT_EQ(Form->Perform(WM_ITEMATOM, ItemAtomAcrescenta, A), 5001);
    GlobalDeleteAtom(A);
}

} // namespace
