// TObject: ClassName comes from the C++ type name, demangled.
#include "platform/rtl/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

TObject::~TObject() = default;

std::string TObject::ClassName() const {
    const char* Mangled = typeid(*this).name();
    int Status = 0;
    std::unique_ptr<char, void (*)(void*)> Demangled(
        abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), std::free);
    std::string Name = Status == 0 && Demangled ? Demangled.get() : Mangled;
    // Keep the last component: "Zent::TForm" reads as "TForm", as in the class library.
    if (const auto Colon = Name.rfind("::"); Colon != std::string::npos)
        Name.erase(0, Colon + 2);
    return Name;
}
