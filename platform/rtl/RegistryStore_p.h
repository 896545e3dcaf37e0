// The registry store behind TRegistry: a key tree per root key, kept in one text file per
// root and changed in lock-protected transactions.
#pragma once

#include "platform/rtl/Registry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RegistryDetail {

struct TValue {
    AnsiString Name;          // "" is the default value
    TRegDataType Type = rdString;
    std::string Data;         // text for strings, 4 little-endian bytes for DWORDs
};

struct TKey {
    AnsiString Name;
    std::vector<TValue> Values;
    std::vector<std::unique_ptr<TKey>> Keys;

    TKey* Child(std::string_view Name) const;
    TKey& ChildOrNew(std::string_view Name);
    bool RemoveChild(std::string_view Name);
    TValue* Value(std::string_view Name);
    bool RemoveValue(std::string_view Name);
};

// The key at a "\"-separated path below Root; nullptr when a part is missing.
TKey* FindKey(TKey& Root, std::string_view Path);
// The same, making the missing parts.
TKey& MakeKey(TKey& Root, std::string_view Path);

// Runs Body on the root key's tree as it stands on the disk. Read holds a shared lock;
// Change an exclusive one, and writes the tree back when Body returns true: false when that
// write fails (the file then stays as it was).
void Read(HKEY Root, const std::function<void(TKey&)>& Body);
[[nodiscard]] bool Change(HKEY Root, const std::function<bool(TKey&)>& Body);

// The file format, for the store and its tests.
std::string Serialize(const TKey& Root, HKEY RootKey);
// Reads what it can; Damaged counts the lines it could not read.
std::unique_ptr<TKey> Parse(std::string_view Text, int& Damaged);

} // namespace RegistryDetail
