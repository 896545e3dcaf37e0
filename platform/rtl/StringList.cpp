// TStrings and TStringList.
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>

// --- TStrings ------------------------------------------------------------------------------


TStrings::~TStrings() = default;

// Always throws, so callers can treat a bad index as ending the call; Index 5 gives "List index
// out of bounds (5)".
void TStrings::IndexError(int Index) {
    throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// The object is fetched before Delete removes it, then reinserted with the new string at the same
// index. Both steps run inside one update scope, so the change reads as a single update.
void TStrings::Put(int Index, std::string_view S) {
    TObject* const Object = GetObject(Index);
    const TUpdateScope Scope(*this);
    Delete(Index);
    InsertObject(Index, S, Object);
}

// The base keeps no objects: GetObject answers null and PutObject drops its argument, so a
// descendant that stores objects overrides both.
TObject* TStrings::GetObject(int) const {
    return nullptr;
}

void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(std::string_view S) {
    return AddObject(S, nullptr);
}

// Appends at the current count and returns that index. TStringList overrides this to place lines
// in a sorted list.
int TStrings::AddObject(std::string_view S, TObject* AObject) {
    const int Index = Count();
    InsertObject(Index, S, AObject);
    return Index;
}

// Insert comes first so that PutObject's index names the new line.
void TStrings::InsertObject(int Index, std::string_view S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings& Strings) {
    const TUpdateScope Scope(*this);
    for (int I = 0; I < Strings.Count(); ++I)
        AddObject(Strings.Get(I), Strings.GetObject(I));
}

// Returning early matters for self-assignment, since Clear would otherwise empty the source before
// AddStrings reads it. The delimiter settings are copied before the lines.
void TStrings::Assign(const TStrings& Source) {
    if (&Source == this)
        return;
    const TUpdateScope Scope(*this);
    Clear();
    Delimiter = Source.Delimiter;
    QuoteChar = Source.QuoteChar;
    NameValueSeparator = Source.NameValueSeparator;
    AddStrings(Source);
}

// Lines are compared exactly with !=, not through CompareStrings, and objects are ignored.
bool TStrings::Equals(const TStrings& Other) const {
    if (Count() != Other.Count())
        return false;
    for (int I = 0; I < Count(); ++I)
        if (Get(I) != Other.Get(I))
            return false;
    return true;
}

// S1 and O1 are saved first because the Put and PutObject on Index1 overwrite them before Index2
// receives them.
void TStrings::Exchange(int Index1, int Index2) {
    const TUpdateScope Scope(*this);
    const AnsiString S1 = Get(Index1);
    TObject* const O1 = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, S1);
    PutObject(Index2, O1);
}

// The line is deleted before it is inserted, so NewIndex counts in the shortened list. For a,b,c,
// Move(0,2) deletes to b,c and then inserts to give b,c,a.
void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex)
        return;
    const TUpdateScope Scope(*this);
    const AnsiString S = Get(CurIndex);
    TObject* const Object = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, S, Object);
}

// The base comparison ignores case. TStringList overrides it.
int TStrings::CompareStrings(std::string_view S1, std::string_view S2) const {
    return AnsiCompareText(S1, S2);
}

int TStrings::IndexOf(std::string_view S) const {
    for (int I = 0; I < Count(); ++I)
        if (CompareStrings(Get(I), S) == 0)
            return I;
    return -1;
}

