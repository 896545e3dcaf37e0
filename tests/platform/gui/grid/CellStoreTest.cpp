// The string grid's cell store: texts near the origin and far from it read back alike, and
// moving rows takes the named columns only, leaving the rest of each row where it was.
#include "platform/gui/grid/CellStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(CellStoreTest, TextsNearAndFarReadBackAndEmptyOnesTakeNoEntry) {
    TCellStore Store;
    const std::pair<int, int> Places[] = {{0, 0}, {7, 3}, {1023, 5}, {1024, 5}, {3, (1 << 22) - 1},
                                          {3, 1 << 22}, {INT_MAX, INT_MAX}, {0, INT_MAX}};
    for (const auto& [C, R] : Places)
        EXPECT_TRUE(Store.Set(C, R, "t" + std::to_string(C) + "," + std::to_string(R)));
    for (const auto& [C, R] : Places)
        EXPECT_EQ(Store.Get(C, R), "t" + std::to_string(C) + "," + std::to_string(R));
    EXPECT_EQ(Store.Get(8, 3), "");
    EXPECT_EQ(Store.Get(-1, 0), "");
    EXPECT_EQ(Store.Get(0, -1), "");
    EXPECT_FALSE(Store.Set(7, 3, "t7,3")) << "the same text is no change";
    EXPECT_TRUE(Store.Set(7, 3, ""));
    EXPECT_EQ(Store.Get(7, 3), "");
    EXPECT_FALSE(Store.Set(9, 900, "")) << "an empty text where there was none";
    EXPECT_TRUE(Store.Set(INT_MAX, INT_MAX, ""));
    EXPECT_EQ(Store.Get(INT_MAX, INT_MAX), "");
}

TEST(CellStoreTest, MovingRowsTakesTheNamedColumnsOnly) {
    TCellStore Store;
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 3; ++C)
            Store.Set(C, R, std::to_string(C) + "/" + std::to_string(R));
    Store.Set(5, 1, "beyond"); // past the columns that move
    Store.Set(1, 2, "");       // an empty cell moves as empty
    const std::vector<int> Order{3, 2, 1};
    ASSERT_TRUE(Store.PermuteRows(1, Order, 3));
    EXPECT_EQ(Store.Get(0, 0), "0/0");
    EXPECT_EQ(Store.Get(0, 1), "0/3");
    EXPECT_EQ(Store.Get(2, 1), "2/3");
    EXPECT_EQ(Store.Get(1, 2), "");
    EXPECT_EQ(Store.Get(2, 2), "2/2");
    EXPECT_EQ(Store.Get(0, 3), "0/1");
    EXPECT_EQ(Store.Get(5, 1), "beyond");
    EXPECT_EQ(Store.Get(5, 3), "");
    // Rows that did not exist come in empty and go out empty.
    ASSERT_TRUE(Store.PermuteRows(0, std::vector<int>{10, 0}, 3));
    EXPECT_EQ(Store.Get(0, 0), "");
    EXPECT_EQ(Store.Get(0, 1), "0/0");
    EXPECT_EQ(Store.Get(0, 10), "");
    EXPECT_FALSE(Store.PermuteRows(0, std::vector<int>{1 << 22}, 3)) << "a far row moves cell by cell";
    EXPECT_FALSE(Store.PermuteRows(0, std::vector<int>{0}, 2000)) << "so do far columns";
}

// A sort names every row of the range once: the rows trade places whole, rows that did not
// exist and short rows included, and the rows around the range stay.
TEST(CellStoreTest, ASortsPermutationMovesEveryTextOfTheRange) {
    TCellStore Store;
    for (int R = 0; R < 6; ++R)
        for (int C = 0; C < (R == 3 ? 1 : 3); ++C)
            Store.Set(C, R, std::to_string(C) + "/" + std::to_string(R));
    ASSERT_TRUE(Store.PermuteRows(2, std::vector<int>{5, 3, 7, 2, 6, 4}, 3));
    const char* Expected[][3] = {{"0/0", "1/0", "2/0"}, {"0/1", "1/1", "2/1"}, {"0/5", "1/5", "2/5"},
                                 {"0/3", "", ""},        {"", "", ""},           {"0/2", "1/2", "2/2"},
                                 {"", "", ""},           {"0/4", "1/4", "2/4"},  {"", "", ""}};
    for (int R = 0; R < 9; ++R)
        for (int C = 0; C < 3; ++C)
            EXPECT_EQ(Store.Get(C, R), Expected[R][C]) << "row " << R << " col " << C;
}

