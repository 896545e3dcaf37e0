// TInplaceEdit: text, caret and selection of the grid's editor, its keys, and its painting.
#include "platform/gui/grid/InplaceEdit.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"
#include "platform/gui/grid/CustomGrid.h"

#include <algorithm>

namespace {

// The control characters that KeyPress receives for Ctrl+C, Ctrl+V, Ctrl+X and Backspace.
constexpr char CtrlC = 3, CtrlV = 22, CtrlX = 24, Backspace = 8;
constexpr std::uint32_t AutoScrollInterval = 100; // ms between characters while held past an edge

} // namespace

// The editor starts hidden and out of the tab order, and Move is what shows it. The scroll timer
// stays off until a selecting drag holds the mouse past an edge.
TInplaceEdit::TInplaceEdit(TCustomGrid* AOwner) : TCustomControl(AOwner), FGrid(AOwner), FBorderStyle(bsNone) {
    ControlStyle = {csCaptureMouse, csDoubleClicks};
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(false);
    SetVisible(false);
    SetCursor(crIBeam);
    FScrollTimer = new TTimer(this);
    FScrollTimer->SetEnabled(false);
    FScrollTimer->SetInterval(AutoScrollInterval);
    FScrollTimer->OnTimer = [this](TObject*) { AutoScroll(); };
}

TInplaceEdit::~TInplaceEdit() = default;

// An equal text returns before Change, so the grid is not told of it. Otherwise the caret keeps
// its place, clamped to the new length, and the selection collapses there. For example, a caret at
// 8 with the new text "abc" ends at 3.
void TInplaceEdit::SetText(const AnsiString& Value) {
    if (Value == Caption())
        return;
    StoreText(Value);
    FSelStart = std::min<int>(FSelStart, static_cast<int>(Caption().size()));
    FSelLength = 0;
    FAnchor = FSelStart;
    ScrollCaretIntoView();
    Invalidate();
    Change();
}

// Clamped to 0..length. The selection collapses and the anchor moves with it, so a later Shift
// move extends from here.
void TInplaceEdit::SetSelStart(int Value) {
    FSelStart = std::clamp(Value, 0, static_cast<int>(Caption().size()));
    FSelLength = 0;
    FAnchor = FSelStart;
    ScrollCaretIntoView();
    Invalidate();
}

// Grows rightward from FSelStart, with the anchor at the start, so the caret is the selection's
// end. For example, with a text of 5, a start of 3 and a Value of 10, the length is 2. A negative
// Value gives 0.
void TInplaceEdit::SetSelLength(int Value) {
    FSelLength = std::clamp(Value, 0, static_cast<int>(Caption().size()) - FSelStart);
    FAnchor = FSelStart;
    ScrollCaretIntoView();
    Invalidate();
}

void TInplaceEdit::SelectAll() {
    FSelStart = 0;
    FSelLength = static_cast<int>(Caption().size());
    FAnchor = 0;
    ScrollCaretIntoView();
    Invalidate();
}

void TInplaceEdit::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    Invalidate();
}

// An empty or inverted rectangle hides the editor instead of placing it. BoundsChanged runs before
// the scroll is worked out, so the room a descendant narrows to is the one used.
void TInplaceEdit::Move(const TRect& Loc) {
    if (Loc.Right <= Loc.Left || Loc.Bottom <= Loc.Top) {
        Hide();
        return;
    }
    SetBoundsRect(Loc);
    BoundsChanged();
    ScrollCaretIntoView();
    Show();
    Invalidate();
}

// Uses StoreText, not SetText, so loading a cell never calls Change and never writes back to the
// grid. The text and selection are emptied before GetEditText, which may fire the grid's
// OnGetEditText. FOriginal keeps what Escape restores, and SelectAll makes the first typed
// character replace the whole cell.
void TInplaceEdit::UpdateContents() {
    StoreText({});
    FSelStart = FSelLength = FAnchor = 0;
    const AnsiString Value = FGrid->GetEditText(FGrid->Col(), FGrid->Row());
    StoreText(Value);
    FOriginal = Value;
    SelectAll();
}

