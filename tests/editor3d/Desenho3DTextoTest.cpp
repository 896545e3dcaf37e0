// The texts an element's name carries into the drawing: its "|" fields (sub-object file,
// tag, state count, current state; ruler limits), the file of each sub-object state, and the
// contrast colour that keeps text readable on the element's colour.
#include "editor3d/Desenho3DTexto.h"

#include <gtest/gtest.h>

namespace {

// Fields are counted from 1 and split at every bar, so "a||c" has three fields with an empty
// second one. A number below 1, or one past the last field, gives an empty text, and so does field
// 2 of a text with no bar.
TEST(Desenho3DTexto, FieldsSplitAtBars) {
    struct Row {
        int N;
        const char* Text;
        const char* Field;
        const char* Why;
    } Rows[] = {
        {1, "bomba0|x|TAG1|y|3|2", "bomba0", "the first field"},
        {3, "bomba0|x|TAG1|y|3|2", "TAG1", "a middle field"},
        {6, "bomba0|x|TAG1|y|3|2", "2", "the last field runs to the end"},
        {7, "bomba0|x|TAG1|y|3|2", "", "past the last field"},
        {2, "a||c", "", "an empty field"},
        {3, "a||c", "c", "after an empty field"},
        {1, "", "", "an empty text"},
        {2, "sem barras", "", "one field only"},
        {0, "a|b", "", "field 0 does not exist"},
        {-3, "a|b", "", "nor do negative ones"},
        {5, "@escala|v|100|0|10|5|", "10", "a ruler's divisions"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(CampoDoTexto(R.N, R.Text), R.Field);
    }
    // CampoOuPadrao returns the default both when the field is missing and when it is present but
    // empty. Only a non-empty field, like "t" as field 3, comes back as it is.
    EXPECT_EQ(CampoOuPadrao(5, "obj|x|t", "0"), "0") << "missing: the default";
    EXPECT_EQ(CampoOuPadrao(2, "obj||t", "1"), "1") << "empty: the default";
    EXPECT_EQ(CampoOuPadrao(3, "obj|x|t", "1"), "t");
}

// The rows show a state's file as the name with its trailing digits replaced by the state number,
// plus ".lobj3d": "valvula12" in state 3 drops both digits and gives "valvula3.lobj3d". A name
// without trailing digits stays whole, and 0 states keeps the name with its own digits.
TEST(Desenho3DTexto, StateFilesReplaceTheTrailingDigits) {
    struct Row {
        const char* Nome;
        int N, Estados;
        const char* Arquivo;
        const char* Why;
    } Rows[] = {
        {"bomba0", 1, 3, "bomba1.lobj3d", "a base ending in 0, state 1"},
        {"bomba0", 1, 0, "bomba0.lobj3d", "no states: the name as it is"},
        {"valvula12", 3, 4, "valvula3.lobj3d", "all trailing digits go"},
        {"motor", 2, 3, "motor.lobj3d", "no trailing digits: the name stays"},
        {"m1otor", 2, 3, "m1otor.lobj3d", "digits inside the name stay"},
        {"tanque1.lobj3d", 2, 2, "tanque2.lobj3d", "an extension is replaced, not doubled"},
        {"123", 7, 1, "7.lobj3d", "a name of digits only"},
        {"", 1, 1, ".lobj3d", "an empty name"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(ArquivoDoEstado(R.Nome, R.N, R.Estados), R.Arquivo);
    }
}

// Each row moves the channel 17 away from 128 and clamps it to 0..255. So 100 gives 83, 129 gives
// 146, and 240 would be 257, so it becomes 255. 128 itself lies on neither side and stays.
TEST(Desenho3DTexto, ContrastMovesAwayFromTheMiddle) {
    struct Row {
        int V, C;
        const char* Why;
    } Rows[] = {
        {0, 0, "dark stays at 0"},     {10, 0, "clamped at 0"},   {17, 0, "exactly 0"},
        {100, 83, "darker"},           {127, 110, "just below"},  {128, 128, "the middle stays"},
        {129, 146, "just above"},      {240, 255, "clamped at 255"}, {255, 255, "white stays"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(CorContraste(R.V), R.C);
    }
    EXPECT_EQ(ValorDaTag("TAG1"), "") << "no runtime: no tag values";
}

// A name is joined to the folder only while the result stays inside it. A name that climbs out
// through "..", is rooted, names a drive, holds a wildcard or is empty gives an empty path. Dots
// inside a file name, as in "a..b.bmp", are kept.
TEST(Desenho3DTexto, SceneNamesStayInsideTheirFolder) {
    struct Row {
        const char* Nome;
        const char* Caminho;
        const char* Why;
    } Rows[] = {
        {"madeira.bmp", "c:\\zent\\PLAN3D\\TEX\\madeira.bmp", "a plain name"},
        {"metais\\aco.bmp", "c:\\zent\\PLAN3D\\TEX\\metais\\aco.bmp", "a subfolder"},
        {"a..b.bmp", "c:\\zent\\PLAN3D\\TEX\\a..b.bmp", "dots inside a name"},
        {"..\\..\\segredo.txt", "", "up and out"},
        {"metais/../../x.bmp", "", "out through a subfolder"},
        {"..", "", "the parent itself"},
        {"\\etc\\passwd", "", "a rooted name"},
        {"/etc/passwd", "", "a rooted name with slashes"},
        {"d:\\outro.bmp", "", "another drive"},
        {"c:x.bmp", "", "a drive-relative name"},
        {"*.bmp", "", "a wildcard"},
        {"", "", "empty"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(CaminhoNaPasta("c:\\zent\\PLAN3D\\TEX\\", R.Nome), R.Caminho);
    }
    // The folder's own separator style is not copied: the missing delimiter is added as "/", even
    // after backslashes.
    EXPECT_EQ(CaminhoNaPasta("c:\\zent\\Plan3D", "bomba1.lobj3d"), "c:\\zent\\Plan3D/bomba1.lobj3d")
        << "a folder without its delimiter gets one";
    // The name is a string_view of length 3, so the NUL inside it reaches CaminhoNaPasta instead
    // of ending the string early.
    EXPECT_EQ(CaminhoNaPasta("p", std::string_view("a\0b", 3)), "") << "a NUL";
}

} // namespace
