// Frames: every message between two processes of the suite is one frame on a Unix stream
// socket. A frame is its length (4 bytes, little-endian, what follows), a 28-byte header and
// the arguments:
//   kind (1)  version (1)  method (2)  call number (4)  object (4)  interface (16)
// The length lies between the header's size and MaxFrame; anything else, a version not
// ours, or arguments that do not read back whole, closes that connection.
// TWriter writes arguments, TReader reads them back, refusing to read past the frame.
#pragma once

#include "platform/com/Guid.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class TConnection;

namespace Ipc {

constexpr std::uint8_t Version = 1;
constexpr std::size_t HeaderSize = 28;
constexpr std::uint32_t MaxFrame = 16u << 20;

enum class TKind : std::uint8_t {
    Call = 1,    // a call; a reply follows
    Reply = 2,   // the reply to a call: its HRESULT and outputs
    OneWay = 3,  // a call without reply (callbacks)
    AddRef = 4,  // the sender holds one more reference to the receiver's object
    Release = 5, // the sender lets go of that many references (the call number's field)
    Message = 6, // a window message for the receiver's main window
    Result = 7,  // a window message's result
};

struct THeader {
    TKind Kind = TKind::Call;
    std::uint16_t Method = 0;
    std::uint32_t Number = 0;
    std::uint32_t Object = 0;
    IID Interface{};
};

// A frame that cannot be read: the connection it came on is closed.
class EInvalidFrame : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be sent (a VARIANT of a type no frame carries).
class EUnsendableValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TWriter {
public:
    // Starts a frame with its header (the length is filled in by Frame()).
    explicit TWriter(const THeader& H, TConnection* Connection = nullptr);

    template <class T>
    void Put(T V) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* P = reinterpret_cast<const std::uint8_t*>(&V);
        FBytes.insert(FBytes.end(), P, P + sizeof(T));
    }
    void PutBytes(const void* P, std::size_t N);
    void PutGuid(const TGUID& G);
    // A wide string, or null.
    void PutWStr(const char16_t* S);

    TConnection* Connection() const { return FConnection; }
    // A value that could not be written: the call is not sent, and answers Hr.
    void Fail(std::int32_t Hr) {
        if (!FFailure)
            FFailure = Hr;
    }
    std::int32_t Failure() const { return FFailure; }
    // The whole frame, length first.
    std::vector<std::uint8_t>& Frame();
    std::size_t Size() const { return FBytes.size(); }

private:
    std::vector<std::uint8_t> FBytes;
    TConnection* FConnection;
    std::int32_t FFailure = 0;
};

class TReader {
public:
    // Over a whole frame, length first; the header is read and checked at once.
    TReader(const std::uint8_t* P, std::size_t N, TConnection* Connection = nullptr);
    explicit TReader(const std::vector<std::uint8_t>& Q, TConnection* Connection = nullptr)
        : TReader(Q.data(), Q.size(), Connection) {}

    const THeader& Header() const { return FHeader; }

    template <class T>
    T Get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T V;
        std::memcpy(&V, Take(sizeof(T)), sizeof(T));
        return V;
    }
    const std::uint8_t* GetBytes(std::size_t N) { return Take(N); }
    TGUID GetGuid();
    // A wide string; false (and an empty text) for null.
    bool GetWStr(std::u16string& S);
    // A count of entries of at least MinSize bytes each, checked against what is left, so
    // a forged count never makes a large allocation.
    std::uint32_t GetCount(std::size_t MinSize);
    // Everything was read.
    void ExpectEnd() const;

    TConnection* Connection() const { return FConnection; }
    std::size_t Remaining() const { return FN - FPos; }

private:
    const std::uint8_t* Take(std::size_t N);
    const std::uint8_t* FP;
    std::size_t FN;
    std::size_t FPos = 0;
    THeader FHeader;
    TConnection* FConnection;
};

// The length a frame's first four bytes announce, checked against the limits (throws).
std::uint32_t AnnouncedLength(const std::uint8_t* Prefix);

} // namespace Ipc
