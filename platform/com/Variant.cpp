/*
 * Implements the VARIANT life cycle and type changes, and wraps one owned VARIANT in TOleVariant.
 * Clearing and copying take care of owned strings and interface references. A type change takes
 * one of two routes: to text through Texto, or to any other type through Numero into a TNumero,
 * which Inteiro or Real then fit to the target. Converte picks the route, and VariantChangeType
 * installs the result only when the conversion succeeded.
 */
#include "platform/com/Variant.h"

#include "platform/com/Unknown.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FloatParse.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/TextCompare.h"

#include <cmath>
#include <limits>

void VariantInit(VARIANT* V) {
    V->vt = VT_EMPTY;
    V->wReserved1 = V->wReserved2 = V->wReserved3 = 0;
    // Zeroing the widest union member clears every byte of the value.
    V->llVal = 0;
}

HRESULT VariantClear(VARIANT* V) {
    if (!V)
        return E_INVALIDARG;
    // Only strings and interface pointers own anything; every other type needs only the reset.
    if (V->vt == VT_BSTR)
        SysFreeString(V->bstrVal);
    else if ((V->vt == VT_UNKNOWN || V->vt == VT_DISPATCH) && V->punkVal)
        V->punkVal->Release();
    VariantInit(V);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* Dest, const VARIANT* Source) {
    if (!Dest || !Source)
        return E_INVALIDARG;
    if (Dest == Source)
        return S_OK;
    // The copy is built before Dest is cleared, so a failed string allocation leaves Dest as it
    // was.
    VARIANT Copia = *Source;
    if (Source->vt == VT_BSTR) {
        Copia.bstrVal = SysAllocStringLen(Source->bstrVal, SysStringLen(Source->bstrVal));
        // A null source string is copied as an empty allocated string; if even that allocation
        // fails, the copy stays null instead of reporting an error.
        if (!Copia.bstrVal && Source->bstrVal)
            return E_OUTOFMEMORY;
    } else if ((Source->vt == VT_UNKNOWN || Source->vt == VT_DISPATCH) && Source->punkVal)
        Source->punkVal->AddRef();
    VariantClear(Dest);
    *Dest = Copia;
    return S_OK;
}