// A row stored at once ends as the same cells, row lengths and reported changes as the same
// texts stored one by one, wherever it lies and whatever the row held before.
TEST(CellStoreTest, ARowStoredAtOnceMatchesCellByCell) {
    struct Case {
        int Col, Row;
        std::vector<std::string_view> Before, Texts;
    };
    const Case Cases[] = {
        {0, 0, {}, {"a", "b", "c"}},
        {2, 1, {}, {"x", "", ""}},               // empties past the end leave the row short
        {0, 2, {"a", "b", "c", "d"}, {"a", "", "c"}}, // the same text is no change
        {0, 3, {"a", "b"}, {"", "", "", ""}},
        {1020, 4, {}, {"n", "m", "far", "far2", ""}}, // runs into the far columns
        {0, (1 << 22) - 1, {}, {"last near", "x"}},
        {0, 1 << 22, {"old"}, {"far row", "", "z"}},
        {3, 5, {}, {}},
    };
    for (const Case& C : Cases) {
        TCellStore One, All;
        for (std::size_t I = 0; I < C.Before.size(); ++I) {
            One.Set(static_cast<int>(I), C.Row, AnsiString(C.Before[I]));
            All.Set(static_cast<int>(I), C.Row, AnsiString(C.Before[I]));
        }
        std::vector<int> ChangedOne, ChangedAll;
        for (std::size_t I = 0; I < C.Texts.size(); ++I)
            if (One.Set(C.Col + static_cast<int>(I), C.Row, AnsiString(C.Texts[I])))
                ChangedOne.push_back(C.Col + static_cast<int>(I));
        All.SetRow(C.Col, C.Row, C.Texts, [&](int Col) { ChangedAll.push_back(Col); });
        EXPECT_EQ(ChangedAll, ChangedOne) << "row " << C.Row;
        EXPECT_EQ(All.Row(C.Row).size(), One.Row(C.Row).size()) << "row " << C.Row;
        for (int Col = 0; Col < C.Col + static_cast<int>(C.Texts.size()) + 2; ++Col)
            EXPECT_EQ(All.Get(Col, C.Row), One.Get(Col, C.Row)) << "row " << C.Row << " col " << Col;
    }
}

