// TGEX's clipboard and string sheets: the selection copied, cut and pasted as TAB-separated
// rows, and ranges turned into such texts and back.
#include "data/grid/GEX.h"

#include "data/grid/SheetText.h"
#include "platform/gui/Clipboard.h"

#include <cstring>

#include <algorithm>

namespace {

// The paste reads no more of the clipboard than this, and handles no more cells.
constexpr std::size_t MaxPasteText = 32000;
constexpr int MaxPasteCells = 10001;

} // namespace

// Cells are joined by TAB and rows by CR LF with none after the last: a 2 by 2 range gives
// "a\tb\r\nc\td"; Lin2 below Lin1 gives an empty text.
AnsiString TGEX::plan2string(int Col1, int Lin1, int Col2, int Lin2) const {
    AnsiString Text;
    for (int Lin = Lin1; Lin <= Lin2; ++Lin) {
        if (Lin > Lin1)
            Text += "\r\n";
        for (int Col = Col1; Col <= Col2; ++Col) {
            if (Col > Col1)
                Text += '\t';
            Text += Cells(Col, Lin);
        }
    }
    return Text;
}

// The clipboard is set first, so an OnCopiarPlanilha handler already finds the text there.
void TGEX::copiaplanilha(int Col1, int Lin1, int Col2, int Lin2) {
    Clipboard()->SetAsText(plan2string(Col1, Lin1, Col2, Lin2));
    if (OnCopiarPlanilha)
        OnCopiarPlanilha(this);
}

void TGEX::copia() {
    const TGridRect S = Selection();
    copiaplanilha(S.Left, S.Top, S.Right, S.Bottom);
}

// Copies the selection, then clears each of its cells without the Protected check the paste makes.
void TGEX::corta() {
    copia();
    const TGridRect S = Selection();
    for (int Lin = S.Top; Lin <= S.Bottom; ++Lin)
        for (int Col = S.Left; Col <= S.Right; ++Col)
            SetCells(Col, Lin, AnsiString());
}

// A TAB moves one column right and a CR to Col1 of the next row; pieces past Col2 or Lin2 are read
// but dropped. "a\tb\r\nc" pasted at (2, 5) puts a in (2, 5), b in (3, 5) and c in (2, 6).
void TGEX::colarplanilha(int Col1, int Lin1, int Col2, int Lin2) {
    const AnsiString Text = Clipboard()->AsText().substr(0, MaxPasteText);
    const int Level = nivellinha(Lin1);
    int Col = Col1, Lin = Lin1;
    // Protected cells keep their text; nothing lands outside the range.
    auto Store = [&](const AnsiString& Piece) {
        if (Col <= Col2 && Lin <= Lin2 && !Protected(Col, Lin))
            SetCells(Col, Lin, Piece);
    };
    std::size_t Pos = 0;
    for (int Handled = 0; Pos < Text.size() && Handled < MaxPasteCells; ++Handled) {
        // The paste stops at the first row whose outline level differs from the starting row's.
        if (nivellinha(Lin) != Level)
            break;
        const std::size_t Tab = Text.find('\t', Pos), Cr = Text.find('\r', Pos);
        const std::size_t End = std::min(Tab, Cr);
        const AnsiString Piece = Text.substr(Pos, End == AnsiString::npos ? AnsiString::npos : End - Pos);
        // The last piece, with no TAB or CR after it, is stored and ends the paste.
        if (End == AnsiString::npos) {
            Store(Piece);
            break;
        }
        if (End == Tab) {
            if (Col <= Col2) {
                Store(Piece);
                ++Col;
            }
            Pos = Tab + 1;
        } else {
            if (Lin <= Lin2) {
                Store(Piece);
                Col = Col1;
                ++Lin;
            }
            Pos = Cr + 2; // the LF after the CR
        }
    }
    if (OnColarPlanilha)
        OnColarPlanilha(this);
}

// Pastes from the current cell up to the grid's last column and row.
void TGEX::cola() { colarplanilha(Col(), Row(), ColCount() - 1, RowCount() - 1); }

bool TGEX::plan2pointer(int Col1, int Lin1, int Col2, int Lin2, char* Buffer, std::size_t Capacity) const {
    const AnsiString Text = plan2string(Col1, Lin1, Col2, Lin2);
    // The caller's buffer must take the text and its terminating zero, or nothing is copied.
    if (!Buffer || Capacity < Text.size() + 1)
        return false;
    std::memcpy(Buffer, Text.data(), Text.size());
    Buffer[Text.size()] = '\0';
    return true;
}

void TGEX::StringSheet(std::string_view Texto, int Col1, int Lin1, int Col2, int Lin2, bool ByLevel) {
    const int Level = nivellinha(Lin1);
    int Lin = Lin1;
    SheetText::ForEachLine(Texto, [&](std::string_view Line) {
        if (Lin > Lin2 || (ByLevel && nivellinha(Lin) != Level))
            return false;
        SheetText::ForEachPiece(Line, [&](int I, std::string_view Piece) {
            if (Col1 + I <= Col2)
                SetCells(Col1 + I, Lin, AnsiString(Piece));
        });
        ++Lin;
        return true;
    });
}

void TGEX::string2plan(std::string_view Texto, int Col1, int Lin1, int Col2, int Lin2) {
    StringSheet(Texto, Col1, Lin1, Col2, Lin2, false);
}

void TGEX::pointer2plan(const char* Texto, int Col1, int Lin1, int Col2, int Lin2) {
    if (Texto)
        string2plan(std::string_view(Texto), Col1, Lin1, Col2, Lin2);
}

void TGEX::colarplanilha2(std::string_view Texto, int Col1, int Lin1, int Col2, int Lin2, int, int) {
    StringSheet(Texto, Col1, Lin1, Col2, Lin2, true);
}

// An empty text has no lines; any other has one more than its line ends.
int TGEX::stringlinhas(std::string_view Texto) const {
    return Texto.empty() ? 0 : 1 + SheetText::LineEnds(Texto);
}

int TGEX::stringcolunas(std::string_view Texto) const { return SheetText::FirstLineCells(Texto); }

// Counts over the same first 32000 characters the paste reads.
int TGEX::numerodecolunasdoclipboard() const {
    try {
        return SheetText::FirstLineCells(std::string_view(Clipboard()->AsText()).substr(0, MaxPasteText));
    } catch (const std::exception&) {
        return 0; // a clipboard that cannot be read holds no columns
    }
}