namespace {

// A value on its way between two types: an integer when it is exact, else a real.
struct TNumero {
    bool Inteiro = true;
    std::int64_t I = 0;
    double R = 0;
    double Real() const { return Inteiro ? static_cast<double>(I) : R; }
};


// Texto fills T with the value's text. It returns false for types with no text form (null,
// interfaces, errors, decimals and others), which Converte turns into a type mismatch.
bool Texto(const VARIANT& V, AnsiString& T) {
    switch (V.vt) {
    case VT_EMPTY: T.clear(); return true;
    case VT_BSTR: T = WideToAnsi(V.bstrVal); return true;
    case VT_BOOL: T = V.boolVal ? "True" : "False"; return true;
    case VT_I1: T = IntToStr(V.cVal); return true;
    case VT_I2: T = IntToStr(V.iVal); return true;
    case VT_I4: case VT_INT: T = IntToStr(V.lVal); return true;
    case VT_I8: T = IntToStr(V.llVal); return true;
    case VT_UI1: T = IntToStr(V.bVal); return true;
    case VT_UI2: T = IntToStr(V.uiVal); return true;
    // The value is widened to 64 bits first so that values above the signed 32-bit range print as
    // positive.
    case VT_UI4: case VT_UINT: T = IntToStr(static_cast<std::int64_t>(V.ulVal)); return true;
    case VT_UI8:
        T = std::to_string(V.ullVal);
        return true;
    case VT_R4: T = FloatToStr(V.fltVal); return true;
    case VT_R8: T = FloatToStr(V.dblVal); return true;
    // Currency is stored times 10000, so a cyVal of 12345 prints as 1.2345.
    case VT_CY: T = FloatToStr(static_cast<double>(V.cyVal) / 10000.0); return true;
    case VT_DATE: T = DateTimeToStr(V.date); return true;
    default: return false;
    }
}

// DoTexto tries an integer first so that "12" stays exact, then a real such as "1.5", then "True"
// or "False" in any case as -1 or 0. Any other text fails.
bool DoTexto(const AnsiString& T, TNumero& N) {
    std::int64_t I;
    if (TryStrToInt64(T, I)) {
        N.I = I;
        return true;
    }
    double R;
    if (TryStrToFloat(T, R)) {
        N.Inteiro = false;
        N.R = R;
        return true;
    }
    if (SameText(T, "True") || SameText(T, "False")) {
        N.I = SameText(T, "True") ? -1 : 0;
        return true;
    }
    return false;
}

bool Numero(const VARIANT& V, TNumero& N) {
    switch (V.vt) {
    case VT_EMPTY: N.I = 0; return true;
    case VT_I1: N.I = V.cVal; return true;
    case VT_I2: N.I = V.iVal; return true;
    case VT_I4: case VT_INT: N.I = V.lVal; return true;
    case VT_I8: N.I = V.llVal; return true;
    case VT_UI1: N.I = V.bVal; return true;
    case VT_UI2: N.I = V.uiVal; return true;
    case VT_UI4: case VT_UINT: N.I = V.ulVal; return true;
    case VT_UI8:
        // Values above the int64 maximum cannot be held in TNumero.I, so the cast fails instead of
        // wrapping.
        if (V.ullVal > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        N.I = static_cast<std::int64_t>(V.ullVal);
        return true;
    case VT_BOOL: N.I = V.boolVal ? -1 : 0; return true;
    case VT_R4: N.Inteiro = false; N.R = V.fltVal; return true;
    case VT_R8: N.Inteiro = false; N.R = V.dblVal; return true;
    // A date converts as its day count, so 1.5 stays 1.5.
    case VT_DATE: N.Inteiro = false; N.R = V.date; return true;
    case VT_CY: N.Inteiro = false; N.R = static_cast<double>(V.cyVal) / 10000.0; return true;
    case VT_BSTR: return DoTexto(WideToAnsi(V.bstrVal), N);
    default: return false;
    }
}

// The integer a number gives: reals rounded half to even; false outside [Min, Max].
bool Inteiro(const TNumero& N, long double Min, long double Max, std::int64_t& I) {
    if (N.Inteiro) {
        I = N.I;
    } else {
        if (!std::isfinite(N.R))
            return false;
        const double R = std::nearbyint(N.R); // the default rounding mode: half to even
        // The bounds are ±2^63 as doubles, so any value inside them casts to int64 without
        // overflow. For example, 2.5 rounds to 2 and 3.5 rounds to 4 before the range test.
        if (R < -9.2233720368547758e18 || R >= 9.2233720368547758e18)
            return false;
        I = static_cast<std::int64_t>(R);
    }
    // The range test applies to the rounded integer. For VT_I1, 127.4 gives 127 and fits, while
    // 127.6 rounds to 128 and fails.
    return I >= Min && I <= Max;
}

bool Converte(const VARIANT& S, VARTYPE Vt, VARIANT& D) {
    // The tag is set before the value is known. If Converte fails, VariantChangeType discards D,
    // so a partly filled D is never kept.
    D.vt = Vt;
    if (Vt == VT_EMPTY || Vt == VT_NULL) {
        D.llVal = 0;
        return true;
    }
    // Null converts only to empty or null; to any other type it is a mismatch.
    if (S.vt == VT_NULL)
        return false;
    if (Vt == VT_BSTR) {
        AnsiString T;
        if (!Texto(S, T))
            return false;
        D.bstrVal = AnsiToBstr(T);
        // A failed string allocation counts as a failed cast.
        return D.bstrVal != nullptr;
    }
    TNumero N;
    if (!Numero(S, N))
        return false;
    std::int64_t I = 0;
    switch (Vt) {
    case VT_I1: if (!Inteiro(N, -128, 127, I)) return false; D.cVal = static_cast<std::int8_t>(I); return true;
    case VT_I2: if (!Inteiro(N, -32768, 32767, I)) return false; D.iVal = static_cast<std::int16_t>(I); return true;
    case VT_I4: case VT_INT:
        if (!Inteiro(N, -2147483648.0L, 2147483647.0L, I)) return false;
        D.lVal = static_cast<std::int32_t>(I);
        return true;
    case VT_I8:
        // These limits reach past the int64 range, so the bound that actually applies is Inteiro's
        // own ±2^63 check.
        if (!Inteiro(N, -9.3e18L, 9.3e18L, I)) return false;
        D.llVal = I;
        return true;
    case VT_UI1: if (!Inteiro(N, 0, 255, I)) return false; D.bVal = static_cast<std::uint8_t>(I); return true;
    case VT_UI2: if (!Inteiro(N, 0, 65535, I)) return false; D.uiVal = static_cast<std::uint16_t>(I); return true;
    case VT_UI4: case VT_UINT:
        if (!Inteiro(N, 0, 4294967295.0L, I)) return false;
        D.ulVal = static_cast<std::uint32_t>(I);
        return true;
    case VT_UI8:
        // Values at or above 2^63 have already failed in Numero or Inteiro, so the unsigned result
        // is never more than the int64 maximum.
        if (!Inteiro(N, 0, 9.3e18L, I)) return false;
        D.ullVal = static_cast<std::uint64_t>(I);
        return true;
    // Any nonzero value is true, so 0.1 gives VARIANT_TRUE; the text "True" arrives here as -1.
    case VT_BOOL: D.boolVal = N.Real() != 0 ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case VT_R4: {
        const double R = N.Real();
        // Infinities and NaN pass through; only finite values beyond float's range fail.
        if (std::isfinite(R) && std::fabs(R) > std::numeric_limits<float>::max())
            return false;
        D.fltVal = static_cast<float>(R);
        return true;
    }
    case VT_R8: D.dblVal = N.Real(); return true;
    case VT_DATE: D.date = N.Real(); return true;
    case VT_CY: {
        // For example, 1.23456 scales to 12345.6 and is stored as 12346. A scaled magnitude of
        // 9.2e18 or more fails.
        const double R = N.Real() * 10000.0;
        if (!std::isfinite(R) || std::fabs(R) >= 9.2e18)
            return false;
        D.cyVal = static_cast<std::int64_t>(std::nearbyint(R));
        return true;
    }
    default:
        return false; // objects, errors, decimals and unknown types take no cast
    }
}

} // namespace

HRESULT VariantChangeType(VARIANT* Dest, const VARIANT* Source, std::uint16_t, VARTYPE Vt) {
    if (!Dest || !Source)
        return E_INVALIDARG;
    VARIANT Novo;
    // When the types already match, the value is copied, not converted, so strings and references
    // are duplicated.
    if (Source->vt == Vt) {
        VariantInit(&Novo);
        const HRESULT Hr = VariantCopy(&Novo, Source);
        if (FAILED(Hr))
            return Hr;
    } else if (!Converte(*Source, Vt, Novo)) {
        return DISP_E_TYPEMISMATCH;
    }
    // Dest is cleared only once Novo holds a complete value of its own, which is what lets Dest be
    // the same VARIANT as Source.
    VariantClear(Dest);
    *Dest = Novo;
    return S_OK;
}

TOleVariant::TOleVariant(std::int32_t Value) {
    FV.vt = VT_I4;
    FV.lVal = Value;
}

TOleVariant::TOleVariant(double Value) {
    FV.vt = VT_R8;
    FV.dblVal = Value;
}

TOleVariant::TOleVariant(bool Value) {
    FV.vt = VT_BOOL;
    FV.boolVal = Value ? VARIANT_TRUE : VARIANT_FALSE;
}

TOleVariant::TOleVariant(std::string_view Text) {
    FV.bstrVal = AnsiToBstr(Text);
    // vt is set only after the allocation succeeded, so a throw never leaves a string tag pointing
    // at nothing.
    if (!FV.bstrVal)
        throw EOutOfMemory("Out of memory");
    FV.vt = VT_BSTR;
}

TOleVariant::TOleVariant(const VARIANT& Value) {
    if (FAILED(VariantCopy(&FV, &Value)))
        throw EOutOfMemory("Out of memory");
}

TOleVariant::TOleVariant(const TOleVariant& O) : TOleVariant(O.FV) {}

// The source is reset to empty so that its destructor releases nothing this object now owns.
TOleVariant::TOleVariant(TOleVariant&& O) noexcept : FV(O.FV) { VariantInit(&O.FV); }

TOleVariant& TOleVariant::operator=(const TOleVariant& O) {
    if (this != &O) {
        // Copying first and then moving means a failed copy throws before this value is touched.
        TOleVariant Copia(O);
        *this = std::move(Copia);
    }
    return *this;
}

TOleVariant& TOleVariant::operator=(TOleVariant&& O) noexcept {
    if (this != &O) {
        VariantClear(&FV);
        FV = O.FV;
        VariantInit(&O.FV);
    }
    return *this;
}

TOleVariant::~TOleVariant() { VariantClear(&FV); }

HRESULT TOleVariant::CopyTo(VARIANT* Dest) const {
    if (!Dest)
        return E_INVALIDARG;
    // Dest is initialized first so that VariantCopy's clear of Dest finds an empty value.
    VariantInit(Dest);
    return VariantCopy(Dest, &FV);
}

bool TOleVariant::AsType(VARTYPE Vt, TOleVariant& Result) const {
    TOleVariant R;
    // R starts empty and VariantChangeType fills it, so Result changes only on success.
    if (FAILED(VariantChangeType(&R.FV, &FV, 0, Vt)))
        return false;
    Result = std::move(R);
    return true;
}

AnsiString TOleVariant::AsString() const {
    AnsiString T;
    // Types with no text form give an empty string, the same text an empty value gives.
    return Texto(FV, T) ? T : AnsiString();
}

bool TOleVariant::AsDouble(double& Value) const {
    TNumero N;
    if (!Numero(FV, N))
        return false;
    // Integers widen to double, and text reads as a number: "12" gives 12.0 and "True" gives -1.0.
    Value = N.Real();
    return true;
}
