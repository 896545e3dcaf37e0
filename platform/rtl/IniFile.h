// TIniFile: the class library's INI file with the Windows profile semantics. Section and key
// names match without regard to case; values are read trimmed and without one pair of
// surrounding quotes; the file is Windows-1252 bytes with CR LF lines; every write goes to
// the disk at once as an atomic rewrite that keeps the order of keys and every line it does
// not change. A name without a folder means a file in the Windows folder, as for Windows.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TStrings;

class TIniFile : public TObject {
public:
    explicit TIniFile(std::string_view FileName);
    ~TIniFile() override;
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const AnsiString& FileName() const;

    // A missing or unreadable file reads as one without sections.
    AnsiString ReadString(std::string_view Section, std::string_view Ident,
                          std::string_view Default) const;
    // Decimal, or hex after "$" or "0x"; Default for anything else.
    std::int32_t ReadInteger(std::string_view Section, std::string_view Ident,
                             std::int32_t Default) const;
    bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;

    // Raise EIniFileException ("Unable to write to <file>", with the path and the cause as
    // GetLastError numbers it) when the file cannot be written;
    // the file on disk then stays as it was. A line break in a name or value becomes a blank,
    // as it could not be read back.
    void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Ident, std::int32_t Value);
    void WriteBool(std::string_view Section, std::string_view Ident, bool Value); // "1" or "0"

    void ReadSection(std::string_view Section, TStrings& Strings) const; // key names
    void ReadSections(TStrings& Strings) const;
    void ReadSectionValues(std::string_view Section, TStrings& Strings) const; // "key=value"
    bool SectionExists(std::string_view Section) const;
    bool ValueExists(std::string_view Section, std::string_view Ident) const;

    void EraseSection(std::string_view Section);
    void DeleteKey(std::string_view Section, std::string_view Ident);
    // Writes of a TMemIniFile waiting in memory go to the disk in one atomic rewrite
    // (EIniFileException when it fails, the file then as it was); a TIniFile has none.
    void UpdateFile();
    // The whole file as a save would write it now, for a caller that writes it together with
    // other files; false when the file is there but could not be read whole (a folder of its
    // name, an unreadable file), which is never rewritten from a part.
    bool TextToSave(AnsiString& Text) const;

protected:
    TIniFile(std::string_view FileName, bool Adiado);

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

// TMemIniFile: reads the file once and keeps every write in memory until UpdateFile, so a
// document's many keys reach the disk in one save (or, when it fails, none of them do).
class TMemIniFile : public TIniFile {
public:
    explicit TMemIniFile(std::string_view FileName) : TIniFile(FileName, true) {}
};
