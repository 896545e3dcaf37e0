// SharedLibrary on the dynamic loader.
#include "platform/io/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

SharedLibrary::SharedLibrary(void* Handle, std::string Message)
    : FHandle(Handle), FError(std::move(Message)) {}

SharedLibrary SharedLibrary::Open(const std::string& Path) {
    // Clears any message left by an earlier loader call, so the text read after a failed dlopen
    // below is this call's own and not a stale one.
    dlerror();
    // RTLD_NOW resolves every symbol at load, so a missing one makes Open fail here and not at the
    // first call. RTLD_LOCAL keeps the library's symbols out of the resolution of later loads.
    void* Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        const char* Why = dlerror();
        return SharedLibrary(nullptr, Why ? Why : "cannot load " + Path);
    }
    return SharedLibrary(Handle, {});
}

SharedLibrary::SharedLibrary(SharedLibrary&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)), FError(std::move(Other.FError)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& Other) noexcept {
    // The self-check keeps a self-move from closing the handle it would then keep; otherwise the
    // held handle is closed first so its reference is not leaked.
    if (this != &Other) {
        if (FHandle)
            dlclose(FHandle);
        FHandle = std::exchange(Other.FHandle, nullptr);
        FError = std::move(Other.FError);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (FHandle)
        dlclose(FHandle);
}

void* SharedLibrary::Symbol(const std::string& Name) const {
    return FHandle ? dlsym(FHandle, Name.c_str()) : nullptr;
}

void* SharedLibrary::LoadModule(const char* Path) {
    if (!Path || !*Path)
        return nullptr;
    // RTLD_NOLOAD finds a module already in the process; it still counts a reference, so the
    // caller's FreeModule cannot unload it from under whoever loaded it first.
    if (void* Loaded = dlopen(Path, RTLD_NOW | RTLD_NOLOAD))
        return Loaded;
    // Reached only when the module is not yet in the process; this load takes the first reference.
    return dlopen(Path, RTLD_NOW);
}

bool SharedLibrary::FreeModule(void* Module) {
    // A null handle is refused without calling dlclose.
    return Module && dlclose(Module) == 0;
}

void* SharedLibrary::ModuleSymbol(void* Module, const char* Name) {
    if (!Module || !Name)
        return nullptr;
    return dlsym(Module, Name);
}
