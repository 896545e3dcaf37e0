// The settings' texts: the mask list, the archive name, a chosen folder, the window's times.
#include "maintenance/kopiva/BackupConfig.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupConfig, MaskListRoundTrip) {
    TStringList Lines;
    // An empty list becomes the default mask "*.tvx", and each mask is followed by §.
    EXPECT_EQ(FiltroParaIni(Lines), "*.tvx\xA7");
    FiltroDoIni(FiltroParaIni(Lines), Lines);
    ASSERT_EQ(Lines.Count(), 1);
    EXPECT_EQ(Lines[0], "*.tvx");

    // An empty INI value reads back as that same default single mask.
    FiltroDoIni("", Lines);
    ASSERT_EQ(Lines.Count(), 1);
    EXPECT_EQ(Lines[0], "*.tvx");

    // The trailing § does not make an empty third line.
    FiltroDoIni("*.tvx\xA7sub\\*.dat\xA7", Lines);
    ASSERT_EQ(Lines.Count(), 2);
    EXPECT_EQ(Lines[1], "sub\\*.dat");
    EXPECT_EQ(FiltroParaIni(Lines), "*.tvx\xA7sub\\*.dat\xA7");

    FiltroDoIni("a.txt", Lines); // no "§" at all: one line
    ASSERT_EQ(Lines.Count(), 1);
    EXPECT_EQ(Lines[0], "a.txt");
}

TEST(BackupConfig, ArchiveNameIsTheDay) {
    // 5 March 2024 gives "05 03 24"; the time of day does not appear in the name.
    const TDateTime Dia = EncodeDate(2024, 3, 5) + EncodeTime(23, 10, 0, 0);
    EXPECT_EQ(NomeArquivoZip("C:\\Dados\\Bkup\\", Dia), "C:\\Dados\\Bkup\\BkUp 05 03 24.zip");
    // The part after the last "/" ("x") is dropped, and the folder keeps its delimiter.
    EXPECT_EQ(NomeArquivoZip("/srv/bkup/x", Dia), "/srv/bkup/BkUp 05 03 24.zip");
}

TEST(BackupConfig, ChosenFolderGetsItsDelimiter) {
    // A delimiter is added only when it is missing, so roots that already end in one stay as they
    // are.
    EXPECT_EQ(PastaComDelimitador("C:\\Dados"), "C:\\Dados\\");
    EXPECT_EQ(PastaComDelimitador("C:\\"), "C:\\");
    EXPECT_EQ(PastaComDelimitador("/"), "/");
    EXPECT_EQ(PastaComDelimitador("/home/op/dados"), "/home/op/dados/");
}

TEST(BackupConfig, TimesOfDay) {
    const struct {
        const char* Text;
        // The value is seconds since midnight. Hours take one or two digits from 0 to 23; minutes
        // and the optional seconds need exactly two digits from 00 to 59; surrounding spaces are
        // ignored.
        int Seconds; // -1: not a time
    } Cases[] = {
        {"23:00", 23 * 3600}, {"7:05", 7 * 3600 + 300}, {" 23:59 ", 23 * 3600 + 59 * 60},
        {"00:00:00", 0}, {"12:34:56", 12 * 3600 + 34 * 60 + 56}, {"23:59:59", 86399},
        {"", -1}, {"  ", -1}, {"24:00", -1}, {"12:60", -1}, {"12:30:60", -1}, {"12", -1},
        {":30", -1}, {"12:3", -1}, {"123:00", -1}, {"12:30:", -1}, {"12:30:5", -1},
        {"12.30", -1}, {"a1:00", -1}, {"12:30 pm", -1}, {"-1:00", -1},
    };
    for (const auto& Case : Cases) {
        const auto Got = HoraDoDia(Case.Text);
        if (Case.Seconds < 0)
            EXPECT_FALSE(Got.has_value()) << "'" << Case.Text << "'";
        else
            EXPECT_EQ(Got.value_or(-1), Case.Seconds) << "'" << Case.Text << "'";
    }
}

} // namespace
