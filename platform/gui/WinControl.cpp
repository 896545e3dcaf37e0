// TWinControl: children, alignment, focus and keyboard in the class library's order.
#include "platform/gui/WinControl.h"

#include "platform/gui/Form.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Exceptions.h"

#include <QScrollBar>

#include <algorithm>

using namespace GuiPrivate;

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), FImpl(std::make_unique<TWinControlImpl>(this)) {}

// Later steps depend on csDestroying being in ComponentState: RemoveControl and Realign skip their
// relayout while it is set.
TWinControl::~TWinControl() {
    Destroying();
    // What this control owns goes first, while its window is still whole; children owned
    // by others are left without a parent, as the class library leaves them.
    DestroyComponents();
    // RemoveControl always erases the control it is given, so taking the back each time empties
    // the list and the loop ends.
    while (!FControls.empty())
        RemoveControl(FControls.back());
    if (Parent())
        Parent()->RemoveControl(this);
    ForgetControl(this);
    // The impl goes before TControl's destructor runs, so the rest of teardown no longer reaches
    // this control's widget.
    FImpl.reset();
}

// The widget is made on the first call. After it is registered, parented and placed, each change
// hook runs once to push text, font, colour, cursor and hint onto it. Only a parented widget has
// its visibility set here; a top-level one stays hidden, as Qt leaves new windows.
HWND TWinControl::Handle() {
    if (!FImpl->Widget) {
        QWidget* W = CreateWidget();
        FImpl->Widget = W;
        FImpl->Handle = RegisterHandle(this);
        W->installEventFilter(FImpl.get());
        W->setEnabled(Enabled());
        if (Parent())
            W->setParent(Parent()->Widget());
        PlaceWidget();
        WidgetCreated();
        TextChanged();
        FontChanged();
        ColorChanged();
        CursorChanged();
        HintChanged();
        if (Parent())
            W->setVisible(Visible());
    }
    return FImpl->Handle;
}

bool TWinControl::HandleAllocated() const {
    return !FImpl->Widget.isNull();
}

QWidget* TWinControl::Widget() {
    HandleNeeded();
    return FImpl->Widget;
}

// Creating the handle is the one change a reader may cause, so this is where constness ends.
const QWidget* TWinControl::Widget() const { return const_cast<TWinControl*>(this)->Widget(); }

QWidget* TWinControl::CreateWidget() {
    return new ZentWidget(this);
}

void TWinControl::PlaceWidget() {
    if (HandleAllocated())
        FImpl->Widget->setGeometry(Left(), Top(), Width(), Height());
}

// A control that already has this parent is skipped, so inserting twice does not list it twice. A
// windowed child joins the end of the tab order, and placing it makes both widgets.
void TWinControl::InsertControl(TControl* AControl) {
    if (AControl->FParent == this)
        return;
    FControls.push_back(AControl);
    AControl->FParent = this;
    if (auto* Win = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.push_back(Win);
        ReparentChildWidget(Win);
    }
    // A child that follows its parent's colour or font is brought up to date at once.
    if (AControl->FParentColor)
        AControl->Perform(CM_PARENTCOLORCHANGED);
    if (AControl->FParentFont)
        AControl->Perform(CM_PARENTFONTCHANGED);
    if (AControl->Align() != alNone)
        Realign();
    AControl->Invalidate();
    ControlChanged(AControl);
}

// Widget() makes any missing handle, so after this call both the parent's and the child's widgets
// exist.
void TWinControl::ReparentChildWidget(TWinControl* Child) {
    QWidget* Mine = Widget();
    QWidget* Theirs = Child->Widget();
    Theirs->setParent(Mine);
    Child->PlaceWidget();
    Theirs->setVisible(Child->Visible());
}

// A control that is not a child is ignored.
void TWinControl::RemoveControl(TControl* AControl) {
    const auto It = std::find(FControls.begin(), FControls.end(), AControl);
    if (It == FControls.end())
        return;
    if (TCustomForm* Form = ParentForm())
        Form->ControlRemoving(AControl);
    // A windowless child may hold the store's painter: end it while the child is ours.
    FImpl->ClaimStore(nullptr);
    if (FImpl && FImpl->MouseInside == AControl)
        FImpl->MouseInside = nullptr;
    // A windowless child is painted by this control, so the area it covered must be painted again.
    if (!dynamic_cast<TWinControl*>(AControl) && AControl->Visible())
        InvalidateRect(AControl->BoundsRect());
    FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
    AControl->FParent = nullptr;
    if (auto* Win = dynamic_cast<TWinControl*>(AControl))
        std::erase(FTabList, Win);
    // Qt deletes a widget's children along with it, so the child's widget is hidden and unparented
    // so it survives this control's widget.
    if (auto* Win = dynamic_cast<TWinControl*>(AControl); Win && Win->HandleAllocated()) {
        Win->FImpl->Widget->hide();
        Win->FImpl->Widget->setParent(nullptr);
    }
    if (AControl->Align() != alNone && !ComponentState().Contains(csDestroying))
        Realign();
    if (!ComponentState().Contains(csDestroying))
        ControlChanged(AControl);
}

