// TRegistry on the registry store: the open key is a path, looked up again in every call, so
// a key that another program deletes meanwhile simply reads as missing.
#include "platform/rtl/Registry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RegistryStore_p.h"
#include "platform/rtl/StringList.h"

#include <cstring>

using RegistryDetail::TKey;
using RegistryDetail::TValue;

namespace {

AnsiString JoinPath(std::string_view Base, std::string_view Relative) {
    AnsiString Out(Base);
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= Relative.size(); ++I) {
        if (I < Relative.size() && Relative[I] != '\\')
            continue;
        if (I > Start) {
            // No separator is put before the first component of an empty Base, so resolved paths
            // never start with "\".
            if (!Out.empty())
                Out += '\\';
            Out += Relative.substr(Start, I - Start);
        }
        Start = I + 1;
    }
    return Out;
}

[[noreturn]] void InvalidType(std::string_view Name) {
    throw ERegistryException("Invalid data type for '" + AnsiString(Name) + "'");
}

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY Value) {
    // The open key is closed so that a path found under one root is never used under another.
    CloseKey();
    FRootKey = Value;
}

AnsiString TRegistry::Resolve(std::string_view Key) const {
    if (!Key.empty() && Key.front() == '\\')
        return JoinPath("", Key);
    // With no key open, a relative path is taken from the root.
    return JoinPath(FKeyOpen ? FCurrentPath : AnsiString(), Key);
}

bool TRegistry::OpenKey(std::string_view Key, bool CanCreate) {
    const AnsiString Path = Resolve(Key);
    bool Found = false;
    if (CanCreate) {
        // The lambda reports whether MakeKey had to add the key; Found takes whatever Change
        // returns.
        Found = RegistryDetail::Change(FRootKey, [&](TKey& Root) {
            const bool Existed = RegistryDetail::FindKey(Root, Path) != nullptr;
            RegistryDetail::MakeKey(Root, Path);
            return !Existed;
        });
    } else {
        RegistryDetail::Read(FRootKey, [&](TKey& Root) { Found = RegistryDetail::FindKey(Root, Path); });
    }
    if (!Found)
        return false;
    // The state changes only on success, so a failed OpenKey leaves the previous open key in
    // place.
    FCurrentPath = Path;
    FKeyOpen = true;
    // Reset on every open; OpenKeyReadOnly sets it again afterwards.
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view Key) {
    if (!OpenKey(Key, false))
        return false;
    FReadOnly = true;
    return true;
}

bool TRegistry::CreateKey(std::string_view Key) {
    const AnsiString Path = Resolve(Key);
    const bool Saved = RegistryDetail::Change(FRootKey, [&](TKey& Root) {
        const bool Existed = RegistryDetail::FindKey(Root, Path) != nullptr;
        RegistryDetail::MakeKey(Root, Path);
        return !Existed;
    });
    // CreateKey reports failure by raising, not by returning false; either way the open key does
    // not move.
    if (!Saved)
        throw ERegistryException("Failed to create key " + AnsiString(Key));
    return true;
}

bool TRegistry::DeleteKey(std::string_view Key) {
    const AnsiString Path = Resolve(Key);
    // The path splits at its last "\": "A\B\C" gives parent "A\B" and name "C", and "A" gives
    // parent "" and name "A". The root path "" has no name.
    const std::size_t Slash = Path.rfind('\\');
    const AnsiString Parent = Slash == AnsiString::npos ? AnsiString() : Path.substr(0, Slash);
    const AnsiString Name = Slash == AnsiString::npos ? Path : Path.substr(Slash + 1);
    if (Name.empty())
        return false; // a root key cannot go
    bool Removed = false;
    const bool Saved = RegistryDetail::Change(FRootKey, [&](TKey& Root) {
        TKey* const Holder = RegistryDetail::FindKey(Root, Parent);
        // False when the parent is missing or has no such child; the lambda's return then says
        // nothing was removed.
        Removed = Holder && Holder->RemoveChild(Name);
        return Removed;
    });
    return Saved && Removed;
}