// Clearing a range of a row ends as the same cells and reported changes as empty texts stored
// one by one, near and far, whichever way the far part is walked (its cells or the range).
TEST(CellStoreTest, ClearingARangeMatchesEmptyTextsCellByCell) {
    struct Held {
        int Col, Row;
    };
    struct Case {
        std::vector<Held> Before;
        int Col1, Col2, Row;
    };
    const std::vector<Held> Around = {{0, 0}, {1, 0}, {5, 0}, {1023, 0}, {1024, 0}, {1030, 0}, {5000, 0},
                                      {3, 1}, {2000, 1}, {0, 1 << 22}, {9, 1 << 22}, {40, 1 << 22}};
    const Case Cases[] = {
        {Around, 1, 5, 0},             // near cells only
        {Around, 0, 100000, 0},        // near and far, fewer far cells than columns
        {Around, 1020, 1030, 0},       // across the edge, the range narrower than the far cells
        {Around, 6, 1022, 0},          // a range that holds nothing
        {Around, 0, 10, 1 << 22},      // a far row
        {Around, 10, 39, 1 << 22},
        {Around, 8, 10, 1 << 22},      // fewer columns than far cells: looked up one by one
        {Around, 0, INT_MAX, 1},
        {Around, -5, 2, 0},            // negative columns hold nothing
        {Around, 3, 2, 0},             // an empty range
        {{}, 0, 1000000, 7},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Col1 << ".." << C.Col2 << " of row " << C.Row);
        TCellStore One, All;
        for (const Held& H : C.Before) {
            One.Set(H.Col, H.Row, "t");
            All.Set(H.Col, H.Row, "t");
        }
        std::vector<int> ChangedOne, ChangedAll;
        for (const Held& H : C.Before)
            if (H.Row == C.Row && H.Col >= C.Col1 && H.Col <= C.Col2 && One.Set(H.Col, H.Row, ""))
                ChangedOne.push_back(H.Col);
        All.ClearRow(C.Col1, C.Col2, C.Row, [&](int Col) { ChangedAll.push_back(Col); });
        std::sort(ChangedAll.begin(), ChangedAll.end());
        std::sort(ChangedOne.begin(), ChangedOne.end());
        EXPECT_EQ(ChangedAll, ChangedOne);
        for (const Held& H : C.Before) {
            EXPECT_EQ(All.Get(H.Col, H.Row), One.Get(H.Col, H.Row)) << H.Col << "," << H.Row;
            EXPECT_EQ(All.Row(H.Row).size(), One.Row(H.Row).size()) << "row " << H.Row;
        }
    }
}

// A row's source lasts while the row holds what it was made from: every change of any text
// of the row drops it, a write of the same text does not, and a row moved whole takes it along.
TEST(CellStoreTest, ARowsSourceLastsUntilTheRowChanges) {
    const auto Text = std::make_shared<const AnsiString>("a\tb\r\nc\r\n");
    const std::string_view Whole(*Text);
    const auto Made = [&](TCellStore& Store) {
        Store.KeepSourceText(Text);
        const std::string_view Pieces[] = {"a", "b"};
        Store.SetRow(0, 0, Pieces, [](int) {});
        Store.Set(0, 1, "c");
        EXPECT_TRUE(Store.SetRowSource(0, Whole.substr(0, 3), 2, 7));
        EXPECT_TRUE(Store.SetRowSource(1, Whole.substr(5, 1), 1));
    };
    {
        TCellStore Store;
        Made(Store);
        const auto S = Store.RowSource(0);
        ASSERT_TRUE(S);
        EXPECT_EQ(S->Bytes, "a\tb");
        EXPECT_EQ(S->Cols, 2);
        EXPECT_EQ(S->Tag, 7);
        EXPECT_FALSE(Store.Set(1, 0, "b"));
        const std::string_view Same[] = {"a", "b", ""};
        Store.SetRow(0, 0, Same, [](int) {});
        Store.ClearRow(2, 5000, 0, [](int) {});
        EXPECT_TRUE(Store.RowSource(0)) << "writes that changed nothing";
        EXPECT_FALSE(Store.RowSource(2));
        EXPECT_FALSE(Store.RowSource(-1));
    }
    const struct {
        const char* What;
        std::function<void(TCellStore&)> Change;
        bool Row0, Row1; // sources left
    } Casos[] = {
        {"a cell of the row", [](TCellStore& S) { S.Set(1, 0, "x"); }, false, true},
        {"a cell past its pieces", [](TCellStore& S) { S.Set(6, 0, "x"); }, false, true},
        {"a far cell of the row", [](TCellStore& S) { S.Set(5000, 0, "x"); }, false, true},
        {"a row stored at once", [](TCellStore& S) { const std::string_view T[] = {"z"}; S.SetRow(1, 0, T, [](int) {}); }, false, true},
        {"a cleared range", [](TCellStore& S) { S.ClearRow(0, 0, 0, [](int) {}); }, false, true},
        {"another row", [](TCellStore& S) { S.Set(0, 1, "d"); }, true, false},
        {"a column moved apart", [](TCellStore& S) { const int O[] = {1, 0}; EXPECT_TRUE(S.PermuteRows(0, O, 1)); }, false, false},
        {"a new text kept", [&](TCellStore& S) { S.KeepSourceText(Text); }, false, false},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.What);
        TCellStore Store;
        Made(Store);
        Caso.Change(Store);
        EXPECT_EQ(Store.RowSource(0).has_value(), Caso.Row0);
        EXPECT_EQ(Store.RowSource(1).has_value(), Caso.Row1);
    }
    {
        SCOPED_TRACE("rows moved whole");
        TCellStore Store;
        Made(Store);
        const int O[] = {1, 0};
        ASSERT_TRUE(Store.PermuteRows(0, O, 4));
        EXPECT_EQ(Store.Get(0, 0), "c");
        ASSERT_TRUE(Store.RowSource(0));
        EXPECT_EQ(Store.RowSource(0)->Bytes, "c");
        ASSERT_TRUE(Store.RowSource(1));
        EXPECT_EQ(Store.RowSource(1)->Bytes, "a\tb");
    }
    {
        SCOPED_TRACE("refused");
        TCellStore Store;
        Made(Store);
        EXPECT_FALSE(Store.SetRowSource(0, Whole.substr(0, 1), 1)) << "the row holds a text past the piece's cell";
        EXPECT_FALSE(Store.RowSource(0));
        const AnsiString Other = "a\tb";
        EXPECT_FALSE(Store.SetRowSource(2, Other, 2)) << "not a piece of the kept text";
        Store.Set(3000, 9, "far");
        EXPECT_FALSE(Store.SetRowSource(1, Whole.substr(5, 1), 1)) << "a far cell is about";
        EXPECT_FALSE(Store.SetRowSource(1, Whole.substr(5, 1), 1, 0, 3)) << "a gap past the text's end";
        TCellStore Wide;
        Made(Wide);
        EXPECT_TRUE(Wide.SetRowSource(1, Whole.substr(5, 1), 1, 0, 2)) << "a gap up to the text's end";
        EXPECT_FALSE(Wide.SetRowSource(1, Whole.substr(5, 1), 1, 1 << 15)) << "a tag past 16 bits";
        EXPECT_FALSE(Wide.SetRowSource(1, Whole.substr(5, 1), 1, -(1 << 15) - 1)) << "a tag past 16 bits";
        EXPECT_FALSE(Wide.SetRowSource(1, Whole.substr(0, 0), 0, 0, 1 << 16)) << "a gap past 16 bits";
        TCellStore Empty;
        EXPECT_FALSE(Empty.SetRowSource(0, Whole, 1)) << "no text kept";
    }
}

