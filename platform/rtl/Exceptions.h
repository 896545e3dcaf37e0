// The class library's exceptions: one Exception root with a Message, and the classes the
// programs raise and catch by name.
#pragma once

#include "platform/rtl/Object.h"

#include <cstdint>
#include <exception>
#include <string>

class Exception : public std::exception, public TObject {
public:
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}

    // Windows-1252 text, as shown to the user.
    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string Value) { FMessage = std::move(Value); }

    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// Declares an exception class that only names a kind of failure.
#define ZENT_DECLARE_EXCEPTION(Name, Base)                                                    \
    class Name : public Base {                                                                \
    public:                                                                                   \
        using Base::Base;                                                                     \
    }

ZENT_DECLARE_EXCEPTION(EAbort, Exception);
ZENT_DECLARE_EXCEPTION(EConvertError, Exception);
ZENT_DECLARE_EXCEPTION(EInvalidPointer, Exception);
ZENT_DECLARE_EXCEPTION(EInvalidOperation, Exception);
ZENT_DECLARE_EXCEPTION(EListError, Exception);
ZENT_DECLARE_EXCEPTION(EStringListError, EListError);
ZENT_DECLARE_EXCEPTION(EOutOfMemory, Exception);
ZENT_DECLARE_EXCEPTION(ERangeError, Exception);
ZENT_DECLARE_EXCEPTION(EIntOverflow, Exception);
ZENT_DECLARE_EXCEPTION(EDivByZero, Exception);
ZENT_DECLARE_EXCEPTION(EZeroDivide, Exception);
ZENT_DECLARE_EXCEPTION(EOverflow, Exception);
ZENT_DECLARE_EXCEPTION(EInvalidOp, Exception);
// A file or stream failure; ErrorCode is the cause as GetLastError numbers it (0 when the
// raiser gave none), so a program can say it in its own words.
class EStreamError : public Exception {
public:
    explicit EStreamError(std::string Message, std::uint32_t Code = 0)
        : Exception(std::move(Message)), ErrorCode(Code) {}

    std::uint32_t ErrorCode;
};
ZENT_DECLARE_EXCEPTION(EFCreateError, EStreamError);
ZENT_DECLARE_EXCEPTION(EFOpenError, EStreamError);
ZENT_DECLARE_EXCEPTION(EReadError, EStreamError);
ZENT_DECLARE_EXCEPTION(EWriteError, EStreamError);
// An INI file that could not be written: FileName where it is, ErrorCode the cause as
// GetLastError numbers it (0 when none is known), so a program can say it in its own words.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(std::string Message, std::string FileName = {}, std::uint32_t Code = 0)
        : Exception(std::move(Message)), FileName(std::move(FileName)), ErrorCode(Code) {}

    std::string FileName;
    std::uint32_t ErrorCode;
};
ZENT_DECLARE_EXCEPTION(ERegistryException, Exception);
ZENT_DECLARE_EXCEPTION(EComponentError, Exception);
ZENT_DECLARE_EXCEPTION(EOSError, Exception);

// An input/output failure with the run-time library's error number (2 file not found,
// 3 path not found, 5 access denied, 100 read past end, 101 disk write error, ...).
class EInOutError : public Exception {
public:
    EInOutError(std::string Message, int ErrorCode)
        : Exception(std::move(Message)), ErrorCode(ErrorCode) {}

    int ErrorCode;
};