bool TRegistry::KeyExists(std::string_view Key) const {
    const AnsiString Path = Resolve(Key);
    bool Found = false;
    RegistryDetail::Read(FRootKey, [&](TKey& Root) { Found = RegistryDetail::FindKey(Root, Path); });
    return Found;
}

void TRegistry::CloseKey() {
    // Once closed, relative paths and all value calls work on the root, since FCurrentPath is "".
    FCurrentPath.clear();
    FKeyOpen = false;
    FReadOnly = false;
}

bool TRegistry::HasSubKeys() const {
    bool Any = false;
    RegistryDetail::Read(FRootKey, [&](TKey& Root) {
        const TKey* Key = RegistryDetail::FindKey(Root, FCurrentPath);
        Any = Key && !Key->Keys.empty();
    });
    return Any;
}

void TRegistry::GetKeyNames(TStrings& Strings) const {
    const TUpdateScope Scope(Strings);
    Strings.Clear();
    RegistryDetail::Read(FRootKey, [&](TKey& Root) {
        if (const TKey* Key = RegistryDetail::FindKey(Root, FCurrentPath))
            for (const auto& Child : Key->Keys)
                Strings.Add(Child->Name);
    });
}

void TRegistry::GetValueNames(TStrings& Strings) const {
    const TUpdateScope Scope(Strings);
    Strings.Clear();
    RegistryDetail::Read(FRootKey, [&](TKey& Root) {
        if (const TKey* Key = RegistryDetail::FindKey(Root, FCurrentPath))
            for (const auto& V : Key->Values)
                Strings.Add(V.Name);
    });
}

// A copy of the value, so no reference into the store outlives its lock.
static bool GetValue(HKEY RootKey, const AnsiString& Path, std::string_view Name, TValue& Out) {
    bool Found = false;
    RegistryDetail::Read(RootKey, [&](TKey& Root) {
        TKey* const Key = RegistryDetail::FindKey(Root, Path);
        if (const TValue* V = Key ? Key->Value(Name) : nullptr) {
            // The value is copied while still inside Read, so the caller gets data that does not
            // depend on the store.
            Out = *V;
            Found = true;
        }
    });
    return Found;
}

bool TRegistry::ValueExists(std::string_view Name) const {
    TValue V;
    return GetValue(FRootKey, FCurrentPath, Name, V);
}

bool TRegistry::DeleteValue(std::string_view Name) {
    // A read-only key refuses the delete without touching the store.
    if (FReadOnly)
        return false;
    bool Removed = false;
    const bool Saved = RegistryDetail::Change(FRootKey, [&](TKey& Root) {
        TKey* const Key = RegistryDetail::FindKey(Root, FCurrentPath);
        Removed = Key && Key->RemoveValue(Name);
        return Removed;
    });
    return Saved && Removed;
}

TRegDataType TRegistry::GetDataType(std::string_view Name) const {
    TValue V;
    return GetValue(FRootKey, FCurrentPath, Name, V) ? V.Type : rdUnknown;
}

std::int32_t TRegistry::GetDataSize(std::string_view Name) const {
    TValue V;
    if (!GetValue(FRootKey, FCurrentPath, Name, V))
        return -1;
    // Strings count their terminating NUL, as Windows reports them.
    const bool Text = V.Type == rdString || V.Type == rdExpandString;
    // For example, the string "abc" reports 4, an integer 4, and a 3-byte binary value 3.
    return static_cast<std::int32_t>(V.Data.size() + (Text ? 1 : 0));
}

AnsiString TRegistry::ReadString(std::string_view Name) const {
    TValue V;
    if (!GetValue(FRootKey, FCurrentPath, Name, V))
        return {};
    if (V.Type != rdString && V.Type != rdExpandString)
        InvalidType(Name);
    return V.Data;
}