// A name is the text before the first separator. A line without the separator never matches, even
// when Name is empty.
int TStrings::IndexOfName(std::string_view Name) const {
    for (int I = 0; I < Count(); ++I) {
        const AnsiString Line = Get(I);
        const std::size_t Sep = Line.find(NameValueSeparator);
        if (Sep != AnsiString::npos && CompareStrings(std::string_view(Line).substr(0, Sep), Name) == 0)
            return I;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
    for (int I = 0; I < Count(); ++I)
        if (GetObject(I) == AObject)
            return I;
    return -1;
}

// Every line, the last included, is followed by CRLF, so an empty list gives empty text.
AnsiString TStrings::Text() const {
    AnsiString Out;
    for (int I = 0; I < Count(); ++I) {
        Out += Get(I);
        Out += "\r\n";
    }
    return Out;
}

// Breaks may be CRLF, LF or a lone CR, so "a\r\nb\nc" gives a, b, c. A trailing break adds no
// empty line, and "a\r\n\r\nb" gives a, an empty line, b. Only CR followed by LF counts as one
// break; "\n\r" gives two empty lines.
void TStrings::SetText(std::string_view Value) {
    const TUpdateScope Scope(*this);
    Clear();
    std::size_t Start = 0;
    while (Start < Value.size()) {
        std::size_t End = Value.find_first_of("\r\n", Start);
        if (End == std::string_view::npos)
            End = Value.size();
        Add(Value.substr(Start, End - Start));
        Start = End;
        if (Start < Value.size() && Value[Start] == '\r')
            ++Start;
        if (Start < Value.size() && Value[Start] == '\n')
            ++Start;
    }
}

// Any byte up to space (controls and space), the quote or the delimiter forces quoting. The
// unsigned cast keeps bytes above 127 from counting as controls.
static bool NeedsQuotes(std::string_view S, char QuoteChar, char Delimiter) {
    return std::any_of(S.begin(), S.end(), [&](char C) {
        return static_cast<unsigned char>(C) <= ' ' || C == QuoteChar || C == Delimiter;
    });
}

// Embedded quotes are doubled: with '"', a"b becomes "a""b".
static AnsiString Quoted(std::string_view S, char QuoteChar) {
    AnsiString Out(1, QuoteChar);
    for (const char C : S) {
        Out += C;
        if (C == QuoteChar)
            Out += C;
    }
    Out += QuoteChar;
    return Out;
}

// A single empty line is written as two quote characters, because an empty result would split back
// into no lines at all. Items are joined with the bare delimiter, so {"a b","c"} with ',' and '"'
// gives "a b",c.
static AnsiString JoinDelimited(const TStrings& List, char Delimiter, char QuoteChar) {
    if (List.Count() == 1 && List.Get(0).empty())
        return AnsiString(2, QuoteChar);
    AnsiString Out;
    for (int I = 0; I < List.Count(); ++I) {
        if (I > 0)
            Out += Delimiter;
        const AnsiString S = List.Get(I);
        Out += NeedsQuotes(S, QuoteChar, Delimiter) ? Quoted(S, QuoteChar) : S;
    }
    return Out;
}

// Leading blanks are skipped. An unquoted item ends at a blank as well as at the delimiter, so "a
// b" splits into a and b, and "a, b" into a and b. Two delimiters in a row give an empty item:
// "a,,b" gives a, an empty item, b.
static void SplitDelimited(TStrings& List, std::string_view Value, char Delimiter, char QuoteChar) {
    const auto IsBlank = [](char C) { return C != '\0' && static_cast<unsigned char>(C) <= ' '; };
    std::size_t P = 0;
    while (P < Value.size() && IsBlank(Value[P]))
        ++P;
    while (P < Value.size()) {
        AnsiString Item;
        if (Value[P] == QuoteChar) {
            // Doubled quotes stand for one; an unclosed quote runs to the end of the text.
            for (++P; P < Value.size(); ++P) {
                if (Value[P] == QuoteChar) {
                    if (P + 1 < Value.size() && Value[P + 1] == QuoteChar) {
                        Item += QuoteChar;
                        ++P;
                        continue;
                    }
                    ++P;
                    break;
                }
                Item += Value[P];
            }
        } else {
            const std::size_t Start = P;
            while (P < Value.size() && static_cast<unsigned char>(Value[P]) > ' ' && Value[P] != Delimiter)
                ++P;
            Item = AnsiString(Value.substr(Start, P - Start));
        }
        List.Add(Item);
        while (P < Value.size() && IsBlank(Value[P]))
            ++P;
        // A delimiter that is the last byte adds an empty item, because the loop ends without
        // another pass: "a," gives a and an empty item.
        if (P < Value.size() && Value[P] == Delimiter) {
            if (P + 1 == Value.size())
                List.Add("");
            do
                ++P;
            while (P < Value.size() && IsBlank(Value[P]));
        }
    }
}

// Uses the list's own Delimiter and QuoteChar. CommaText below ignores them.
AnsiString TStrings::DelimitedText() const {
    return JoinDelimited(*this, Delimiter, QuoteChar);
}

void TStrings::SetDelimitedText(std::string_view Value) {
    const TUpdateScope Scope(*this);
    Clear();
    SplitDelimited(*this, Value, Delimiter, QuoteChar);
}

// Always uses a comma and a double quote, whatever Delimiter and QuoteChar hold.
AnsiString TStrings::CommaText() const {
    return JoinDelimited(*this, ',', '"');
}

void TStrings::SetCommaText(std::string_view Value) {
    const TUpdateScope Scope(*this);
    Clear();
    SplitDelimited(*this, Value, ',', '"');
}

// Empty when the line has no separator.
AnsiString TStrings::Names(int Index) const {
    const AnsiString Line = Get(Index);
    const std::size_t Sep = Line.find(NameValueSeparator);
    return Sep == AnsiString::npos ? AnsiString() : Line.substr(0, Sep);
}

AnsiString TStrings::Values(std::string_view Name) const {
    const int Index = IndexOfName(Name);
    return Index < 0 ? AnsiString() : ValueFromIndex(Index);
}

// An empty Value deletes the named line, if there is one, instead of storing "Name=". Otherwise
// the line is rebuilt from Name as given, so a matched line's name takes the caller's casing.
void TStrings::SetValues(std::string_view Name, std::string_view Value) {
    const int Index = IndexOfName(Name);
    if (Value.empty()) {
        if (Index >= 0)
            Delete(Index);
        return;
    }
    AnsiString Line(Name);
    Line += NameValueSeparator;
    Line += Value;
    if (Index < 0)
        Add(Line);
    else
        Put(Index, Line);
}

// Everything after the first separator: "a=b=c" gives "b=c".
AnsiString TStrings::ValueFromIndex(int Index) const {
    const AnsiString Line = Get(Index);
    const std::size_t Sep = Line.find(NameValueSeparator);
    return Sep == AnsiString::npos ? AnsiString() : Line.substr(Sep + 1);
}

// The state changes while the count is 0, so the notifications they send go out.
void TStrings::BeginUpdate() {
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

// Calls beyond the matching BeginUpdate are ignored at zero. The count reaches 0 before
// SetUpdateState(false), so the final notification is not suppressed.
void TStrings::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        SetUpdateState(false);
}

// The base does nothing. TStringList turns these calls into its change events.
void TStrings::SetUpdateState(bool) {}

// Reads from the current position to the end in a single Read. A negative remainder is clamped to
// 0, and a short or failed read keeps only the bytes actually read.
void TStrings::LoadFromStream(TStream& Stream) {
    const std::int64_t Size = Stream.Size() - Stream.Position();
    AnsiString Bytes(static_cast<std::size_t>(std::max<std::int64_t>(Size, 0)), '\0');
    Bytes.resize(static_cast<std::size_t>(
        std::max(0, Stream.Read(Bytes.data(), static_cast<std::int32_t>(Bytes.size())))));
    SetText(Bytes);
}

void TStrings::SaveToStream(TStream& Stream) const {
    Stream.WriteBuffer(Text());
}

void TStrings::LoadFromFile(std::string_view FileName) {
    // Other readers may share the file, but writers are denied while it loads.
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(File);
}

void TStrings::SaveToFile(std::string_view FileName) {
    // Writes the Text form, so the file ends with CRLF after its last line.
    SaveFileSafely(FileName, Text());
}

// --- TStringList ---------------------------------------------------------------------------

TStringList::TStringList(const TStringList& Other)
    : TStrings(Other), Duplicates(Other.Duplicates), FItems(Other.FItems), FSorted(Other.FSorted),
      FCaseSensitive(Other.FCaseSensitive) {}

TStringList& TStringList::operator=(const TStringList& Other) {
    if (this != &Other) {
        // Unsorted while the lines come over, so none is dropped as a duplicate or reordered.
        FSorted = false;
        Assign(Other);
        Duplicates = Other.Duplicates;
        FCaseSensitive = Other.FCaseSensitive;
        FSorted = Other.FSorted;
    }
    return *this;
}

// Valid indexes run from 0 to Count()-1.
void TStringList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
}