// The search walks up from AControl, so a control contains itself and everything below it.
bool TWinControl::ContainsControl(const TControl* AControl) const {
    for (const TControl* Each = AControl; Each; Each = Each->Parent())
        if (Each == this)
            return true;
    return false;
}

// Later children lie on top, so the search runs from the last inserted and the topmost hit wins.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* Each = *It;
        if (!AllowWinControls && dynamic_cast<TWinControl*>(Each))
            continue;
        if (Each->Visible() && (AllowDisabled || Each->Enabled()) && Each->BoundsRect().Contains(Pos))
            return Each;
    }
    return nullptr;
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// A move only places the widget; a resize also lays the scroll bars out again, repaints and
// realigns the children.
void TWinControl::BoundsChanged(bool Resized) {
    PlaceWidget();
    if (Resized) {
        // CS_HREDRAW | CS_VREDRAW: a window that changes size is painted again whole.
        if (FImpl->HasStore())
            FImpl->EnsureStore();
        FImpl->LayoutScrollBars();
        Invalidate();
        Realign();
    }
}

// A shown vertical bar takes ScrollBarSize from the client width; the horizontal bar likewise
// takes it from the client height below.
int TWinControl::ClientWidth() const {
    return Width() - (FScrollShown[SB_VERT] ? ScrollBarSize : 0);
}

int TWinControl::ClientHeight() const {
    return Height() - (FScrollShown[SB_HORZ] ? ScrollBarSize : 0);
}

// Calls nest: only the call that brings the level back to zero realigns, and a call at level zero
// does nothing.
void TWinControl::EnableAlign() {
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        Realign();
}

// FAligning stops a second pass from starting while AlignControls is still moving children.
void TWinControl::Realign() {
    if (FAlignLevel > 0 || FAligning || ComponentState().Contains(csDestroying))
        return;
    FAligning = true;
    TRect R = ClientRect();
    AlignControls(nullptr, R);
    FAligning = false;
}

// R starts as the client rect and shrinks as each side is taken. Example: in a 200×100 client with
// a 20-high alTop and a 50-wide alLeft, the top bar gets (0,0,200,20), the left panel gets
// (0,20,50,80), and an alClient control fills (50,20,150,80).
void TWinControl::AlignControls(TControl* AControl, TRect& R) {
    (void)AControl;
    // The class library's order: top, bottom, left, right, then the client control; within
    // a kind, by position.
    for (const TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> List;
        for (TControl* Each : FControls)
            if (Each->Align() == Kind && Each->Visible())
                List.push_back(Each);
        // Bottom and right controls go outermost first: the one reaching furthest down or right
        // takes the edge. The stable sort keeps insertion order for ties.
        std::stable_sort(List.begin(), List.end(), [Kind](const TControl* A, const TControl* B) {
            switch (Kind) {
            case alTop: return A->Top() < B->Top();
            case alBottom: return A->Top() + A->Height() > B->Top() + B->Height();
            case alLeft: return A->Left() < B->Left();
            case alRight: return A->Left() + A->Width() > B->Left() + B->Width();
            default: return false;
            }
        });
        for (TControl* Each : List) {
            // The width and height are clamped at 0 once opposite sides have crossed, so an
            // overfull client never hands out negative sizes.
            const int W = std::max(R.Right - R.Left, 0), H = std::max(R.Bottom - R.Top, 0);
            switch (Kind) {
            case alTop:
                Each->SetBounds(R.Left, R.Top, W, Each->Height());
                R.Top += Each->Height();
                break;
            case alBottom:
                Each->SetBounds(R.Left, R.Bottom - Each->Height(), W, Each->Height());
                R.Bottom -= Each->Height();
                break;
            case alLeft:
                Each->SetBounds(R.Left, R.Top, Each->Width(), H);
                R.Left += Each->Width();
                break;
            case alRight:
                Each->SetBounds(R.Right - Each->Width(), R.Top, Each->Width(), H);
                R.Right -= Each->Width();
                break;
            default:
                // Every alClient control gets the same remaining rect, so several of them overlap.
                Each->SetBounds(R.Left, R.Top, W, H);
                break;
            }
        }
    }
}

