// The sheet text that files, the clipboard and string sheets share: cells joined by TAB, rows
// by line ends. Reading accepts CR LF, a lone LF and a lone CR alike, so a text that passed
// through another program's hands reads as it was written.
#pragma once

#include <string_view>

namespace SheetText {

// Calls Fn(Line) for every line of Text; a text after the last line end is a last line, and
// an empty text has none.
template <class F>
void ForEachLine(std::string_view Text, F Fn) {
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        // A plain scan: find_first_of asks the two-byte set about every byte of the text.
        std::size_t End = Pos;
        while (End < Text.size() && Text[End] != '\r' && Text[End] != '\n')
            ++End;
        if (End == Text.size()) {
            if (!Fn(Text.substr(Pos)))
                return;
            break;
        }
        if (!Fn(Text.substr(Pos, End - Pos)))
            return;
        Pos = End + (Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n' ? 2 : 1);
    }
}

// Calls Fn(Index, Piece) for every TAB-separated piece of Line, empty ones included (an empty
// line is one empty piece).
template <class F>
void ForEachPiece(std::string_view Line, F Fn) {
    int Index = 0;
    std::size_t Pos = 0;
    for (;;) {
        const std::size_t Tab = Line.find('\t', Pos);
        Fn(Index++, Line.substr(Pos, Tab == std::string_view::npos ? std::string_view::npos : Tab - Pos));
        if (Tab == std::string_view::npos)
            return;
        Pos = Tab + 1;
    }
}

// The count of line ends (each CR LF, lone CR or lone LF once).
inline int LineEnds(std::string_view Text) {
    int Count = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\n' || (Text[I] == '\r' && (I + 1 >= Text.size() || Text[I + 1] != '\n')))
            ++Count;
    }
    return Count;
}

// 1 + the TABs before the first line end; 0 for an empty text.
inline int FirstLineCells(std::string_view Text) {
    if (Text.empty())
        return 0;
    const std::string_view First = Text.substr(0, Text.find_first_of("\r\n"));
    int Count = 1;
    for (const char C : First)
        Count += C == '\t';
    return Count;
}

} // namespace SheetText
