// MaskSearch: the mask list and the one-pass matcher. The matcher never backtracks: a literal
// after a "*" is taken at its first occurrence, which is what the programs' masks were
// written against ("*.x3d" against "a.x3d.x3d" fails); every mask runs in one pass over the
// name, however long or hostile.
#include "foundation/controls/MaskSearch.h"

#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>

namespace {

// A "*" or "?" anywhere in the mask sends NameFitsMask to its one-pass matcher; without either,
// the mask is compared as plain text.
bool HasWildcard(std::string_view Mask) {
    return Mask.find_first_of("*?") != std::string_view::npos;
}

// A mask with none of "*", "?" or "." is wrapped in stars, so "rel" becomes "*rel*"; an empty mask
// becomes "**".
AnsiString WithWildcards(AnsiString Mask) {
    if (Mask.find_first_of("*?.") == AnsiString::npos)
        Mask = "*" + Mask + "*";
    // Here "rel?" becomes "rel?*", while "rel*" and any mask with a "." stay as they are.
    if (Mask.find('.') == AnsiString::npos && (Mask.empty() || Mask.back() != '*'))
        Mask += '*';
    return Mask;
}

} // namespace

void MaskListFromText(std::string_view Text, TStringList& List, bool AddWildcards, bool CaseSensitive) {
    List.Clear();
    // The single "*" fits every name, because NameFitsMask accepts it before looking at the name.
    if (Text.empty()) {
        List.Add("*");
        return;
    }
    AnsiString All(Text);
    std::replace(All.begin(), All.end(), ',', ';');
    // The closing ";" lets the loop below cut the last mask too. For example, "*.x3d, rel" becomes
    // "*.x3d; rel;", which cuts into "*.x3d" and "rel" once trimmed.
    if (All.back() != ';')
        All += ';';
    TStringList Masks;
    std::size_t Start = 0;
    // Cut is the next ";" and Start is the first character of the current mask, so an empty piece
    // such as the one in "a;;b" still gives a mask.
    for (std::size_t Cut = All.find(';'); Cut != AnsiString::npos; Cut = All.find(';', Start)) {
        AnsiString Mask = Trim(std::string_view(All).substr(Start, Cut - Start));
        if (!CaseSensitive)
            Mask = AnsiLowerCase(Mask);
        Masks.Add(AddWildcards ? WithWildcards(std::move(Mask)) : Mask);
        Start = Cut + 1;
    }
    // Sorted as the list compares, later duplicates dropped; case-sensitive masks stay apart.
    List.SetCaseSensitive(CaseSensitive);
    List.Duplicates = dupIgnore;
    // Case rule and dupIgnore are set before sorting so that each Add below lands in sorted place
    // and a mask equal to one already there is not added.
    List.SetSorted(true);
    for (int I = 0; I < Masks.Count(); ++I)
        List.Add(Masks.Strings(I));
}

bool NameFitsMask(std::string_view Name, std::string_view Mask, bool Exact) {
    if (Mask == "*")
        return true;
    if (Mask == "*.*")
        return Name.find('.') != std::string_view::npos;
    if (!HasWildcard(Mask))
        return Exact ? Name == Mask : Name.find(Mask) != std::string_view::npos;

    // P is how far into Name the mask has matched; PendingStar holds a "*" until the next literal
    // decides where the match resumes.
    std::size_t P = 0;
    bool PendingStar = false;
    std::size_t I = 0;
    while (I < Mask.size()) {
        const char Token = Mask[I];
        if (Token == '?') {
            if (P >= Name.size())
                return false;
            ++P;
            ++I;
            continue;
        }
        if (Token == '*') {
            PendingStar = true;
            ++I;
            continue;
        }
        // The literal is the run of mask characters up to the next wildcard or the mask's end.
        const std::size_t End = std::min(Mask.find_first_of("*?", I), Mask.size());
        const std::string_view Literal = Mask.substr(I, End - I);
        I = End;
        if (PendingStar) {
            // Only the first occurrence is tried. For "*ab" against "abxab", "ab" is found at 0, P
            // becomes 2, and the final check 2 == 5 fails.
            const std::size_t Found = Name.find(Literal, P);
            if (Found == std::string_view::npos)
                return false;
            P = Found + Literal.size();
            PendingStar = false;
        } else {
            if (Name.substr(P, Literal.size()) != Literal)
                return false;
            P += Literal.size();
        }
    }
    // A trailing "*" swallows whatever is left of the name; otherwise the whole name must have
    // been used.
    return PendingStar || P == Name.size();
}

bool NameFitsMaskList(std::string_view Name, const TStrings* List, bool Exact, bool CaseSensitive) {
    if (!List || List->Count() == 0)
        return false;
    // An empty name fits before any mask is tried.
    if (Name.empty())
        return true;
    // Lower-casing the name matches the lower-cased masks that MaskListFromText builds when case
    // does not count.
    const AnsiString Key = CaseSensitive ? AnsiString(Name) : AnsiLowerCase(Name);
    for (int I = 0; I < List->Count(); ++I) {
        if (NameFitsMask(Key, List->Strings(I), Exact))
            return true;
    }
    return false;
}
