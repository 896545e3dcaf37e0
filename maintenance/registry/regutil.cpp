// regutil: the shared registry object works as the class library's INI-style registry class
// does: every section is opened below the object's open key for one call, and the open key is
// put back afterwards.
#include "maintenance/registry/regutil.h"

#include "maintenance/registry/AutoStartEntry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/TextCompare.h"

#include <memory>
#include <optional>

namespace {

std::unique_ptr<TRegistry>& Shared() {
    static std::unique_ptr<TRegistry> Object;
    return Object;
}

std::optional<AnsiString>& Prefix() {
    static std::optional<AnsiString> Value;
    return Value;
}

void Use(HKEY Root) {
    auto& Object = Shared();
    if (Object)
        return;
    Object = std::make_unique<TRegistry>();
    Object->SetRootKey(Root);
}

// Opens Section below the open key for the length of one operation.
class TSectionScope {
public:
    TSectionScope(TRegistry& Registry, std::string_view Section, bool CanCreate)
        : FRegistry(Registry), FSavedPath(Registry.CurrentPath()),
          FHadOpenKey(!Registry.CurrentPath().empty()) {
        FOpened = FRegistry.OpenKey(Section, CanCreate);
    }
    ~TSectionScope() {
        if (!FOpened)
            return;
        if (!FHadOpenKey || !FRegistry.OpenKey("\\" + FSavedPath, false))
            FRegistry.CloseKey();
    }
    TSectionScope(const TSectionScope&) = delete;
    TSectionScope& operator=(const TSectionScope&) = delete;

    bool Opened() const { return FOpened; }

private:
    TRegistry& FRegistry;
    AnsiString FSavedPath;
    bool FHadOpenKey;
    bool FOpened = false;
};

} // namespace

void RegUseCurrentUser() {
    Use(HKEY_CURRENT_USER);
}

void RegUseLocalMachine() {
    Use(HKEY_LOCAL_MACHINE);
}

void RegFree() {
    Shared().reset();
}

TRegistry* RegObject() {
    return Shared().get();
}

AnsiString DefaultRegKeyPrefix() {
    return "Software\\" + ChangeFileExt(ExtractFileName(RunningProgramFile()), "") + "\\";
}

const AnsiString& RegKeyPrefix() {
    auto& Value = Prefix();
    if (!Value)
        Value = DefaultRegKeyPrefix();
    return *Value;
}

void SetRegKeyPrefix(std::string_view Value) {
    Prefix() = AnsiString(Value);
}

void RegWriteString(std::string_view Section, std::string_view Name, std::string_view Value) {
    RegUseCurrentUser();
    TRegistry& Registry = *RegObject();
    const TSectionScope Scope(Registry, RegKeyPrefix() + AnsiString(Section), true);
    if (Scope.Opened())
        Registry.WriteString(Name, Value);
}

void RegDeleteValue(std::string_view Section, std::string_view Name) {
    RegUseCurrentUser();
    TRegistry& Registry = *RegObject();
    const TSectionScope Scope(Registry, RegKeyPrefix() + AnsiString(Section), false);
    if (Scope.Opened())
        Registry.DeleteValue(Name);
}

AnsiString RegReadString(std::string_view Section, std::string_view Name,
                         std::string_view Default) {
    RegUseCurrentUser();
    TRegistry& Registry = *RegObject();
    const TSectionScope Scope(Registry, Section, false);
    if (!Scope.Opened() || !Registry.ValueExists(Name))
        return AnsiString(Default);
    return Registry.ReadString(Name);
}

bool RegOpenKey(std::string_view KeyPath) {
    RegUseCurrentUser();
    return RegObject()->OpenKey(KeyPath, false);
}

// The switch never touches the shared object: the entry is a file of its own, so a key left
// open by an earlier call can no longer send the value into a nested key.
bool IsAutoStart(std::string_view Name) {
    SetRegKeyPrefix("");
    const TAutoStartEntry Entry = ReadAutoStartEntry(AutoStartFileName());
    return Entry.Exists && !Entry.Hidden && AnsiSameText(Entry.Name, Name) &&
           !Trim(Entry.Exec).empty();
}

void SetAutoStart(std::string_view Name, bool On) {
    SetRegKeyPrefix("");
    const AnsiString FileName = AutoStartFileName();
    if (FileName.empty())
        throw EInOutError("Não há pasta de início automático: nem XDG_CONFIG_HOME nem HOME estão definidas."_a, 3);
    // Either way the entry holds the current path, so a moved program finds itself again, and
    // the program folder, so the copy the session starts reads this copy's settings.
    WriteAutoStartEntry(FileName, Name, RunningProgramPath(), !On, RunningProgramEnvironment());
    RegFree();
}

AnsiString RunningProgramFile() {
    return FromHostPath(RunningProgramPath());
}