// Runs of rows whose sources lie one after another in the text, a fixed gap apart, as a
// save writes them in one piece.
TEST(CellStoreTest, RowsWhoseSourcesFollowEachOtherMakeARun) {
    const auto Text = std::make_shared<const AnsiString>("a\tb\r\nc\td\r\ne\r\nf\tg\r\nh\ti\r\n");
    const std::string_view T(*Text);
    TCellStore Store;
    Store.KeepSourceText(Text);
    const struct { int Row; std::size_t Offset, Length; int Cols, Tag; } Linhas[] = {
        {0, 0, 3, 2, 1}, {1, 5, 3, 2, 1}, {2, 10, 1, 1, 1}, {3, 13, 3, 2, 1}, {4, 18, 3, 2, 0}, {6, 18, 3, 2, 1}};
    for (const auto& L : Linhas) {
        std::vector<std::string_view> Pieces;
        for (std::size_t I = 0, P = L.Offset; I < static_cast<std::size_t>(L.Cols); ++I) {
            const std::size_t Tab = std::min(T.find('\t', P), L.Offset + L.Length);
            Pieces.push_back(T.substr(P, Tab - P));
            P = Tab + 1;
        }
        Store.SetRow(0, L.Row, Pieces, [](int) {});
        ASSERT_TRUE(Store.SetRowSource(L.Row, T.substr(L.Offset, L.Length), L.Cols, L.Tag)) << L.Row;
    }
    std::string_view Bytes;
    EXPECT_EQ(Store.SourceRun(0, 9, 2, 1, 2, Bytes), 2) << "row 2 has one cell";
    EXPECT_EQ(Bytes, "a\tb\r\nc\td\r\n");
    EXPECT_EQ(Store.SourceRun(0, 0, 2, 1, 2, Bytes), 1) << "up to Last";
    EXPECT_EQ(Bytes, "a\tb\r\n");
    EXPECT_EQ(Store.SourceRun(3, 9, 2, 1, 2, Bytes), 1) << "row 4's tag differs";
    EXPECT_EQ(Store.SourceRun(2, 9, 2, 1, 2, Bytes), 0);
    EXPECT_TRUE(Bytes.empty());
    EXPECT_EQ(Store.SourceRun(5, 9, 2, 1, 2, Bytes), 0) << "no source";
    EXPECT_EQ(Store.SourceRun(6, 9, 2, 1, 2, Bytes), 1) << "row 6 is not where row 5 would end";
    EXPECT_EQ(Store.SourceRun(0, 9, 2, 1, 3, Bytes), 1) << "another gap";
    EXPECT_EQ(Store.SourceRun(3, 3, 2, 1, 30, Bytes), 0) << "a gap past the text's end";
    Store.Set(1, 1, "x");
    EXPECT_EQ(Store.SourceRun(0, 9, 2, 1, 2, Bytes), 1) << "row 1 changed";
}

