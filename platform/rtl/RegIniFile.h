// TRegIniFile: the class library's registry class that reads like an INI file. A section is a
// subkey of the open key, an ident is a value name, and every value is a string.
#pragma once

#include "platform/rtl/Registry.h"

#include <string_view>

class TRegIniFile : public TRegistry {
public:
    // Opens (making it when missing) the key FileName of HKEY_CURRENT_USER; "" is the root.
    explicit TRegIniFile(std::string_view FileName);

    const AnsiString& FileName() const { return FFileName; }

    // Section "" is the open key itself. A missing key or value reads as Default.
    AnsiString ReadString(std::string_view Section, std::string_view Ident,
                          std::string_view Default) const;
    // Makes the section's key when missing; raises ERegistryException when it cannot write.
    void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);
    // Deletes the value Ident of the section.
    void DeleteKey(std::string_view Section, std::string_view Ident);
    // Deletes the section's key with everything below it.
    void EraseSection(std::string_view Section);
    void ReadSection(std::string_view Section, TStrings& Strings) const; // value names
    void ReadSections(TStrings& Strings) const;                          // subkey names

private:
    // A registry object on this one's root, at the section below the open key.
    bool OpenSection(TRegistry& Reg, std::string_view Section, bool CanCreate) const;

    AnsiString FFileName;
};