// Every change reaches the grid's cell at once, as the class library's editor reports it.
void TInplaceEdit::Change() {
    // A hidden editor reports nothing to the grid.
    if (Visible())
        FGrid->UpdateText();
}

// Read-only ignores every edit. A MaxLength above 0 rejects an edit whole rather than cutting it.
// For example, with MaxLength 5, text "abcd" and caret 4, pasting "xy" makes 6 characters and
// inserts nothing. The caret lands after the inserted text.
void TInplaceEdit::ReplaceSelection(const AnsiString& With) {
    if (FReadOnly)
        return;
    AnsiString Next = Caption();
    Next.replace(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength), With);
    if (FMaxLength > 0 && static_cast<int>(Next.size()) > FMaxLength)
        return;
    StoreText(Next);
    FSelStart += static_cast<int>(With.size());
    FSelLength = 0;
    FAnchor = FSelStart;
    ScrollCaretIntoView();
    Invalidate();
    Change();
}

// Without Extend the selection collapses at To. With Extend the anchor stays and the selection
// spans anchor..To. For example, anchor 4 and To 1 give start 1 and length 3; FSelStart then
// differs from FAnchor, so the caret is at the start.
void TInplaceEdit::MoveCaret(int To, bool Extend) {
    To = std::clamp(To, 0, static_cast<int>(Caption().size()));
    if (!Extend) {
        SetSelStart(To);
        return;
    }
    FSelStart = std::min(FAnchor, To);
    FSelLength = std::abs(FAnchor - To);
    ScrollCaretIntoView();
    Invalidate();
}

// Keys -------------------------------------------------------------------------------------

void TInplaceEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    // With goAlwaysShowEditor, Left/Home and Right/End at the text's edges go to the grid, so they
    // move between cells.
    const TGridOptions Options = FGrid->Options();
    const bool Forward = Options.Contains(goAlwaysShowEditor);
    const bool Ctrl = Shift.Contains(ssCtrl);
    const int Length = static_cast<int>(Caption().size());
    auto SendToGrid = [&] {
        FGrid->KeyDown(Key, Shift);
        Key = 0;
    };
    switch (Key) {
    // Vertical and page keys always belong to the grid.
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT:
        SendToGrid();
        break;
    case VK_ESCAPE: {
        // The grid sees Escape first, and if it sets Key to 0 the editor does nothing more.
        FGrid->KeyDown(Key, Shift);
        if (Key == 0)
            break;
        // Escape gives the cell back the text it had when editing began.
        SetText(FOriginal);
        // An editor that is always shown stays up and selects the restored text. Otherwise the
        // grid hides it.
        if (!Forward)
            FGrid->HideEditor();
        else
            SelectAll();
        Key = 0;
        break;
    }
    case VK_TAB:
        // Alt+Tab is left alone. Any other Tab goes to the grid.
        if (!Shift.Contains(ssAlt))
            SendToGrid();
        break;
    case VK_LEFT: case VK_HOME:
        // Goes to the grid only with Ctrl, or with the caret at 0 and nothing selected; otherwise
        // it moves the caret in the text.
        if (Forward && (Ctrl || (FSelStart == 0 && FSelLength == 0)))
            SendToGrid();
        break;
    case VK_RIGHT: case VK_END:
        if (Forward && (Ctrl || (FSelStart == Length && FSelLength == 0)))
            SendToGrid();
        break;
    case VK_DELETE:
        // Ctrl+Delete goes to the grid, while a plain Delete edits the text below.
        if (Ctrl)
            SendToGrid();
        break;
    default: break;
    }
    if (Key == 0)
        return;
    // The rest go to the grid's OnKeyDown first, then to the editor's own.
    if (FGrid->OnKeyDown && FGrid->CanFire()) {
        // The handle is taken before the handler runs. If OnKeyDown destroys the editor, IsWindow
        // fails and no member is touched afterwards.
        const HWND Self = Handle();
        FGrid->OnKeyDown(FGrid, Key, Shift);
        if (!IsWindow(Self) || Key == 0)
            return;
    }
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    const bool Extend = Shift.Contains(ssShift);
    // With the anchor at the start, the caret is the selection's far end. For example, start 2,
    // length 3 and anchor 2 give a caret of 5.
    const int Caret = FSelStart == FAnchor ? FSelStart + FSelLength : FSelStart;
    switch (Key) {
    // Without Shift, a selection collapses to its left end. Otherwise the caret steps one
    // character left of itself, and MoveCaret clamps it at 0.
    case VK_LEFT: MoveCaret(Extend || FSelLength == 0 ? Caret - 1 : FSelStart, Extend); break;
    case VK_RIGHT: MoveCaret(Extend || FSelLength == 0 ? Caret + 1 : FSelStart + FSelLength, Extend); break;
    case VK_HOME: MoveCaret(0, Extend); break;
    case VK_END: MoveCaret(Length, Extend); break;
    case VK_DELETE:
        // With nothing selected, the character after the caret becomes the selection. At the
        // text's end the selection stays empty, and nothing is removed.
        if (FSelLength == 0 && FSelStart < Length)
            FSelLength = 1;
        ReplaceSelection(AnsiString());
        break;
    // F2 drops the selection and puts the caret after the last character.
    case VK_F2: SetSelStart(Length); break;
    // Returns with Key still set, so unhandled keys go on to whoever called.
    default: return;
    }
    Key = 0;
}