// Every run from a row on, walked in one go: the rows' sources in the order the rows hold
// them, split where one does not follow the one before, up to the first row without such a
// source.
TEST(CellStoreTest, EveryRunFromARowOnIsWalkedInOneGo) {
    const auto Text = std::make_shared<const AnsiString>("a\r\nb\r\nc\r\nd\r\ne\r\nf");
    const std::string_view T(*Text);
    // Row -> the line (by its offset in the text) it was read from; -1 none.
    const struct {
        std::vector<int> Lines;
        int Row, Last;
        std::size_t Gap;
        std::vector<std::string> Runs;
        int Rows;
        const char* Why;
    } Casos[] = {
        {{0, 3, 6, 9}, 0, 9, 2, {"a\r\nb\r\nc\r\nd\r\n"}, 4, "as read: one run"},
        {{6, 0, 3, 12, 9}, 0, 9, 2, {"c\r\n", "a\r\nb\r\n", "e\r\n", "d\r\n"}, 5, "after a sort"},
        {{0, 3, -1, 9}, 0, 9, 2, {"a\r\nb\r\n"}, 2, "a row without a source stops the walk"},
        {{0, 3, 6, 9}, 1, 2, 2, {"b\r\nc\r\n"}, 2, "from Row to Last"},
        {{9, 15}, 0, 9, 2, {"d\r\n"}, 1, "no gap after the text's last line"},
        {{0, 3}, 0, 9, 3, {"a\r\nb", "b\r\nc"}, 2, "another gap: each run with the gap after it"},
        {{-1, 0}, 0, 9, 2, {}, 0, "none at the first row"},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Why);
        TCellStore Store;
        Store.KeepSourceText(Text);
        for (std::size_t R = 0; R < Caso.Lines.size(); ++R) {
            if (Caso.Lines[R] < 0)
                continue;
            const std::string_view Line = T.substr(static_cast<std::size_t>(Caso.Lines[R]), 1);
            Store.SetRow(0, static_cast<int>(R), std::span(&Line, 1), [](int) {});
            ASSERT_TRUE(Store.SetRowSource(static_cast<int>(R), Line, 1, 1));
        }
        std::vector<std::string> Runs;
        const int Rows = Store.ForEachSourceRun(Caso.Row, Caso.Last, 1, 1, Caso.Gap,
                                                [&](std::string_view Run) { Runs.emplace_back(Run); });
        EXPECT_EQ(Runs, Caso.Runs);
        EXPECT_EQ(Rows, Caso.Rows);
    }
    TCellStore Other;
    Other.KeepSourceText(Text);
    const std::string_view Line = T.substr(0, 1);
    Other.SetRow(0, 0, std::span(&Line, 1), [](int) {});
    ASSERT_TRUE(Other.SetRowSource(0, Line, 1, 1));
    int Calls = 0;
    EXPECT_EQ(Other.ForEachSourceRun(0, 5, 2, 1, 2, [&](std::string_view) { ++Calls; }), 0) << "another count of cells";
    EXPECT_EQ(Other.ForEachSourceRun(0, 5, 1, 0, 2, [&](std::string_view) { ++Calls; }), 0) << "another tag";
    EXPECT_EQ(Calls, 0);
}

