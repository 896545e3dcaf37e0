// TGUID: a 128-bit class or interface identifier, compared by value and spelled in the
// registry's braced form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>

struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};

    friend bool operator==(const TGUID&, const TGUID&) = default;
};
using IID = TGUID;
using CLSID = TGUID;
using REFIID = const TGUID&;
using REFCLSID = const TGUID&;

constexpr TGUID GUID_NULL{};

AnsiString GUIDToString(const TGUID& Guid);
// False when the text is not the braced form.
[[nodiscard]] bool StringToGUID(std::string_view Text, TGUID& Guid);
