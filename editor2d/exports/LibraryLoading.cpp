// Ordinals 1 to 3: the Windows library calls on the dynamic loader. A script extension names
// the module itself; loading it is the contract of these exports, so they are exactly as
// trustworthy as the extensions that call them.
#include "editor2d/exports/stscript.h"

#include <dlfcn.h>

extern "C" {

std::int32_t zentFREELIBRARY(void* Module) {
    if (!Module)
        return 0;
    return dlclose(Module) == 0 ? 1 : 0; // Windows: non-zero on success
}

void* zentGETPROCADDRESS(void* Module, const char* Name) {
    if (!Module || !Name)
        return nullptr;
    return dlsym(Module, Name);
}

void* zentLOADLIBRARY(const char* Name) {
    if (!Name)
        return nullptr;
    // A module already loaded answers with its handle (GetModuleHandleA), otherwise it is
    // loaded. Either way the caller holds one reference, so a zentFREELIBRARY that follows
    // cannot unload a module that someone else still uses.
    if (void* Loaded = dlopen(Name, RTLD_NOW | RTLD_NOLOAD))
        return Loaded;
    return dlopen(Name, RTLD_NOW);
}

} // extern "C"