// The result is the index in the parent's tab list; it is -1 without a parent or for a control not
// in that list.
int TWinControl::TabOrder() const {
    if (!Parent())
        return -1;
    const auto& List = Parent()->FTabList;
    const auto It = std::find(List.begin(), List.end(), this);
    return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!Parent())
        return;
    auto& List = Parent()->FTabList;
    std::erase(List, this);
    // A negative value becomes 0 and one past the end appends. Example: with three other controls,
    // 10 puts this control fourth.
    const auto At = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(Value, 0)), 0, List.size());
    List.insert(List.begin() + static_cast<std::ptrdiff_t>(At), this);
}

bool TWinControl::Focused() const {
    return HandleAllocated() && FImpl->Widget->hasFocus();
}

// This control and every ancestor up to the top, the form included, must be visible and enabled.
bool TWinControl::CanFocus() const {
    const TCustomForm* Form = ParentForm();
    if (!Form)
        return false;
    for (const TControl* Each = this; Each; Each = Each->Parent())
        if (!Each->Visible() || !Each->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus() {
    TCustomForm* Form = ParentForm();
    if (!CanFocus())
        throw EInvalidOperation("Não é possível focar uma janela desabilitada ou invisível"_a);
    Form->FocusControl(this);
}

// The list holds the whole subtree in tab order. A CurControl not in it starts the search forward
// at the first entry or backward at the last. Example: with four entries and CurControl third, a
// forward search tries the fourth, first and second, then stops on reaching CurControl.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) const {
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty())
        return nullptr;
    const auto Count = static_cast<int>(List.size());
    int Start = static_cast<int>(std::find(List.begin(), List.end(), CurControl) - List.begin());
    if (Start == Count)
        Start = GoForward ? Count - 1 : 0;
    int I = Start;
    for (int Step = 0; Step < Count; ++Step) {
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        TWinControl* Each = List[static_cast<std::size_t>(I)];
        if (Each == CurControl)
            break;
        if ((!CheckTabStop || Each->TabStop()) && (!CheckParent || Each->Parent() == this) &&
            Each->CanFocus())
            return Each;
    }
    return nullptr;
}

// The order is preorder: each child comes right before its own children.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* Each : FTabList) {
        List.push_back(Each);
        Each->GetTabOrderList(List);
    }
}

// Without the tab-stop check, only direct children are candidates.
void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        Next->SetFocus();
}

void TWinControl::Invalidate() {
    InvalidateRect(ClientRect());
}

// The area is kept in Invalid as well as passed to Qt, so Update can paint it at once. Before the
// widget exists the request is dropped.
void TWinControl::InvalidateRect(const TRect& R) {
    if (!HandleAllocated() || R.IsEmpty())
        return;
    const QRect Area(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    FImpl->Invalid += Area;
    FImpl->Widget->update(Area);
}

void TWinControl::Update() {
    // repaint paints before returning, whereas update leaves the painting to the event loop.
    if (HandleAllocated() && !FImpl->Invalid.isEmpty() && FImpl->Widget->isVisible())
        FImpl->Widget->repaint(FImpl->Invalid);
}

// A parented control is showing only when its whole chain up to the top-level widget is visible.
bool TWinControl::Showing() const {
    if (!Visible())
        return false;
    if (!Parent())
        return HandleAllocated() && FImpl->Widget->isVisible();
    return Parent()->Showing();
}

void TWinControl::VisibleChanged() {
    if (HandleAllocated() && Parent())
        FImpl->Widget->setVisible(Visible());
}

void TWinControl::EnabledChanged() {
    if (HandleAllocated())
        FImpl->Widget->setEnabled(Enabled());
}

void TWinControl::ColorChanged() {
    for (TControl* Each : FControls)
        Each->NotifyParentChange(CM_PARENTCOLORCHANGED);
}

// Font goes onto the QWidget only for native widgets; children are told of the change either way.
void TWinControl::FontChanged() {
    // A native control draws its own text: it shows Font as the suite's drawn controls do.
    if (HandleAllocated() && !dynamic_cast<ZentWidget*>(FImpl->Widget.data()))
        ApplyFont(FImpl->Widget, Font());
    for (TControl* Each : FControls)
        Each->NotifyParentChange(CM_PARENTFONTCHANGED);
}

void TWinControl::CursorChanged() {
    if (HandleAllocated())
        ApplyCursor(FImpl->Widget, Cursor());
}

void TWinControl::HintChanged() {
    if (HandleAllocated())
        FImpl->Widget->setToolTip(ShowHint() ? ToQString(Hint()) : QString());
}

void TWinControl::TextChanged() {}

// The child loop below stops at the first child that leaves a nonzero Result, which marks the key
// as taken.
void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS:
        if (TCustomForm* Form = ParentForm())
            Form->SetFocusedControl(this);
        return;
    case WM_KILLFOCUS:
        return;
    case WM_GETDLGCODE:
        Message.Result = DialogCode();
        return;
    case WM_ERASEBKGND:
        EraseBackground();
        // A Result of 1 reports that the background was erased.
        Message.Result = 1;
        return;
    case WM_PAINT:
        Message.Result = 0;
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // Offered to every child until one takes it, as the class library broadcasts.
        for (std::size_t I = 0; I < FControls.size(); ++I) {
            FControls[I]->WndProc(Message);
            if (Message.Result != 0)
                return;
        }
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    default:
        TControl::WndProc(Message);
    }
}

