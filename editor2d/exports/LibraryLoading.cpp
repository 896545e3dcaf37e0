// Ordinals 1 to 3: the Windows library calls on the dynamic loader. A script extension names
// the module itself; loading it is the contract of these exports, so they are exactly as
// trustworthy as the extensions that call them.
#include "editor2d/exports/stscript.h"

#include "platform/io/SharedLibrary.h"

extern "C" {

std::int32_t zentFREELIBRARY(void* Module) {
    return SharedLibrary::FreeModule(Module) ? 1 : 0; // Windows: non-zero on success
}

void* zentGETPROCADDRESS(void* Module, const char* Name) {
    return SharedLibrary::ModuleSymbol(Module, Name);
}

void* zentLOADLIBRARY(const char* Name) {
    // A module already loaded answers with its handle (GetModuleHandleA), otherwise it is
    // loaded. Either way the caller holds one reference, so a zentFREELIBRARY that follows
    // cannot unload a module that someone else still uses.
    return SharedLibrary::LoadModule(Name);
}

} // extern "C"