// Guards Put, Insert and Exchange, which could place a line out of order. Delete and PutObject are
// not guarded.
void TStringList::CheckUnsorted() const {
    if (FSorted)
        throw EStringListError("Operation not allowed on sorted list");
}

// While any update is open the event is held back. SetUpdateState fires it once, at the outermost
// BeginUpdate and EndUpdate.
void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}

AnsiString TStringList::Get(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<std::size_t>(Index)].String;
}

// Replaces the string in place and keeps the object. Unlike the base, it does no delete and
// reinsert.
void TStringList::Put(int Index, std::string_view S) {
    CheckUnsorted();
    CheckIndex(Index);
    Changing();
    FItems[static_cast<std::size_t>(Index)].String = AnsiString(S);
    Changed();
}

TObject* TStringList::GetObject(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<std::size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FItems[static_cast<std::size_t>(Index)].Object = AObject;
    Changed();
}

// Does no index or sort checks, so callers validate. Index equal to Count() appends.
void TStringList::InsertItem(int Index, std::string_view S, TObject* AObject) {
    Changing();
    FItems.insert(FItems.begin() + Index, TItem{AnsiString(S), AObject});
    Changed();
}

// Count() itself is accepted here and means append.
void TStringList::Insert(int Index, std::string_view S) {
    CheckUnsorted();
    if (Index < 0 || Index > Count())
        IndexError(Index);
    InsertItem(Index, S, nullptr);
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    Changing();
    FItems.erase(FItems.begin() + Index);
    Changed();
}