// With KeyPreview on, the form sees the key first and may consume it. A handler that sets Key to 0
// also consumes it, and true tells the caller the key was handled. DoKeyUp and DoKeyPress below
// follow the same steps.
bool TWinControl::DoKeyDown(std::uint16_t& Key, TShiftState Shift) {
    TCustomForm* Form = ParentForm();
    if (Form && Form != this && Form->KeyPreview && Form->DoKeyDown(Key, Shift))
        return true;
    if (!ControlStyle.Contains(csNoStdEvents)) {
        KeyDown(Key, Shift);
        if (Key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(std::uint16_t& Key, TShiftState Shift) {
    TCustomForm* Form = ParentForm();
    if (Form && Form != this && Form->KeyPreview && Form->DoKeyUp(Key, Shift))
        return true;
    if (!ControlStyle.Contains(csNoStdEvents)) {
        KeyUp(Key, Shift);
        if (Key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(char& Key) {
    TCustomForm* Form = ParentForm();
    if (Form && Form != this && Form->KeyPreview && Form->DoKeyPress(Key))
        return true;
    if (!ControlStyle.Contains(csNoStdEvents)) {
        KeyPress(Key);
        if (Key == 0)
            return true;
    }
    return false;
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown && CanFire())
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp && CanFire())
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress && CanFire())
        OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (OnEnter && CanFire())
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit && CanFire())
        OnExit(this);
}

TScrollInfo TWinControl::ScrollInfo(int Bar) const {
    return (Bar == SB_HORZ || Bar == SB_VERT) ? FScroll[Bar] : TScrollInfo{};
}

void TWinControl::SetScrollRange(int Bar, int Min, int Max) {
    if (Bar != SB_HORZ && Bar != SB_VERT)
        return;
    FScroll[Bar].Min = Min;
    FScroll[Bar].Max = Max;
    // The upper bound max(Min, Max) keeps the clamp's range valid when Max < Min. Example: with
    // Min 0 and Max 50, a position of 80 becomes 50.
    FScroll[Bar].Pos = std::clamp(FScroll[Bar].Pos, Min, std::max(Min, Max));
    // Win32 shows a window scroll bar while its range is not empty and hides it otherwise.
    ShowScrollBar(Bar, Max > Min);
}

void TWinControl::SetScrollPos(int Bar, int Pos) {
    if (Bar != SB_HORZ && Bar != SB_VERT)
        return;
    auto& Info = FScroll[Bar];
    Info.Pos = std::clamp(Pos, Info.Min, std::max(Info.Min, Info.Max));
    FImpl->LayoutScrollBars();
}

int TWinControl::GetScrollPos(int Bar) const {
    return (Bar == SB_HORZ || Bar == SB_VERT) ? FScroll[Bar].Pos : 0;
}

// SB_BOTH applies Show to both bars. A bar whose state really changes changes the client size, so
// the scroll bars are laid out again, the children realigned and the control repainted.
void TWinControl::ShowScrollBar(int Bar, bool Show) {
    for (int Each : {SB_HORZ, SB_VERT}) {
        if ((Bar == Each || Bar == SB_BOTH) && FScrollShown[Each] != Show) {
            FScrollShown[Each] = Show;
            FImpl->LayoutScrollBars();
            Realign();
            Invalidate();
        }
    }
}