// The grid's KeyPress runs first and may consume the key or destroy the editor. Read-only blocks
// printable bytes, Backspace, paste and cut, but Ctrl+C still copies.
void TInplaceEdit::EditKeyPress(char& Key) {
    const HWND Self = Handle();
    FGrid->KeyPress(Key);
    if (!IsWindow(Self) || Key == 0)
        return;
    const auto Code = static_cast<unsigned char>(Key);
    if (FReadOnly && (Code >= 32 || Key == Backspace || Key == CtrlV || Key == CtrlX)) {
        Key = 0;
        return;
    }
    switch (Key) {
    // Tab and Escape were handled as KeyDown, so their characters insert nothing.
    case '\t': case 27: Key = 0; return;
    // Enter toggles between the whole text selected and the selection collapsed. From all
    // selected, Deselect keeps start 0, so the caret goes to the front.
    case '\r':
        if (FSelStart == 0 && FSelLength == static_cast<int>(Caption().size()))
            Deselect();
        else
            SelectAll();
        Key = 0;
        return;
    default: break;
    }
    TCustomControl::KeyPress(Key);
}

// Runs EditKeyPress first; if the editor is destroyed there or the key is consumed, nothing else
// happens.
void TInplaceEdit::KeyPress(char& Key) {
    const HWND Self = Handle();
    EditKeyPress(Key);
    if (!IsWindow(Self) || Key == 0)
        return;
    switch (Key) {
    case Backspace:
        // With nothing selected, the character before the caret becomes the selection. At position
        // 0 nothing is removed.
        if (FSelLength == 0 && FSelStart > 0) {
            --FSelStart;
            FSelLength = 1;
        }
        ReplaceSelection(AnsiString());
        break;
    case CtrlC:
        if (FSelLength > 0)
            Clipboard()->SetAsText(Caption().substr(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength)));
        break;
    case CtrlX:
        if (FSelLength > 0) {
            Clipboard()->SetAsText(Caption().substr(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength)));
            ReplaceSelection(AnsiString());
        }
        break;
    case CtrlV: {
        // Cut at the first CR or LF. For example, "ab\r\ncd" pastes "ab"; a text without line
        // breaks pastes whole, since find_first_of gives npos.
        AnsiString Pasted = Clipboard()->AsText();
        // A single-line edit takes the clipboard's first line.
        Pasted = Pasted.substr(0, Pasted.find_first_of("\r\n"));
        ReplaceSelection(Pasted);
        break;
    }
    default:
        // Read as unsigned, so bytes 128..255 are inserted as well. Other control characters are
        // dropped, because Key is zeroed either way.
        if (static_cast<unsigned char>(Key) >= 32)
            ReplaceSelection(AnsiString(1, Key));
        break;
    }
    Key = 0;
}

