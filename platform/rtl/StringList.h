// TStrings and TStringList: the class library's lists of Windows-1252 lines, each with an
// object pointer it does not own. TStrings is the base that list boxes, memos and combo boxes
// give their items through; TStringList keeps its own lines.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class TStream;

enum TDuplicates : std::uint8_t { dupIgnore, dupAccept, dupError };

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TStrings : public TObject {
public:
    ~TStrings() override;

    // What a descendant keeps. Indexes out of 0 .. Count - 1 raise EStringListError
    // ("List index out of bounds (n)").
    virtual int Count() const = 0;
    virtual AnsiString Get(int Index) const = 0;
    virtual void Put(int Index, std::string_view S);
    virtual TObject* GetObject(int Index) const;
    virtual void PutObject(int Index, TObject* AObject);
    virtual void Insert(int Index, std::string_view S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    AnsiString Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, std::string_view S) { Put(Index, S); }
    AnsiString operator[](int Index) const { return Get(Index); }
    TObject* Objects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

    virtual int Add(std::string_view S);
    virtual int AddObject(std::string_view S, TObject* AObject);
    void InsertObject(int Index, std::string_view S, TObject* AObject);
    void AddStrings(const TStrings& Strings);
    virtual void Assign(const TStrings& Source);
    bool Equals(const TStrings& Other) const;
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);

    // Case-insensitive, as the class library's; -1 when absent.
    virtual int IndexOf(std::string_view S) const;
    int IndexOfName(std::string_view Name) const;
    int IndexOfObject(const TObject* AObject) const;

    // Every line followed by CR LF. Setting splits at CR LF, LF or CR; a last line break
    // makes no empty line.
    AnsiString Text() const;
    virtual void SetText(std::string_view Value);

    // Lines joined by Delimiter; a line holding a blank, a control character, QuoteChar or
    // Delimiter is quoted, its quotes doubled; a list of one empty line gives two quotes.
    // Reading splits at Delimiter and at blanks outside quotes.
    AnsiString DelimitedText() const;
    void SetDelimitedText(std::string_view Value);
    // DelimitedText with "," and '"'.
    AnsiString CommaText() const;
    void SetCommaText(std::string_view Value);

    // "name=value" lines.
    AnsiString Names(int Index) const;      // "" for a line without the separator
    AnsiString Values(std::string_view Name) const;
    void SetValues(std::string_view Name, std::string_view Value); // "" removes the line
    AnsiString ValueFromIndex(int Index) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;
    void LoadFromFile(std::string_view FileName); // EFOpenError
    void SaveToFile(std::string_view FileName);   // atomically; EFCreateError, EWriteError

    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';

protected:
    // Names compare as IndexOf does; TStringList makes it follow CaseSensitive.
    virtual int CompareStrings(std::string_view S1, std::string_view S2) const;
    virtual void SetUpdateState(bool Updating);
    [[noreturn]] static void IndexError(int Index);

private:
    int FUpdateCount = 0;
};

// BeginUpdate now and EndUpdate when the scope ends, also when it ends by an exception.
class TUpdateScope {
public:
    explicit TUpdateScope(TStrings& List) : FList(List) { FList.BeginUpdate(); }
    ~TUpdateScope() { FList.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TStrings& FList;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(const TStringList& Other);
    TStringList& operator=(const TStringList& Other);

    int Count() const override { return static_cast<int>(FItems.size()); }
    AnsiString Get(int Index) const override;
    void Put(int Index, std::string_view S) override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void Insert(int Index, std::string_view S) override;
    void Delete(int Index) override;
    void Clear() override;
    int AddObject(std::string_view S, TObject* AObject) override;
    void Exchange(int Index1, int Index2) override;
    int IndexOf(std::string_view S) const override;

    // A sorted list keeps its lines in CompareStrings order; Insert, Put, Exchange and Move
    // raise EStringListError on it ("Operation not allowed on sorted list").
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // On a sorted list: where S is or would go (the first of equal lines); true when found.
    bool Find(std::string_view S, int& Index) const;
    virtual void Sort();
    // Stable: equal lines keep their order.
    void CustomSort(const std::function<int(const TStringList& List, int Index1, int Index2)>& Compare);

    // How Add treats a line already in a sorted list (ignored, added, or EStringListError
    // "String list does not allow duplicates").
    TDuplicates Duplicates = dupIgnore;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    int CompareStrings(std::string_view S1, std::string_view S2) const override;
    void SetUpdateState(bool Updating) override;
    void Changing();
    void Changed();

private:
    struct TItem {
        AnsiString String;
        TObject* Object = nullptr;
    };
    void InsertItem(int Index, std::string_view S, TObject* AObject);
    void CheckIndex(int Index) const;
    void CheckUnsorted() const;

    std::vector<TItem> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
};