std::int32_t TRegistry::ReadInteger(std::string_view Name) const {
    TValue V;
    if (!GetValue(FRootKey, FCurrentPath, Name, V))
        throw ERegistryException("Failed to get data for '" + AnsiString(Name) + "'");
    // An integer value must hold exactly 4 bytes, the layout WriteInteger stores.
    if (V.Type != rdInteger || V.Data.size() != 4)
        InvalidType(Name);
    std::uint32_t Word = 0;
    // The bytes are little-endian, lowest first: 01 00 00 80 gives 0x80000001, which is negative
    // as an int32.
    for (int I = 0; I < 4; ++I)
        Word |= static_cast<std::uint32_t>(static_cast<unsigned char>(V.Data[static_cast<std::size_t>(I)])) << (8 * I);
    return static_cast<std::int32_t>(Word);
}

bool TRegistry::ReadBool(std::string_view Name) const {
    return ReadInteger(Name) != 0;
}

std::int32_t TRegistry::ReadBinaryData(std::string_view Name, void* Buffer, std::int32_t BufSize) const {
    TValue V;
    if (!GetValue(FRootKey, FCurrentPath, Name, V))
        return 0;
    if (V.Type != rdBinary)
        InvalidType(Name);
    if (static_cast<std::int64_t>(V.Data.size()) > BufSize)
        throw ERegistryException("Failed to get data for '" + AnsiString(Name) + "'");
    if (!V.Data.empty())
        std::memcpy(Buffer, V.Data.data(), V.Data.size());
    return static_cast<std::int32_t>(V.Data.size());
}

void TRegistry::Write(std::string_view Name, TRegDataType Type, std::string_view Data) {
    bool Written = false;
    // A read-only key short-circuits before Change, so Saved is false and the write raises.
    const bool Saved = !FReadOnly && RegistryDetail::Change(FRootKey, [&](TKey& Root) {
        TKey* const Key = RegistryDetail::FindKey(Root, FCurrentPath);
        if (!Key)
            return false; // deleted since it was opened
        TValue* V = Key->Value(Name);
        if (!V) {
            // A new value goes to the end of Values, so GetValueNames lists new values after the
            // older ones.
            Key->Values.push_back(TValue{AnsiString(Name), Type, {}});
            V = &Key->Values.back();
        }
        // The type is overwritten as well, so a name can change from one type to another.
        V->Type = Type;
        V->Data = AnsiString(Data);
        Written = true;
        return true;
    });
    if (!Saved || !Written)
        throw ERegistryException("Failed to set data for '" + AnsiString(Name) + "'");
}

void TRegistry::WriteString(std::string_view Name, std::string_view Value) {
    Write(Name, rdString, Value);
}

void TRegistry::WriteExpandString(std::string_view Name, std::string_view Value) {
    Write(Name, rdExpandString, Value);
}

void TRegistry::WriteInteger(std::string_view Name, std::int32_t Value) {
    const auto Word = static_cast<std::uint32_t>(Value);
    // Stored little-endian: -2 becomes FE FF FF FF.
    const char Bytes[4] = {static_cast<char>(Word & 0xFF), static_cast<char>((Word >> 8) & 0xFF),
                           static_cast<char>((Word >> 16) & 0xFF), static_cast<char>(Word >> 24)};
    Write(Name, rdInteger, std::string_view(Bytes, 4));
}

void TRegistry::WriteBool(std::string_view Name, bool Value) {
    // Stored as the integer 0 or 1; ReadBool reads any non-zero integer as true.
    WriteInteger(Name, Value ? 1 : 0);
}

void TRegistry::WriteBinaryData(std::string_view Name, const void* Buffer, std::int32_t BufSize) {
    // A BufSize of 0 or below writes an empty binary value.
    Write(Name, rdBinary, std::string_view(static_cast<const char*>(Buffer), BufSize > 0 ? static_cast<std::size_t>(BufSize) : 0));
}