std::uint32_t TInplaceEdit::DialogCode() const {
    // The edit asks for arrow keys and characters. It asks for Tab only when the grid's goTabs
    // lets Tab move between cells.
    std::uint32_t Code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FGrid->Options().Contains(goTabs))
        Code |= DLGC_WANTTAB;
    return Code;
}

// Scrolling, mouse and painting ------------------------------------------------------------

int TInplaceEdit::TextLeft() const { return FBorderStyle == bsNone ? 2 : 3; }

// A border takes one more pixel of margin on each side, and on top, than bsNone.
int TInplaceEdit::TextTop() const { return FBorderStyle == bsNone ? 1 : 2; }

// Never below 1, so a very narrow editor still has a room to scroll within.
int TInplaceEdit::TextRoom() const { return std::max(1, ClientWidth() - 2 * TextLeft()); }

// The canvas takes the control's font on each call, so widths always match the font the text is
// drawn in. A negative Count measures nothing.
int TInplaceEdit::PrefixWidth(int Count) {
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    return C.TextWidth(Caption().substr(0, static_cast<std::size_t>(std::max(0, Count))));
}

int TInplaceEdit::CaretIndex() const { return FSelStart == FAnchor ? FSelStart + FSelLength : FSelStart; }

// For example, with room 100 and the caret at 150 px, the offset becomes 51, drawing the caret at
// 99. If the text then shrinks to 80 px, the clamp to max(0, 81 - 100) resets the offset to 0.
void TInplaceEdit::ScrollCaretIntoView() {
    const int Room = TextRoom();
    const int Caret = PrefixWidth(CaretIndex());
    // The caret is a one-pixel line at its offset: the last column of the room still shows it.
    if (Caret - FTextOffset > Room - 1)
        FTextOffset = Caret - Room + 1;
    if (Caret < FTextOffset)
        FTextOffset = Caret;
    const int Whole = PrefixWidth(static_cast<int>(Caption().size()));
    FTextOffset = std::clamp(FTextOffset, 0, std::max(0, Whole + 1 - Room));
}

TPoint TInplaceEdit::PosFromChar(int Index) {
    // Clamped, so an index out of range gives the text's start or end.
    Index = std::clamp(Index, 0, static_cast<int>(Caption().size()));
    return Point(TextLeft() + PrefixWidth(Index) - FTextOffset, TextTop());
}

// Returns the first character whose horizontal middle lies right of X. A click on a character's
// right half therefore puts the caret after it. Left of the text gives 0, and past it gives the
// length.
int TInplaceEdit::CaretFromX(int X) {
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    const int Left = TextLeft() - FTextOffset;
    for (int I = 0; I < static_cast<int>(Caption().size()); ++I) {
        const int Mid = Left + C.TextWidth(Caption().substr(0, static_cast<std::size_t>(I))) +
                        C.TextWidth(Caption().substr(static_cast<std::size_t>(I), 1)) / 2;
        if (X < Mid)
            return I;
    }
    return static_cast<int>(Caption().size());
}

void TInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A double left click goes to the grid and changes neither the focus nor the caret.
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        FGrid->DblClick();
        return;
    }
    if (CanFocus() && !Focused())
        SetFocus();
    if (Button == mbLeft) {
        // Shift extends from the existing anchor; a plain press collapses the selection at the
        // clicked character.
        MoveCaret(CaretFromX(X), Shift.Contains(ssShift));
        FSelecting = true;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// A drag from a left press selects up to the character under the mouse; past either edge
// that character is out of view, and the text scrolls to bring it in.
void TInplaceEdit::MouseMove(TShiftState Shift, int X, int Y) {
    // The timer runs only while the mouse is left or right of the client area, and stops as soon
    // as the mouse is back inside.
    if (FSelecting && Shift.Contains(ssLeft)) {
        FMouseX = X;
        MoveCaret(CaretFromX(X), true);
        FScrollTimer->SetEnabled(X < 0 || X >= ClientWidth());
    } else if (FSelecting) {
        StopSelecting(); // the button went up where this control did not see it
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TInplaceEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft)
        StopSelecting();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Each tick moves the caret one character toward the side the mouse is on, extending the
// selection. MoveCaret's scroll then brings that character in. A drag that ended, or a mouse back
// inside, stops the timer.
void TInplaceEdit::AutoScroll() {
    if (!FSelecting || (FMouseX >= 0 && FMouseX < ClientWidth())) {
        StopSelecting();
        return;
    }
    MoveCaret(CaretIndex() + (FMouseX < 0 ? -1 : 1), true);
}

void TInplaceEdit::StopSelecting() {
    FSelecting = false;
    FScrollTimer->SetEnabled(false);
}

void TInplaceEdit::WndProc(TMessage& Message) {
    // WM_ACTIVATE never reaches the base control. An active state takes the focus only if the
    // editor is visible and focusable.
    if (Message.Msg == WM_ACTIVATE) {
        if (Message.WParam != WA_INACTIVE && Visible() && CanFocus() && !Focused())
            SetFocus();
        return;
    }
    TCustomControl::WndProc(Message);
    if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS)
        Invalidate(); // the caret and the selection show only while focused
    // A drag that lost the mouse or the focus selects no further.
    if (Message.Msg == WM_KILLFOCUS || Message.Msg == WM_CANCELMODE || Message.Msg == WM_CAPTURECHANGED)
        StopSelecting();
}

// Fills the background and the frame, then draws the text clipped to the room. The selection band
// or the caret is drawn only while focused.
void TInplaceEdit::Paint() {
    TCanvas& C = Canvas();
    const TRect Client = ClientRect();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Color());
    C.FillRect(Client);
    if (FBorderStyle != bsNone) {
        C.Brush().SetColor(clWindowFrame);
        C.FrameRect(Client);
    }
    ScrollCaretIntoView(); // the font or the size may have changed since the last change
    C.Font().Assign(Font());
    const int Top = TextTop();
    // Both a tall and a descending letter, so the height covers the selection band and the caret.
    const int Height = C.TextHeight("Hj");
    // The text is clipped to the room between the margins, as it scrolls under them.
    const TRect Room = Rect(TextLeft(), 0, TextLeft() + TextRoom(), Client.Bottom);
    const int Origin = TextLeft() - FTextOffset;
    C.SetBkMode(TRANSPARENT);
    C.TextRect(Room, Origin, Top, Caption());
    if (!Focused())
        return;
    if (FSelLength > 0) {
        const AnsiString Selected = Caption().substr(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength));
        const int X = Origin + PrefixWidth(FSelStart);
        // The band is clipped to the room. A selection scrolled wholly out of view draws nothing.
        const TRect Band = Rect(std::max(X, Room.Left), Top, std::min(X + C.TextWidth(Selected), Room.Right), Top + Height);
        if (Band.Right <= Band.Left)
            return;
        C.Brush().SetColor(clHighlight);
        C.FillRect(Band);
        C.Font().SetColor(clHighlightText);
        C.SetBkMode(TRANSPARENT);
        // The selected characters are drawn again over the band from the same X, in the highlight
        // text colour, so they sit over the first drawing.
        C.TextRect(Band, X, Top, Selected);
        return;
    }
    const int X = Origin + PrefixWidth(FSelStart);
    C.Brush().SetColor(Font().Color());
    // The caret is a one-pixel column, in the font's colour, of one line's height.
    C.FillRect(Rect(X, Top, X + 1, Top + Height));
}
