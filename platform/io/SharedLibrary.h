// SharedLibrary: one dlopen handle, closed on destruction; and the raw-handle calls for code
// that hands a module to others as the Windows library calls did (HMODULE in, HMODULE out).
#pragma once

#include <string>

class SharedLibrary {
public:
    // Empty on failure: callers map Error() to their own error numbers.
    [[nodiscard]] static SharedLibrary Open(const std::string& Path);

    SharedLibrary() = default;
    SharedLibrary(SharedLibrary&& Other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& Other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    explicit operator bool() const { return FHandle != nullptr; }
    const std::string& Error() const { return FError; }
    void* Symbol(const std::string& Name) const;

    // LoadLibrary: a module already loaded answers with a new reference to it; nullptr on
    // failure. Every handle it gives must go back through FreeModule.
    static void* LoadModule(const char* Path);
    // FreeLibrary: drops one reference; false when the handle was refused.
    static bool FreeModule(void* Module);
    // GetProcAddress.
    static void* ModuleSymbol(void* Module, const char* Name);

private:
    SharedLibrary(void* Handle, std::string Message);
    void* FHandle = nullptr;
    std::string FError;
};
