// The install list: each numbered key is looked up once among the keys the section holds.
#include "maintenance/uninstall/InstallList.h"

#include "platform/rtl/IniFile.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// The number k of a key Stem + IntToStr(k), 0 for any other key. IntToStr never writes a
// sign or a leading zero, so "Arquivo01" is not entry 1.
std::int64_t EntryNumber(std::string_view Key, std::string_view Stem) {
    if (Key.size() <= Stem.size() || Key.size() > Stem.size() + 10 ||
        !SameText(Key.substr(0, Stem.size()), Stem))
        return 0;
    const std::string_view Digits = Key.substr(Stem.size());
    if (Digits.front() == '0')
        return 0;
    std::int64_t Number = 0;
    for (const char C : Digits) {
        if (C < '0' || C > '9')
            return 0;
        Number = Number * 10 + (C - '0');
    }
    return Number;
}

// The values of Stem1 .. Stem<Count> that Section holds, in the order of their numbers.
std::vector<AnsiString> Entries(const TStrings& Section, std::string_view Stem, std::int32_t Count) {
    std::vector<std::pair<std::int64_t, AnsiString>> Found;
    for (int I = 0; I < Section.Count(); ++I) {
        const std::int64_t Number = EntryNumber(Section.Names(I), Stem);
        AnsiString Value = Section.ValueFromIndex(I);
        if (Number >= 1 && Number <= Count && !Value.empty())
            Found.emplace_back(Number, std::move(Value));
    }
    std::sort(Found.begin(), Found.end(),
              [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<AnsiString> Out;
    Out.reserve(Found.size());
    for (auto& Entry : Found)
        Out.push_back(std::move(Entry.second));
    return Out;
}

} // namespace

TInstallList ReadInstallList(std::string_view FileName) {
    const TIniFile Ini(FileName);
    TStringList Principal, Links;
    Ini.ReadSectionValues("PRINCIPAL", Principal);
    Ini.ReadSectionValues("LINKS", Links);

    TInstallList List;
    List.Grupo = Ini.ReadString("PRINCIPAL", "Grupo", "");
    List.Arquivos = Entries(Principal, "Arquivo", Ini.ReadInteger("PRINCIPAL", "Itens", 0));
    List.Desktops = Entries(Links, "Desktop", Ini.ReadInteger("LINKS", "NDesktops", 0));
    List.Links = Entries(Links, "Link", Ini.ReadInteger("LINKS", "NLinks", 0));
    return List;
}