// Rows moved apart (a sort) take their pieces into a new text laid out in row order, each
// piece followed by its own gap, so that rows whose pieces are one line after another in the
// file now follow each other in the text too. Every expected text is the rows' pieces and gaps
// joined in the new row order; rows without a piece stay without one; the old text is let go.
TEST(CellStoreTest, RowsMovedApartLayTheirPiecesOutInRowOrder) {
    const AnsiString File = "aa\r\nb\r\nccc\nd\re\r\nf";
    // A row read from a piece of File (-1: none) and the gap after it, with its tag; a row
    // with Edited set takes another text after its piece was recorded.
    struct TLine {
        int Offset;
        std::size_t Length, Gap;
        int Tag;
        bool Edited = false;
    };
    const struct {
        const char* Why;
        std::vector<TLine> Rows;
        int First;
        std::vector<int> Order; // rows First.. take these rows
    } Casos[] = {
        {"every line ended by CR LF, reversed", {{0, 2, 2, 1}, {4, 1, 2, 1}, {13, 1, 2, 1}}, 0, {2, 1, 0}},
        {"gaps and tags of their own, the last line without an end",
         {{0, 2, 2, 1}, {4, 1, 2, 1}, {7, 3, 1, 0}, {11, 1, 1, 0}, {13, 1, 2, 1}, {16, 1, 0, 0}},
         0,
         {5, 2, 0, 4, 1, 3}},
        {"rows without a piece, an edited row, rows past the text",
         {{0, 2, 2, 1}, {-1, 0, 0, 0}, {4, 1, 2, 1, true}, {7, 3, 1, 0}, {-1, 0, 0, 0}, {13, 1, 2, 1}},
         0,
         {5, 4, 3, 2, 1, 0, 7, 6}},
        {"a range below rows left in place", {{0, 2, 2, 1}, {4, 1, 2, 1}, {7, 3, 1, 0}, {13, 1, 2, 1}, {16, 1, 0, 0}}, 2, {4, 2, 3}},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Why);
        const auto Text = std::make_shared<const AnsiString>(File);
        TCellStore Store;
        Store.KeepSourceText(Text);
        for (std::size_t R = 0; R < Caso.Rows.size(); ++R) {
            const TLine& L = Caso.Rows[R];
            const int Row = static_cast<int>(R);
            if (L.Offset < 0) {
                Store.Set(0, Row, "sem linha");
                continue;
            }
            const std::string_view Piece = std::string_view(*Text).substr(static_cast<std::size_t>(L.Offset), L.Length);
            Store.SetRow(0, Row, std::span(&Piece, 1), [](int) {});
            ASSERT_TRUE(Store.SetRowSource(Row, Piece, 1, L.Tag, L.Gap));
            if (L.Edited)
                Store.Set(0, Row, "outro");
        }
        // What each row holds and whether it keeps a piece, in the new order.
        std::vector<int> Was(std::max(Caso.Rows.size(), Caso.First + Caso.Order.size()));
        std::iota(Was.begin(), Was.end(), 0);
        for (std::size_t I = 0; I < Caso.Order.size(); ++I)
            Was[static_cast<std::size_t>(Caso.First) + I] = Caso.Order[I];
        ASSERT_TRUE(Store.PermuteRows(Caso.First, Caso.Order, 1));
        std::string Expected;
        std::vector<std::size_t> At(Was.size(), std::string::npos);
        for (std::size_t R = 0; R < Was.size(); ++R) {
            const auto Old = static_cast<std::size_t>(Was[R]);
            if (Old >= Caso.Rows.size() || Caso.Rows[Old].Offset < 0 || Caso.Rows[Old].Edited)
                continue;
            const TLine& L = Caso.Rows[Old];
            At[R] = Expected.size();
            Expected += File.substr(static_cast<std::size_t>(L.Offset), L.Length + L.Gap);
        }
        EXPECT_EQ(Store.SourceBytes(), Expected);
        EXPECT_EQ(Text.use_count(), 1) << "the text read is let go";
        for (std::size_t R = 0; R < Was.size(); ++R) {
            SCOPED_TRACE("row " + std::to_string(R));
            const auto Source = Store.RowSource(static_cast<int>(R));
            ASSERT_EQ(Source.has_value(), At[R] != std::string::npos);
            if (!Source)
                continue;
            const TLine& L = Caso.Rows[static_cast<std::size_t>(Was[R])];
            EXPECT_EQ(Source->Bytes, File.substr(static_cast<std::size_t>(L.Offset), L.Length));
            EXPECT_EQ(Source->Bytes.data(), Store.SourceBytes().data() + At[R]);
            EXPECT_EQ(Source->Tag, L.Tag);
            EXPECT_EQ(Store.Get(0, static_cast<int>(R)), Source->Bytes);
        }
    }
    {
        SCOPED_TRACE("a sorted sheet of lines ended by CR LF is one run");
        const auto Text = std::make_shared<const AnsiString>("aa\r\nb\r\nccc\r\nd\r\n");
        TCellStore Store;
        Store.KeepSourceText(Text);
        const std::size_t Offsets[] = {0, 4, 7, 12}, Lengths[] = {2, 1, 3, 1};
        for (int R = 0; R < 4; ++R) {
            const std::string_view Piece = std::string_view(*Text).substr(Offsets[R], Lengths[R]);
            Store.SetRow(0, R, std::span(&Piece, 1), [](int) {});
            ASSERT_TRUE(Store.SetRowSource(R, Piece, 1, 1, 2));
        }
        ASSERT_TRUE(Store.PermuteRows(0, std::vector<int>{3, 1, 0, 2}, 1));
        std::vector<std::string> Runs;
        EXPECT_EQ(Store.ForEachSourceRun(0, 3, 1, 1, 2, [&](std::string_view Run) { Runs.emplace_back(Run); }), 4);
        EXPECT_EQ(Runs, std::vector<std::string>{"d\r\nb\r\naa\r\nccc\r\n"});
    }
    {
        SCOPED_TRACE("rows shifted by one keep the text they were read from");
        AnsiString Lines;
        for (int R = 0; R < 200; ++R)
            Lines += "l" + std::to_string(R) + "\r\n";
        const auto Text = std::make_shared<const AnsiString>(Lines);
        TCellStore Store;
        Store.KeepSourceText(Text);
        std::size_t Offset = 0;
        for (int R = 0; R < 200; ++R) {
            const std::size_t Length = Lines.find('\r', Offset) - Offset;
            const std::string_view Piece = std::string_view(*Text).substr(Offset, Length);
            Store.SetRow(0, R, std::span(&Piece, 1), [](int) {});
            ASSERT_TRUE(Store.SetRowSource(R, Piece, 1, 1, 2));
            Offset += Length + 2;
        }
        std::vector<int> Order{199};
        for (int R = 0; R < 199; ++R)
            Order.push_back(R);
        ASSERT_TRUE(Store.PermuteRows(0, Order, 1));
        EXPECT_EQ(Store.SourceBytes().data(), Text->data());
        EXPECT_EQ(Store.RowSource(0)->Bytes, "l199");
        EXPECT_EQ(Store.RowSource(1)->Bytes, "l0");
        EXPECT_EQ(Store.RowSource(199)->Bytes, "l198");
    }
}

} // namespace
