/*
 * Writes and reads frames. TWriter appends the header fields and the arguments as raw bytes after
 * a zero length placeholder, which Frame() fills in at the end. TReader walks a received frame
 * with a position and throws EInvalidFrame in these cases: the header is malformed, a read would
 * pass the end, or a count or string length cannot fit in what is left. Nothing in the bytes marks
 * where one argument ends, so writer and reader must put and get the same fields in the same
 * order.
 */
#include "platform/ipc/Frame.h"

namespace Ipc {

// The first four bytes hold zero until Frame() overwrites them. The header fields follow in the
// order TReader's constructor reads them: 1+1+2+4+4+16 = 28 bytes, which is HeaderSize.
TWriter::TWriter(const THeader& H, TConnection* Connection) : FConnection(Connection) {
    FBytes.reserve(64);
    Put<std::uint32_t>(0);
    Put(static_cast<std::uint8_t>(H.Kind));
    Put(Version);
    Put(H.Method);
    Put(H.Number);
    Put(H.Object);
    PutGuid(H.Interface);
}

void TWriter::PutBytes(const void* P, std::size_t N) {
    const auto* B = static_cast<const std::uint8_t*>(P);
    FBytes.insert(FBytes.end(), B, B + N);
}

void TWriter::PutGuid(const TGUID& G) {
    Put(G.D1);
    Put(G.D2);
    Put(G.D3);
    PutBytes(G.D4, 8);
}

// Null goes out as the count 0xFFFFFFFF, so an empty string (count 0) stays distinct from null.
// The terminating zero is counted up to but not sent.
void TWriter::PutWStr(const char16_t* S) {
    if (!S) {
        Put<std::uint32_t>(0xFFFFFFFF);
        return;
    }
    std::size_t N = 0;
    while (S[N])
        ++N;
    Put(static_cast<std::uint32_t>(N));
    PutBytes(S, N * sizeof(char16_t));
}

std::vector<std::uint8_t>& TWriter::Frame() {
    // The length leaves out its own four bytes, so a frame that is only a header has 32 bytes and
    // announces 28. Call this only after the last argument is written.
    const auto L = static_cast<std::uint32_t>(FBytes.size() - 4);
    std::memcpy(FBytes.data(), &L, 4);
    return FBytes;
}

std::uint32_t AnnouncedLength(const std::uint8_t* Prefix) {
    std::uint32_t L;
    std::memcpy(&L, Prefix, 4);
    if (L < HeaderSize)
        throw EInvalidFrame("frame shorter than its header");
    if (L > MaxFrame)
        throw EInvalidFrame("frame longer than the limit");
    return L;
}

TReader::TReader(const std::uint8_t* P, std::size_t N, TConnection* Connection)
    : FP(P), FN(N), FConnection(Connection) {
    // N < 4 is tested first so AnnouncedLength never reads past P. The announced length must then
    // equal exactly the bytes given after the prefix.
    if (N < 4 || AnnouncedLength(P) != N - 4)
        throw EInvalidFrame("frame length does not match");
    FPos = 4;
    const auto Kind = Get<std::uint8_t>();
    if (Kind < 1 || Kind > 7)
        throw EInvalidFrame("unknown frame kind");
    FHeader.Kind = static_cast<TKind>(Kind);
    if (Get<std::uint8_t>() != Version)
        throw EInvalidFrame("frame of another version");
    FHeader.Method = Get<std::uint16_t>();
    FHeader.Number = Get<std::uint32_t>();
    FHeader.Object = Get<std::uint32_t>();
    FHeader.Interface = GetGuid();
}

const std::uint8_t* TReader::Take(std::size_t N) {
    // N is compared against what remains, not FPos + N against FN, so a huge N cannot overflow the
    // sum.
    if (N > FN - FPos)
        throw EInvalidFrame("frame ends inside an argument");
    const std::uint8_t* P = FP + FPos;
    FPos += N;
    return P;
}

TGUID TReader::GetGuid() {
    TGUID G;
    G.D1 = Get<std::uint32_t>();
    G.D2 = Get<std::uint16_t>();
    G.D3 = Get<std::uint16_t>();
    std::memcpy(G.D4, Take(8), 8);
    return G;
}

bool TReader::GetWStr(std::u16string& S) {
    const auto N = Get<std::uint32_t>();
    S.clear();
    if (N == 0xFFFFFFFF)
        return false;
    // This is checked before resize, so a forged length cannot allocate more than the frame could
    // hold.
    if (N > Remaining() / sizeof(char16_t))
        throw EInvalidFrame("string longer than its frame");
    S.resize(N);
    std::memcpy(S.data(), Take(N * sizeof(char16_t)), N * sizeof(char16_t));
    if (S.find(u'\0') != std::u16string::npos)
        throw EInvalidFrame("string with a zero inside");
    return true;
}

std::uint32_t TReader::GetCount(std::size_t MinSize) {
    const auto N = Get<std::uint32_t>();
    // MinSize 0 skips the check. With 10 bytes left and MinSize 4, any count above 2 throws.
    if (MinSize > 0 && N > Remaining() / MinSize)
        throw EInvalidFrame("count larger than its frame");
    return N;
}

void TReader::ExpectEnd() const {
    if (FPos != FN)
        throw EInvalidFrame("frame longer than its arguments");
}

} // namespace Ipc
