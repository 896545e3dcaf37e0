// HRESULT: the 32-bit result of every COM call; negative values are failures.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;

// Success is any non-negative value, so S_FALSE (1) counts as success even though it is not S_OK.
constexpr bool SUCCEEDED(HRESULT Hr) { return Hr >= 0; }
constexpr bool FAILED(HRESULT Hr) { return Hr < 0; }

// Takes the code as the unsigned hex it is written in and reinterprets it as a signed HRESULT.
// Every code below with the top bit set, from E_UNEXPECTED on, therefore comes out negative, and
// FAILED is true for it.
constexpr HRESULT HResult(std::uint32_t Code) { return static_cast<HRESULT>(Code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = HResult(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = HResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = HResult(0x80004002);
constexpr HRESULT E_POINTER = HResult(0x80004003);
constexpr HRESULT E_ABORT = HResult(0x80004004);
constexpr HRESULT E_FAIL = HResult(0x80004005);
constexpr HRESULT E_ACCESSDENIED = HResult(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = HResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = HResult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = HResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HResult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = HResult(0x80040154);
constexpr HRESULT CONNECT_E_NOCONNECTION = HResult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = HResult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = HResult(0x80040202);
constexpr HRESULT DISP_E_TYPEMISMATCH = HResult(0x80020005);
constexpr HRESULT DISP_E_OVERFLOW = HResult(0x8002000A);
constexpr HRESULT DISP_E_BADVARTYPE = HResult(0x80020008);
