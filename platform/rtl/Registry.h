// TRegistry: the class library's registry class over the suite's registry store. Each root
// key is one file of $ZENT_REGISTRY (else $XDG_CONFIG_HOME/zent/registry/); key and value
// names match without regard to case; values are strings, DWORDs or bytes. Every change is
// on the disk when the call returns, written under a lock and atomically, so the suite's
// programs can change the store at the same time. Key names never become file names.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TStrings;

using HKEY = std::uint32_t;
enum : HKEY {
    HKEY_CLASSES_ROOT = 0x80000000, HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002, HKEY_USERS = 0x80000003,
    HKEY_PERFORMANCE_DATA = 0x80000004, HKEY_CURRENT_CONFIG = 0x80000005,
    HKEY_DYN_DATA = 0x80000006,
};

enum TRegDataType : std::uint8_t { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry : public TObject {
public:
    TRegistry(); // on HKEY_CURRENT_USER
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value); // closes the open key
    // The open key's path from the root ("" for the root itself).
    const AnsiString& CurrentPath() const { return FCurrentPath; }

    // A path starting with "\" is taken from the root, any other from the open key. Opening
    // makes the key the open key; false when it does not exist (or cannot be created).
    bool OpenKey(std::string_view Key, bool CanCreate);
    bool OpenKeyReadOnly(std::string_view Key);
    bool CreateKey(std::string_view Key); // ERegistryException when it cannot be created
    bool DeleteKey(std::string_view Key); // with everything below it
    bool KeyExists(std::string_view Key) const;
    void CloseKey();

    // Of the open key (or of the root when none is open).
    bool HasSubKeys() const;
    void GetKeyNames(TStrings& Strings) const;
    void GetValueNames(TStrings& Strings) const;
    bool ValueExists(std::string_view Name) const;
    bool DeleteValue(std::string_view Name);
    TRegDataType GetDataType(std::string_view Name) const; // rdUnknown when missing
    std::int32_t GetDataSize(std::string_view Name) const; // -1 when missing

    // "" names the key's default value. A value of another type raises ERegistryException
    // ("Invalid data type for 'name'"); a missing string reads as "", a missing integer
    // raises ("Failed to get data for 'name'"). Writes raise ERegistryException ("Failed to
    // set data for 'name'") when the store cannot be written or the key is read-only.
    AnsiString ReadString(std::string_view Name) const;
    void WriteString(std::string_view Name, std::string_view Value);
    void WriteExpandString(std::string_view Name, std::string_view Value);
    std::int32_t ReadInteger(std::string_view Name) const;
    void WriteInteger(std::string_view Name, std::int32_t Value);
    bool ReadBool(std::string_view Name) const;
    void WriteBool(std::string_view Name, bool Value);
    // Bytes copied; ERegistryException when the value is larger than BufSize.
    std::int32_t ReadBinaryData(std::string_view Name, void* Buffer, std::int32_t BufSize) const;
    void WriteBinaryData(std::string_view Name, const void* Buffer, std::int32_t BufSize);

private:
    AnsiString Resolve(std::string_view Key) const;
    void Write(std::string_view Name, TRegDataType Type, std::string_view Data);

    HKEY FRootKey = HKEY_CURRENT_USER;
    AnsiString FCurrentPath;
    bool FKeyOpen = false;
    bool FReadOnly = false;
};

// The store file of a root key (UTF-8 name), for tests and tools that look at it.
std::string RegistryStoreFile(HKEY Root);
