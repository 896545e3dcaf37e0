// TMemo over a QPlainTextEdit: the lines are kept here and written through to the window; what
// the user types is read back into them.
#include "platform/gui/Memo.h"

#include "platform/gui/WinControl_p.h"

#include <QPlainTextEdit>

#include <vector>

using namespace GuiPrivate;

namespace {

// Used when the window is made and again on every later ReadOnly or WordWrap change, so both paths
// set the widget the same way; with word wrap on, lines wrap at the widget's width, otherwise they
// run past it.
void ApplyOptionsTo(QPlainTextEdit* Edit, bool ReadOnly, bool WordWrap) {
    Edit->setReadOnly(ReadOnly);
    Edit->setLineWrapMode(WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

} // namespace

// Every change made in code goes through LinesChanged, which rewrites the whole window text; Take
// is the only way in that skips it, for text that came from the window itself.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TMemo& Owner) : FOwner(Owner) {}

    int Count() const override { return static_cast<int>(FLines.size()); }
    AnsiString Get(int Index) const override { return At(Index); }
    void Put(int Index, std::string_view S) override {
        At(Index) = AnsiString(S);
        FOwner.LinesChanged();
    }
    void Insert(int Index, std::string_view S) override {
        // Index may equal Count, which appends after the last line.
        if (Index < 0 || Index > Count())
            IndexError(Index);
        FLines.insert(FLines.begin() + Index, AnsiString(S));
        FOwner.LinesChanged();
    }
    void Delete(int Index) override {
        (void)At(Index);
        FLines.erase(FLines.begin() + Index);
        FOwner.LinesChanged();
    }
    void Clear() override {
        FLines.clear();
        FOwner.LinesChanged();
    }
    // One change for the whole text, not one per line.
    void SetText(std::string_view Value) override {
        // Split by TStringList's rules and swapped in whole, so the window is rewritten and Change
        // runs once.
        TStringList Split;
        Split.SetText(Value);
        FLines.clear();
        for (int I = 0; I < Split.Count(); ++I)
            FLines.push_back(Split[I]);
        FOwner.LinesChanged();
    }

    // What the user typed, without telling the window again.
    void Take(const AnsiString& Typed) {
        TStringList Split;
        Split.SetText(Typed);
        FLines.clear();
        for (int I = 0; I < Split.Count(); ++I)
            FLines.push_back(Split[I]);
    }

    // The window's text: lines joined by line breaks, no break after the last.
    AnsiString Joined() const {
        // Lines "a" and "b" give "a\nb", the form the window's plain text uses.
        AnsiString Text;
        for (std::size_t I = 0; I < FLines.size(); ++I)
            Text += (I ? "\n" : "") + FLines[I];
        return Text;
    }

private:
    const AnsiString& At(int Index) const {
        if (Index < 0 || Index >= Count())
            IndexError(Index);
        return FLines[static_cast<std::size_t>(Index)];
    }
    // Reuses the const overload's range check; casting const away is valid because the list itself
    // is not const.
    AnsiString& At(int Index) { return const_cast<AnsiString&>(std::as_const(*this).At(Index)); }

    TMemo& FOwner;
    std::vector<AnsiString> FLines;
};

// The lines exist before any window, so lines set early are shown once CreateWidget runs.
TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), FLines(std::make_unique<TMemoStrings>(*this)) {
    SetTabStop(true);
    ControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

TStrings& TMemo::Lines() {
    return *FLines;
}

const TStrings& TMemo::Lines() const {
    return *FLines;
}

AnsiString TMemo::Text() const {
    return FLines->Text();
}

void TMemo::SetText(const AnsiString& Value) {
    FLines->SetText(Value);
}

QWidget* TMemo::CreateWidget() {
    auto* Edit = new QPlainTextEdit;
    Edit->setFocusPolicy(Qt::StrongFocus);
    Edit->setPlainText(ToQString(FLines->Joined()));
    // Each user edit copies the whole text back into the lines and sets Modified.
    QObject::connect(Edit, &QPlainTextEdit::textChanged, Edit, [this, Edit] {
        Guard([&] {
            FLines->Take(FromQString(Edit->toPlainText()));
            Modified = true;
            Change();
        });
    });
    ApplyOptionsTo(Edit, FReadOnly, FWordWrap);
    return Edit;
}

void TMemo::ApplyOptions() {
    // Before the window exists the flags are only stored; CreateWidget applies them.
    if (HandleAllocated())
        ApplyOptionsTo(static_cast<QPlainTextEdit*>(Widget()), FReadOnly, FWordWrap);
}

void TMemo::LinesChanged() {
    if (HandleAllocated()) {
        auto* Edit = static_cast<QPlainTextEdit*>(Widget());
        // Blocks textChanged while the text is replaced, so a change made in code neither runs
        // Take nor sets Modified; Change is then called once below.
        const QSignalBlocker Quiet(Edit);
        Edit->setPlainText(ToQString(FLines->Joined()));
    }
    Change();
}

void TMemo::SetReadOnly(bool Value) {
    FReadOnly = Value;
    ApplyOptions();
}

void TMemo::SetWordWrap(bool Value) {
    FWordWrap = Value;
    ApplyOptions();
}

void TMemo::Change() {
    // Reached both from typing and from changes made in code.
    if (OnChange && CanFire())
        OnChange(this);
}
