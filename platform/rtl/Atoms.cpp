// The global atom table: one slot per string atom, a map from the upper-cased name to its
// slot, both behind one lock.
#include "platform/rtl/Atoms.h"

#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Slots = 0x10000 - MinStringAtom;

struct TAtomSlot {
    AnsiString Name;
    int References = 0;
};

struct TAtomTable {
    std::mutex Lock;
    std::vector<TAtomSlot> Slot = std::vector<TAtomSlot>(Slots);
    std::unordered_map<AnsiString, int> ByKey;
    int Next = 0; // where the search for a free slot starts
};

TAtomTable& Table() {
    static TAtomTable Instance;
    return Instance;
}

bool ValidName(std::string_view Name) { return !Name.empty() && Name.size() <= MaxAtomName; }

// The number of an integer atom's name: "#" and decimal digits only; -1 for a name that is
// a string atom's, 0 for one whose number no atom can have.
int IntegerName(std::string_view Name) {
    if (Name.size() < 2 || Name[0] != '#')
        return -1;
    long Value = 0;
    for (const char C : Name.substr(1)) {
        if (C < '0' || C > '9')
            return -1;
        Value = std::min(Value * 10 + (C - '0'), 0x10000L);
    }
    return Value >= 1 && Value <= MaxIntegerAtom ? static_cast<int>(Value) : 0;
}

// The slot of an atom, or -1 for a number that is not a string atom.
int SlotOf(ATOM Atom) { return Atom >= MinStringAtom ? Atom - MinStringAtom : -1; }

} // namespace

ATOM GlobalAddAtom(std::string_view Name) {
    if (!ValidName(Name))
        return 0;
    if (const int Integer = IntegerName(Name); Integer >= 0)
        return static_cast<ATOM>(Integer);
    TAtomTable& T = Table();
    const AnsiString Key = AnsiUpperCase(Name);
    const std::lock_guard Guard(T.Lock);
    if (const auto Found = T.ByKey.find(Key); Found != T.ByKey.end()) {
        ++T.Slot[Found->second].References;
        return static_cast<ATOM>(MinStringAtom + Found->second);
    }
    for (int Tried = 0; Tried < Slots; ++Tried) {
        const int I = (T.Next + Tried) % Slots;
        if (T.Slot[I].References != 0)
            continue;
        T.Slot[I] = TAtomSlot{AnsiString(Name), 1};
        T.ByKey.emplace(Key, I);
        T.Next = (I + 1) % Slots;
        return static_cast<ATOM>(MinStringAtom + I);
    }
    return 0;
}

ATOM GlobalFindAtom(std::string_view Name) {
    if (!ValidName(Name))
        return 0;
    if (const int Integer = IntegerName(Name); Integer >= 0)
        return static_cast<ATOM>(Integer);
    TAtomTable& T = Table();
    const AnsiString Key = AnsiUpperCase(Name);
    const std::lock_guard Guard(T.Lock);
    const auto Found = T.ByKey.find(Key);
    return Found == T.ByKey.end() ? 0 : static_cast<ATOM>(MinStringAtom + Found->second);
}

ATOM GlobalDeleteAtom(ATOM Atom) {
    if (Atom >= 1 && Atom <= MaxIntegerAtom)
        return 0;
    const int I = SlotOf(Atom);
    if (I < 0)
        return Atom;
    TAtomTable& T = Table();
    const std::lock_guard Guard(T.Lock);
    TAtomSlot& S = T.Slot[I];
    if (S.References == 0)
        return Atom;
    if (--S.References == 0) {
        T.ByKey.erase(AnsiUpperCase(S.Name));
        S.Name.clear();
    }
    return 0;
}

namespace {

unsigned CopyName(std::string_view Name, char* Buffer, int Size) {
    const std::size_t N = std::min(Name.size(), static_cast<std::size_t>(Size - 1));
    std::memcpy(Buffer, Name.data(), N);
    Buffer[N] = 0;
    return static_cast<unsigned>(N);
}

} // namespace

unsigned GlobalGetAtomName(ATOM Atom, char* Buffer, int Size) {
    if (Atom == 0 || !Buffer || Size <= 0)
        return 0;
    if (Atom <= MaxIntegerAtom)
        return CopyName("#" + std::to_string(Atom), Buffer, Size);
    const int I = SlotOf(Atom);
    TAtomTable& T = Table();
    const std::lock_guard Guard(T.Lock);
    const TAtomSlot& S = T.Slot[I];
    if (S.References == 0)
        return 0;
    return CopyName(S.Name, Buffer, Size);
}

void ResetGlobalAtoms() {
    TAtomTable& T = Table();
    const std::lock_guard Guard(T.Lock);
    T.Slot.assign(Slots, TAtomSlot{});
    T.ByKey.clear();
    T.Next = 0;
}
