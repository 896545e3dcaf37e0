// VARIANT, the standard's tagged value, and TOleVariant, an owner of one. The conversions
// are the class library's (its variant cast): reals go to integers rounded half to even,
// booleans are -1/0 and read as "True"/"False", numbers and texts meet through the number
// settings' decimal separator, and a value out of the target's range fails.
#pragma once

#include "platform/com/HResult.h"
#include "platform/com/TaskMem.h"
#include "platform/rtl/AnsiString.h"

#include <cstdint>

struct IUnknown;

using VARTYPE = std::uint16_t;
enum : VARTYPE {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
    VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
    VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
    VT_INT = 22, VT_UINT = 23,
};

using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    std::uint16_t wReserved1 = 0, wReserved2 = 0, wReserved3 = 0;
    union {
        std::int8_t cVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int64_t llVal;
        std::uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        std::int64_t cyVal; // currency: the value times 10000
        double date;
        BSTR bstrVal;
        IUnknown* punkVal;
        std::int32_t scode;
    };
    VARIANT() : llVal(0) {}
};

void VariantInit(VARIANT* V);
HRESULT VariantClear(VARIANT* V);
HRESULT VariantCopy(VARIANT* Dest, const VARIANT* Source);
// Dest may be Source. On failure Dest is left as it was (and Source untouched).
HRESULT VariantChangeType(VARIANT* Dest, const VARIANT* Source, std::uint16_t Flags, VARTYPE Vt);

class TOleVariant {
public:
    TOleVariant() = default;
    TOleVariant(std::int32_t Value);
    TOleVariant(double Value);
    TOleVariant(bool Value);
    TOleVariant(std::string_view Text);
    TOleVariant(const char* Text) : TOleVariant(std::string_view(Text)) {}
    explicit TOleVariant(const VARIANT& Value); // a copy
    TOleVariant(const TOleVariant& O);
    TOleVariant(TOleVariant&& O) noexcept;
    TOleVariant& operator=(const TOleVariant& O);
    TOleVariant& operator=(TOleVariant&& O) noexcept;
    ~TOleVariant();

    VARTYPE Type() const { return FV.vt; }
    const VARIANT& Raw() const { return FV; }
    VARIANT& Raw() { return FV; }
    // Copies into a VARIANT the caller owns (cleared first).
    HRESULT CopyTo(VARIANT* Dest) const;

    // The value as another type; false when the cast fails.
    [[nodiscard]] bool AsType(VARTYPE Vt, TOleVariant& Result) const;
    // Text of the value as the class library writes it ("" when it cannot).
    AnsiString AsString() const;
    // The number it holds or reads as; false when it is none.
    [[nodiscard]] bool AsDouble(double& Value) const;

private:
    VARIANT FV;
};