// An empty list returns without firing either event.
void TStringList::Clear() {
    if (FItems.empty())
        return;
    Changing();
    FItems.clear();
    Changed();
}

// Unsorted lists append. Sorted lists use Find's insertion point, the first line not less than S,
// so [a,c] plus b inserts at 1. An equal line is skipped (returning its index) under dupIgnore,
// throws under dupError, and otherwise is inserted before the existing equal lines.
int TStringList::AddObject(std::string_view S, TObject* AObject) {
    int Index = Count();
    if (FSorted && Find(S, Index)) {
        if (Duplicates == dupIgnore)
            return Index;
        if (Duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(Index, S, AObject);
    return Index;
}

// Swaps whole items, objects included, under one pair of change events.
void TStringList::Exchange(int Index1, int Index2) {
    CheckUnsorted();
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FItems[static_cast<std::size_t>(Index1)], FItems[static_cast<std::size_t>(Index2)]);
    Changed();
}

// A sorted list uses a binary search that finds the first equal line. An unsorted one falls back
// to the linear scan.
int TStringList::IndexOf(std::string_view S) const {
    if (!FSorted)
        return TStrings::IndexOf(S);
    int Index = 0;
    return Find(S, Index) ? Index : -1;
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Only valid on a sorted list. Index always receives the insertion point, even on a miss: [a,c]
// with b gives Index 1 and false.
bool TStringList::Find(std::string_view S, int& Index) const {
    const auto It = std::lower_bound(FItems.begin(), FItems.end(), S, [&](const TItem& Item, std::string_view Key) {
        return CompareStrings(Item.String, Key) < 0;
    });
    Index = static_cast<int>(It - FItems.begin());
    return It != FItems.end() && CompareStrings(It->String, S) == 0;
}

void TStringList::Sort() {
    // Compares with CompareStrings, so the order follows FCaseSensitive.
    CustomSort([](const TStringList& List, int A, int B) {
        return List.CompareStrings(List.FItems[static_cast<std::size_t>(A)].String,
                                   List.FItems[static_cast<std::size_t>(B)].String);
    });
}

// Lists under two items return without events. A negative Compare puts A first, and stable_sort
// keeps tied lines in their current order. Items are moved into the new vector, not copied.
void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& Compare) {
    if (FItems.size() < 2)
        return;
    Changing();
    // Sort indexes so Compare sees the list as it stands, then apply the permutation.
    std::vector<int> Order(FItems.size());
    for (std::size_t I = 0; I < Order.size(); ++I)
        Order[I] = static_cast<int>(I);
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return Compare(*this, A, B) < 0; });
    std::vector<TItem> Sorted;
    Sorted.reserve(FItems.size());
    for (const int I : Order)
        Sorted.push_back(std::move(FItems[static_cast<std::size_t>(I)]));
    FItems = std::move(Sorted);
    Changed();
}

// The list is sorted before the flag is set. Turning sorting off leaves the order as it is.
void TStringList::SetSorted(bool Value) {
    if (FSorted == Value)
        return;
    if (Value)
        Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value)
        return;
    // The flag changes before Sort, so the new comparison does the sorting. An order that holds
    // under one comparison need not hold under the other.
    FCaseSensitive = Value;
    if (FSorted)
        Sort();
}
