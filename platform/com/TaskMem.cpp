/*
 * Counts task-memory blocks around malloc and free, and can be told to fail a chosen allocation;
 * the wide-string and BSTR helpers are built on top of that. Windows-1252 text is widened byte by
 * byte and narrowed back with surrogate pairs joined. Each string these helpers allocate comes
 * from CoTaskMemAlloc, so it must be released through CoTaskMemFree. BSTRs go through
 * SysFreeString instead, which steps back over their 4-byte prefix.
 */
#include "platform/com/TaskMem.h"

#include "platform/rtl/Cp1252.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> EmUso{0};
std::atomic<long> FalhaNa{0};

// Each allocation counts FalhaNa down by one, and only the allocation that takes it from 1 to 0
// fails. For example, with 2 the next call succeeds (2→1) and the one after fails (1→0). The
// compare-exchange loop keeps each decrement exact when threads allocate at once.
bool DeveFalhar() {
    long N = FalhaNa.load();
    while (N > 0) {
        if (FalhaNa.compare_exchange_weak(N, N - 1))
            return N == 1;
    }
    return false;
}

} // namespace

void* CoTaskMemAlloc(std::size_t Size) {
    if (DeveFalhar())
        return nullptr;
    // A zero-size request still gets a real block, so it is counted and freed like any other.
    void* Block = std::malloc(Size ? Size : 1);
    if (Block)
        ++EmUso;
    return Block;
}

void CoTaskMemFree(void* Block) {
    if (!Block)
        return;
    // Only non-null blocks reach here, which matches the allocator counting only successful
    // allocations.
    --EmUso;
    std::free(Block);
}

long TaskMemEmUso() { return EmUso; }

long TaskMemFalhaNa(long N) { return FalhaNa.exchange(N); }

std::u16string AnsiToWide(std::string_view Ansi) {
    std::u16string W;
    W.reserve(Ansi.size());
    for (char C : Ansi)
        W.push_back(static_cast<char16_t>(Cp1252::ToUnicode(static_cast<std::uint8_t>(C))));
    return W;
}

std::size_t WideLen(LPCWSTR Text) {
    std::size_t N = 0;
    if (Text)
        while (Text[N])
            ++N;
    return N;
}

AnsiString WideToAnsi(LPCWSTR Text) {
    AnsiString A;
    const std::size_t N = WideLen(Text);
    A.reserve(N);
    for (std::size_t I = 0; I < N; ++I) {
        char32_t C = Text[I];
        // A high surrogate followed by a low one is joined into a single code point before the
        // code-page lookup. An unpaired surrogate is looked up on its own and comes out as '?'
        // when the code page has no byte for it.
        if (C >= 0xD800 && C < 0xDC00 && I + 1 < N && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000) {
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
            ++I;
        }
        const int Byte = Cp1252::FromUnicode(C);
        A.push_back(Byte < 0 ? '?' : static_cast<char>(Byte));
    }
    return A;
}

namespace {

LPWSTR CopiaWide(const char16_t* Text, std::size_t N) {
    // This reserves room for N units plus the terminator, so an empty text still yields a valid
    // empty string.
    auto* W = static_cast<LPWSTR>(CoTaskMemAlloc((N + 1) * sizeof(char16_t)));
    if (!W)
        return nullptr;
    if (N)
        std::memcpy(W, Text, N * sizeof(char16_t));
    W[N] = 0;
    return W;
}

} // namespace

LPWSTR TaskMemWide(std::string_view Ansi) {
    const std::u16string W = AnsiToWide(Ansi);
    return CopiaWide(W.data(), W.size());
}

LPWSTR TaskMemWideCopy(LPCWSTR Text) { return CopiaWide(Text, WideLen(Text)); }

// A BSTR points past a 4-byte length (in bytes), as the standard lays it out.
BSTR SysAllocStringLen(LPCWSTR Text, std::size_t Length) {
    auto* Block = static_cast<std::uint8_t*>(CoTaskMemAlloc(4 + (Length + 1) * sizeof(char16_t)));
    if (!Block)
        return nullptr;
    // The prefix holds the length in bytes, not characters, and SysStringLen divides it back. A
    // null Text with a nonzero Length gives that many zero characters.
    const auto Bytes = static_cast<std::uint32_t>(Length * sizeof(char16_t));
    std::memcpy(Block, &Bytes, 4);
    auto* S = reinterpret_cast<BSTR>(Block + 4);
    if (Text && Length)
        std::memcpy(S, Text, Length * sizeof(char16_t));
    else if (Length)
        std::memset(S, 0, Length * sizeof(char16_t));
    S[Length] = 0;
    return S;
}

BSTR SysAllocString(LPCWSTR Text) { return SysAllocStringLen(Text, WideLen(Text)); }

void SysFreeString(BSTR Text) {
    // The block starts 4 bytes before the pointer handed out, at the length prefix.
    if (Text)
        CoTaskMemFree(reinterpret_cast<std::uint8_t*>(Text) - 4);
}

std::size_t SysStringLen(BSTR Text) {
    if (!Text)
        return 0;
    std::uint32_t Bytes;
    std::memcpy(&Bytes, reinterpret_cast<std::uint8_t*>(Text) - 4, 4);
    return Bytes / sizeof(char16_t);
}

BSTR AnsiToBstr(std::string_view Ansi) {
    const std::u16string W = AnsiToWide(Ansi);
    return SysAllocStringLen(W.data(), W.size());
}
