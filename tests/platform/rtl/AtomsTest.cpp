// Global atoms: numbers in the string range, names that match without case, references
// counted, names kept as first added, and the answers for unknown atoms and bad names.
#include "platform/rtl/Atoms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AtomsTest : public testing::Test {
protected:
    // The global table is reset before and after each test, so the atom numbers and counts of one
    // test do not reach another.
    void SetUp() override { ResetGlobalAtoms(); }
    void TearDown() override { ResetGlobalAtoms(); }
    // The buffer is pre-filled with '#' and cut at the returned length; a Size of 0 or less still
    // allocates one byte, so data() stays valid while that Size is passed on unchanged.
    static std::string Name(ATOM A, int Size = 256) {
        std::string Buffer(static_cast<std::size_t>(Size > 0 ? Size : 1), '#');
        const unsigned N = GlobalGetAtomName(A, Buffer.data(), Size);
        return Buffer.substr(0, N);
    }
};

TEST_F(AtomsTest, OneNameOneAtomWhateverTheCase) {
    const ATOM A = GlobalAddAtom("Tanque1=3.5");
    EXPECT_GE(A, MinStringAtom);
    EXPECT_EQ(GlobalAddAtom("TANQUE1=3.5"), A);
    EXPECT_EQ(GlobalFindAtom("tanque1=3.5"), A);
    EXPECT_EQ(Name(A), "Tanque1=3.5") << "the name as first added";
    // The _a literals give Windows-1252 bytes, so case folding must cover accented letters in that
    // code page too.
    const ATOM Acentos = GlobalAddAtom("Ação"_a);
    EXPECT_EQ(GlobalFindAtom("AÇÃO"_a), Acentos) << "accented letters too";
    const ATOM B = GlobalAddAtom("Outro");
    EXPECT_NE(B, A);
}

// Two adds give two references; a delete returns 0 on success and the atom itself on failure.
TEST_F(AtomsTest, TheNameGoesWithItsLastReference) {
    const ATOM A = GlobalAddAtom("X");
    ASSERT_EQ(GlobalAddAtom("x"), A);
    EXPECT_EQ(GlobalDeleteAtom(A), 0);
    EXPECT_EQ(Name(A), "X") << "one reference is left";
    EXPECT_EQ(GlobalDeleteAtom(A), 0);
    EXPECT_EQ(GlobalFindAtom("X"), 0);
    EXPECT_EQ(Name(A), "");
    EXPECT_EQ(GlobalDeleteAtom(A), A) << "a deleted atom cannot be deleted again";
}

TEST_F(AtomsTest, BadNamesAndUnknownAtoms) {
    // An empty name and one of 256 characters are refused; 255 characters is the longest name
    // accepted.
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'a')), 0);
    const ATOM Long = GlobalAddAtom(std::string(255, 'a'));
    EXPECT_NE(Long, 0);
    EXPECT_EQ(Name(Long).size(), 255u);
    EXPECT_EQ(GlobalFindAtom(""), 0);
    EXPECT_EQ(Name(0), "");
    EXPECT_EQ(Name(0xFFFF), "");
    EXPECT_EQ(GlobalDeleteAtom(0xFFFF), 0xFFFF);
}

// "#" and a decimal number name the number itself below the string range: no table entry,
// no reference to count, deleting does nothing and succeeds.
TEST_F(AtomsTest, IntegerAtomsAreTheirNumbers) {
    struct Case {
        const char* Nome;
        ATOM Atomo; // 0: refused; MinStringAtom: a string atom
    };
    // #49151 is 0xBFFF, the last number below the string range; #0, #49152 and up are refused
    // rather than made string atoms, leading zeros are accepted, and any non-digit makes a string
    // atom.
    const Case Cases[] = {
        {"#1", 1},        {"#123", 123},          {"#00123", 123}, {"#49151", 0xBFFF},
        {"#0", 0},        {"#49152", 0},          {"#65535", 0},   {"#99999999999", 0},
        {"#", MinStringAtom}, {"#12a", MinStringAtom}, {"#-1", MinStringAtom}, {"# 12", MinStringAtom},
    };
    for (const Case& C : Cases) {
        const ATOM A = GlobalAddAtom(C.Nome);
        if (C.Atomo == MinStringAtom) {
            EXPECT_GE(A, MinStringAtom) << C.Nome;
            EXPECT_EQ(Name(A), C.Nome);
        } else {
            EXPECT_EQ(A, C.Atomo) << C.Nome;
            EXPECT_EQ(GlobalFindAtom(C.Nome), C.Atomo) << C.Nome;
        }
    }
    EXPECT_EQ(Name(123), "#123");
    EXPECT_EQ(Name(0xBFFF), "#49151");
    EXPECT_EQ(Name(0), "");
    char Curto[3];
    // A buffer of 3 takes "#1" and its terminating zero, and the call returns 2.
    EXPECT_EQ(GlobalGetAtomName(123, Curto, 3), 2u);
    EXPECT_EQ(std::string(Curto), "#1");
    EXPECT_EQ(GlobalDeleteAtom(123), 0);
    EXPECT_EQ(GlobalDeleteAtom(123), 0) << "never counted, never gone";
    EXPECT_EQ(GlobalFindAtom("#123"), 123);
    EXPECT_EQ(GlobalFindAtom("#12a"), GlobalAddAtom("#12A")) << "a string atom's name still folds case";
}

// A buffer of 4 gets 3 characters and a zero; a size of 0 or a null buffer returns 0.
TEST_F(AtomsTest, ShortBuffersGetAsMuchAsFitsAndAZero) {
    const ATOM A = GlobalAddAtom("ABCDEF");
    char Buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GlobalGetAtomName(A, Buffer, 4), 3u);
    EXPECT_EQ(std::string(Buffer), "ABC");
    EXPECT_EQ(GlobalGetAtomName(A, Buffer, 0), 0u);
    EXPECT_EQ(GlobalGetAtomName(A, nullptr, 10), 0u);
}

TEST_F(AtomsTest, TheTableHoldsSixteenThousandNamesAndThenRefuses) {
    // The string range runs from MinStringAtom to 0xFFFF, so the table holds Room names, and the
    // last one given is 0xFFFF.
    const int Room = 0x10000 - MinStringAtom;
    ATOM First = 0, Last = 0;
    for (int I = 0; I < Room; ++I) {
        Last = GlobalAddAtom("n" + std::to_string(I));
        ASSERT_NE(Last, 0) << I;
        if (I == 0)
            First = Last;
    }
    EXPECT_EQ(GlobalAddAtom("one too many"), 0);
    // When the table is full, adding a name it already holds still succeeds, because it only
    // counts up.
    EXPECT_EQ(GlobalAddAtom("N5"), GlobalFindAtom("n5")) << "a name held still counts up";
    ASSERT_EQ(GlobalDeleteAtom(First), 0);
    const ATOM Again = GlobalAddAtom("one too many");
    EXPECT_EQ(Again, First) << "a freed slot is used again";
    EXPECT_EQ(Last, 0xFFFF);
}

} // namespace
