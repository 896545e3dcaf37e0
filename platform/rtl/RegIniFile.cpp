// TRegIniFile: each call works through a second registry object at the section, so the open
// key of this one never moves.
#include "platform/rtl/RegIniFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

TRegIniFile::TRegIniFile(std::string_view FileName) : FFileName(FileName) {
    // No key is open yet, so Resolve takes FileName from the root of HKEY_CURRENT_USER, the root
    // TRegistry starts on.
    OpenKey(FileName, true);
}

bool TRegIniFile::OpenSection(TRegistry& Reg, std::string_view Section, bool CanCreate) const {
    // Reg starts on HKEY_CURRENT_USER, so it must be given this object's root before the path is
    // opened.
    Reg.SetRootKey(RootKey());
    // The leading "\" makes Reg resolve from the root. JoinPath drops empty components, so
    // CurrentPath "Soft\App" with Section "Opts" gives "\Soft\App\Opts", and Section "" gives the
    // open key itself.
    AnsiString Path = "\\" + CurrentPath();
    if (!Section.empty() && Section.front() != '\\')
        Path += "\\";
    Path += Section;
    return Reg.OpenKey(Path, CanCreate);
}

AnsiString TRegIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                   std::string_view Default) const {
    TRegistry Reg;
    // Both a missing key and a missing value give Default; a value of a non-string type still
    // raises in Reg.ReadString.
    if (!OpenSection(Reg, Section, false) || !Reg.ValueExists(Ident))
        return AnsiString(Default);
    return Reg.ReadString(Ident);
}

void TRegIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
    TRegistry Reg;
    if (!OpenSection(Reg, Section, true))
        throw ERegistryException("Failed to set data for '" + AnsiString(Ident) + "'");
    Reg.WriteString(Ident, Value);
}

void TRegIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
    TRegistry Reg;
    if (OpenSection(Reg, Section, false))
        Reg.DeleteValue(Ident);
}

void TRegIniFile::EraseSection(std::string_view Section) {
    // The inherited DeleteKey resolves Section from this object's open key, or from the root when
    // Section starts with "\".
    TRegistry::DeleteKey(Section);
}

void TRegIniFile::ReadSection(std::string_view Section, TStrings& Strings) const {
    TRegistry Reg;
    if (OpenSection(Reg, Section, false))
        Reg.GetValueNames(Strings);
    else
        Strings.Clear();
}

void TRegIniFile::ReadSections(TStrings& Strings) const {
    // GetKeyNames lists the subkeys of this object's own open key, so no second registry object is
    // needed.
    GetKeyNames(Strings);
}
