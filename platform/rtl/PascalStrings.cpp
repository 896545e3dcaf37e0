// Pascal string routines over byte strings.
#include "platform/rtl/PascalStrings.h"

#include <algorithm>

AnsiString Copy(std::string_view S, int Index, int Count) {
    if (Index < 1)
        Index = 1;
    const auto Size = static_cast<long long>(S.size());
    if (Count <= 0 || Index > Size)
        return {};
    const long long Available = Size - (Index - 1);
    return AnsiString(S.substr(Index - 1, static_cast<std::size_t>(std::min<long long>(Count, Available))));
}

int Pos(std::string_view Substr, std::string_view S) {
    return PosEx(Substr, S, 1);
}

int PosEx(std::string_view Substr, std::string_view S, int Offset) {
    if (Substr.empty() || Offset < 1 || Offset > Length(S))
        return 0;
    const auto Found = S.find(Substr, static_cast<std::size_t>(Offset - 1));
    return Found == std::string_view::npos ? 0 : static_cast<int>(Found) + 1;
}

void Delete(AnsiString& S, int Index, int Count) {
    if (Index < 1 || Index > Length(S) || Count <= 0)
        return;
    S.erase(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
}

void Insert(std::string_view Source, AnsiString& S, int Index) {
    Index = std::clamp(Index, 1, Length(S) + 1);
    S.insert(static_cast<std::size_t>(Index - 1), Source);
}

static bool IsBlankOrControl(char C) {
    return static_cast<unsigned char>(C) <= ' ';
}

AnsiString Trim(std::string_view S) {
    return TrimLeft(TrimRight(S));
}

AnsiString TrimLeft(std::string_view S) {
    const auto First = std::find_if_not(S.begin(), S.end(), IsBlankOrControl);
    return AnsiString(First, S.end());
}

AnsiString TrimRight(std::string_view S) {
    const auto Last = std::find_if_not(S.rbegin(), S.rend(), IsBlankOrControl);
    return AnsiString(S.begin(), Last.base());
}

AnsiString StringOfChar(char Ch, int Count) {
    return Count > 0 ? AnsiString(static_cast<std::size_t>(Count), Ch) : AnsiString();
}
