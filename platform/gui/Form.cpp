// Forms: frame metrics, showing and activation, focus within the form, modal loops, closing.
#include "platform/gui/Form.h"

#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

using namespace GuiPrivate;

namespace {

// The last form that took activation, which a pop-up that takes none hands it back to.
TCustomForm* LastActive = nullptr;

// Notices of the window itself that the form answers on top of the bridge's.
struct FormWindowFilter : QObject {
    FormWindowFilter(TCustomForm* Form, QObject* Parent) : QObject(Parent), Form(Form) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    TCustomForm* Form;
};

bool FormWindowFilter::eventFilter(QObject* Watched, QEvent* Event) {
    // With a menu bar the client widget sits inside the form's window and hears its
    // activation too: only the window itself speaks for the form.
    if (Form->ComponentState().Contains(csDestroying) || !static_cast<QWidget*>(Watched)->isWindow())
        return false;
    switch (Event->type()) {
    case QEvent::Close:
        // The window's close box asks the form, which decides (OnCloseQuery, OnClose).
        Event->ignore();
        Guard([this] { Form->Perform(WM_CLOSE); });
        return true;
    case QEvent::WindowActivate:
        // Some platforms activate every window they show; WS_EX_NOACTIVATE says no, unless
        // one of its controls took the focus.
        if (Form->NoActivate() && Form->LendingFocus())
            return false;
        if (Form->NoActivate()) {
            if (LastActive && LastActive != Form && LastActive->Visible())
                LastActive->Widget()->activateWindow();
            return false;
        }
        Guard([this] { Form->Perform(CM_ACTIVATE); });
        return false;
    case QEvent::WindowDeactivate: {
        // A window that takes no activation (a drag's outline, a bubble, a pop-up) and is
        // handed it anyway by the platform gives it straight back: the form stays active, and
        // a drag that holds the capture goes on.
        const QWidget* Now = QApplication::activeWindow();
        // A pop-up that held the keyboard for a control gives it up when another window of
        // the program takes it; with the whole program inactive it keeps it for the return.
        if (Form->NoActivate()) {
            if (Now && Now != Watched)
                Form->EndLendFocus();
            return false;
        }
        if (Now && Now != Watched && (Now->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            return false;
        // Nor does a pop-up menu take it (Windows' menus are no active windows).
        if (Now && Now != Watched && Now->windowType() == Qt::Popup)
            return false;
        Guard([this] { Form->Perform(CM_DEACTIVATE); });
        return false;
    }
    case QEvent::Resize:
    case QEvent::Move:
        // The user moved or sized the window: the form's bounds follow its frame.
        if (Event->spontaneous())
            Guard([this] { Form->WindowPlaced(); });
        Guard([this] { Form->WindowChanged(false); });
        return false;
    case QEvent::Show:
    case QEvent::Hide:
        Guard([this] { Form->WindowChanged(false); });
        return false;
    case QEvent::WindowStateChange:
        Guard([this] { Form->WindowChanged(true); });
        return false;
    default:
        return false;
    }
}

} // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle.Include(csAcceptsControls);
    SetVisible(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    SetBounds(0, 0, 320, 240);
    if (Screen)
        Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // A form on the stack or a member is marked here, its own part gone already: the windows
    // going away call none of its handlers (OnDestroy is the one event of the destruction).
    Destroying();
    // Nobody hears of the windows going away with the form.
    FPlacementListeners.clear();
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    FMenu = nullptr;
    if (FFrame) {
        // The client widget outlives the frame until its controls are gone.
        if (HandleAllocated())
            Impl()->Widget->setParent(nullptr);
        delete FFrame;
        FFrame = nullptr;
    }
    if (LastActive == this)
        LastActive = nullptr;
    if (OnDestroy)
        Guard([this] { OnDestroy(this); });
    if (Screen)
        Screen->RemoveForm(this);
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

QWidget* TCustomForm::CreateWidget() {
    auto* W = new ZentWidget(this);
    W->setAttribute(Qt::WA_DeleteOnClose, false);
    W->installEventFilter(new FormWindowFilter(this, W));
    return W;
}

void TCustomForm::ApplyWindowFlags() {
    if (!HandleAllocated())
        return;
    Qt::WindowFlags Flags = Qt::Window;
    switch (FBorderStyle) {
    case bsNone: Flags |= Qt::FramelessWindowHint; break;
    case bsDialog: Flags = Qt::Dialog; break;
    case bsToolWindow: case bsSizeToolWin: Flags = Qt::Tool; break;
    default: break;
    }
    if (FFormStyle == fsStayOnTop)
        Flags |= Qt::WindowStaysOnTopHint;
    if (FNoActivate)
        Flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    QWidget* W = Window();
    W->setAttribute(Qt::WA_ShowWithoutActivating, FNoActivate);
    const bool WasVisible = W->isVisible();
    W->setWindowFlags(Flags);
    if (WasVisible)
        W->show();
}

int TCustomForm::BorderWidth() const {
    switch (FBorderStyle) {
    case bsNone: return 0;
    case bsSizeable: case bsSizeToolWin: return GetSystemMetrics(SM_CXFRAME);
    default: return GetSystemMetrics(SM_CXFIXEDFRAME);
    }
}

int TCustomForm::CaptionHeight() const {
    switch (FBorderStyle) {
    case bsNone: return 0;
    case bsToolWindow: case bsSizeToolWin: return GetSystemMetrics(SM_CYSMCAPTION);
    default: return GetSystemMetrics(SM_CYCAPTION);
    }
}

int TCustomForm::ClientWidth() const {
    return std::max(Width() - 2 * BorderWidth(), 0) - (TWinControl::ClientWidth() < Width() ? ScrollBarSize : 0);
}

int TCustomForm::ClientHeight() const {
    return std::max(Height() - 2 * BorderWidth() - CaptionHeight() - MenuHeight(), 0) -
           (TWinControl::ClientHeight() < Height() ? ScrollBarSize : 0);
}

TPoint TCustomForm::ClientOrigin() const {
    return Point(Left() + BorderWidth(), Top() + BorderWidth() + CaptionHeight() + MenuHeight());
}

int TCustomForm::MenuHeight() const {
    return FMenu ? TMainMenu::BarHeight : 0;
}

QWidget* TCustomForm::Window() {
    return FFrame ? FFrame : Impl()->Widget.data();
}

void TCustomForm::PlaceWidget() {
    if (!HandleAllocated())
        return;
    QWidget* W = Window();
    const int Inner = std::max(Width() - 2 * BorderWidth(), 1);
    const int Outer = std::max(Height() - 2 * BorderWidth() - CaptionHeight(), 1);
    W->move(Left(), Top());
    W->resize(Inner, Outer);
    if (!FFrame)
        return;
    Impl()->Widget->setGeometry(0, MenuHeight(), Inner, std::max(Outer - MenuHeight(), 1));
    if (FMenu)
        FMenu->Bar(FFrame)->setGeometry(0, 0, Inner, TMainMenu::BarHeight);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
    if (Value == FMenu)
        return;
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    FMenu = Value;
    if (FMenu)
        FMenu->FreeNotification(this);
    PlaceMenuFrame();
    Realign();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMenu) {
        FMenu = nullptr;
        PlaceMenuFrame();
        Realign();
    }
}

void TCustomForm::WidgetCreated() {
    TWinControl::WidgetCreated();
    PlaceMenuFrame();
}

void TCustomForm::PlaceMenuFrame() {
    if (!HandleAllocated() || ComponentState().Contains(csDestroying))
        return;
    QWidget* W = Impl()->Widget;
    const bool WasVisible = Window()->isVisible();
    if (FMenu && !FFrame) {
        FFrame = new QWidget(nullptr);
        FFrame->setAttribute(Qt::WA_DeleteOnClose, false);
        FFrame->installEventFilter(new FormWindowFilter(this, FFrame));
        FFrame->setWindowTitle(W->windowTitle());
        W->setParent(FFrame, Qt::Widget);
        W->show();
    } else if (!FMenu && FFrame) {
        W->setParent(nullptr, Qt::Window);
        delete FFrame;
        FFrame = nullptr;
    }
    ApplyWindowFlags();
    PlaceWidget();
    if (WasVisible)
        Window()->show();
}

void TCustomForm::WindowPlaced() {
    const QWidget* W = Window();
    const QRect Frame = W->frameGeometry();
    SetBounds(Frame.x(), Frame.y(), W->width() + 2 * BorderWidth(),
              W->height() + 2 * BorderWidth() + CaptionHeight());
}

void TCustomForm::WindowChanged(bool StateChanged) {
    if (StateChanged) {
        // The desktop (or Application->Minimize) may minimise, maximise or restore the window.
        const Qt::WindowStates State = Window()->windowState();
        FWindowState = State & Qt::WindowMinimized   ? wsMinimized
                       : State & Qt::WindowMaximized ? wsMaximized
                                                     : wsNormal;
    }
    // A listener may add or remove listeners: the notice goes to those there before it and
    // still there when their turn comes.
    const std::vector<IFormPlacementListener*> Listeners = FPlacementListeners;
    for (IFormPlacementListener* L : Listeners)
        if (std::find(FPlacementListeners.begin(), FPlacementListeners.end(), L) != FPlacementListeners.end())
            L->FormPlaced(*this);
}

void TCustomForm::LendFocus() {
    if (!FNoActivate || !HandleAllocated() || !Visible())
        return;
    QWindow* Handle = Window()->windowHandle();
    if (!Handle)
        return;
    FLendingFocus = true;
    Handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    // A platform that activated the window when it was shown (the offscreen one) has it
    // active already, without the keyboard that a window taking no focus was refused.
    if (Handle->isActive())
        QApplication::setActiveWindow(Window());
    else
        Handle->requestActivate();
}

void TCustomForm::EndLendFocus() {
    if (!FLendingFocus)
        return;
    FLendingFocus = false;
    if (HandleAllocated())
        if (QWindow* Handle = Window()->windowHandle())
            Handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

void TCustomForm::AddPlacementListener(IFormPlacementListener* Listener) {
    if (Listener && std::find(FPlacementListeners.begin(), FPlacementListeners.end(), Listener) == FPlacementListeners.end())
        FPlacementListeners.push_back(Listener);
}

void TCustomForm::RemovePlacementListener(IFormPlacementListener* Listener) {
    std::erase(FPlacementListeners, Listener);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    ApplyWindowFlags();
    PlaceWidget();
    Realign();
}

void TCustomForm::SetNoActivate(bool Value) {
    if (Value == FNoActivate)
        return;
    FNoActivate = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle)
        return;
    FFormStyle = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState Value) {
    FWindowState = Value;
    if (!HandleAllocated() || !Visible())
        return;
    QWidget* W = Window();
    switch (Value) {
    case wsMinimized: W->showMinimized(); break;
    case wsMaximized: W->showMaximized(); break;
    default: W->showNormal(); break;
    }
}

TCanvas& TCustomForm::Canvas() {
    HandleNeeded();
    return Impl()->StoreCanvas();
}

const TCanvas& TCustomForm::Canvas() const { return const_cast<TCustomForm*>(this)->Canvas(); }

void TCustomForm::TextChanged() {
    if (HandleAllocated())
        Window()->setWindowTitle(ToQString(Caption()));
}

void TCustomForm::PlaceOnFirstShow() {
    if (FPlaced)
        return;
    FPlaced = true;
    const TCustomForm* Center = nullptr;
    switch (FPosition) {
    case poScreenCenter: case poDesktopCenter: break;
    case poMainFormCenter: Center = Application ? Application->MainForm() : nullptr; break;
    case poOwnerFormCenter: Center = dynamic_cast<TCustomForm*>(Owner()); break;
    default: return;
    }
    if (Center == this)
        Center = nullptr;
    if (Center)
        SetBounds(Center->Left() + (Center->Width() - Width()) / 2,
                  Center->Top() + (Center->Height() - Height()) / 2, Width(), Height());
    else if (FPosition == poScreenCenter || FPosition == poDesktopCenter || FPosition == poMainFormCenter ||
             FPosition == poOwnerFormCenter)
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::VisibleChanged() {
    HandleNeeded();
    QWidget* W = Window();
    if (Visible()) {
        PlaceOnFirstShow();
        ApplyWindowFlags();
        PlaceWidget();
        FFormState.Include(fsVisible);
        DoShow();
        if (!IsWindow(Impl()->Handle) || !Visible())
            return;
        // A form shown while a modal one runs (a drop-down list of the modal form's grid) takes
        // input: the class library disables only the windows showing when the modal form came
        // up, and Qt blocks every window that is not the modal one's transient.
        if (QWidget* Modal = QApplication::activeModalWidget(); Modal && Modal != W && !FFormState.Contains(fsModal)) {
            W->winId();
            Modal->winId();
            W->windowHandle()->setTransientParent(Modal->windowHandle());
        }
        switch (FWindowState) {
        case wsMinimized: W->showMinimized(); break;
        case wsMaximized: W->showMaximized(); break;
        default: W->show(); break;
        }
        if (!FNoActivate)
            RaiseWindow(W);
        return;
    }
    if (ActiveControl() && ActiveControl()->MouseCapture())
        ActiveControl()->Perform(WM_CANCELMODE);
    const bool WasActive = FActive || QApplication::activeWindow() == W;
    const bool Lent = FLendingFocus && QApplication::activeWindow() == W;
    EndLendFocus();
    W->hide();
    if (W->windowHandle())
        W->windowHandle()->setTransientParent(nullptr);
    FFormState.Exclude(fsVisible);
    // Windows activates another window when the active one goes; Qt leaves none active (on
    // the offscreen platform and on an X server without a window manager). A pop-up that
    // held the keyboard gives it back to the form that stayed active.
    if (Lent && LastActive && LastActive != this && LastActive->Visible() && LastActive->HandleAllocated())
        RaiseWindow(LastActive->Window());
    else if (WasActive)
        ActivateAfterHide();
    DoHide();
}

void TCustomForm::ActivateAfterHide() {
    // The form a modal one was shown over, else the owner, else the main form.
    auto* Next = dynamic_cast<TCustomForm*>(FindControl(std::exchange(FReturnTo, nullptr)));
    const auto Takes = [this](const TCustomForm* Form) {
        return Form && Form != this && Form->Visible() && Form->Enabled() && !Form->FNoActivate &&
               Form->HandleAllocated();
    };
    if (!Takes(Next))
        Next = dynamic_cast<TCustomForm*>(Owner());
    if (!Takes(Next))
        Next = Application ? Application->MainForm() : nullptr;
    if (Takes(Next))
        RaiseWindow(Next->Window());
}

bool TCustomForm::Showing() const {
    return Visible() && HandleAllocated() && Impl()->Widget->isVisible();
}

void TCustomForm::Show() {
    SetVisible(true);
    if (HandleAllocated() && !FNoActivate)
        RaiseWindow(Window());
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control == FActiveControl)
        return;
    if (Control && (!ContainsControl(Control) || Control == this))
        throw EInvalidOperation("Controle inválido para o formulário"_a);
    if (Control && Showing() && !Control->CanFocus())
        throw EInvalidOperation("Não é possível focar uma janela desabilitada ou invisível"_a);
    FActiveControl = Control;
    if (Control && FActive)
        Control->Widget()->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::FocusControl(TWinControl* Control) {
    FActiveControl = Control;
    Control->Widget()->setFocus(Qt::OtherFocusReason);
    if (!FActive)
        Show();
    else if (TCustomForm* Lender = Screen ? Screen->ActiveForm() : nullptr;
             Lender && Lender != this && Lender->FLendingFocus)
        // Still active while a pop-up held the keyboard: the keyboard comes back.
        RaiseWindow(Window());
    if (FNoActivate)
        LendFocus();
}

void TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (Control == FFocusedControl) {
        FActiveControl = Control == this ? nullptr : Control;
        return;
    }
    // The mouse capture does not outlive a change of focus: the one that held it is told to
    // drop whatever it was tracking.
    if (TControl* Holder = CaptureControl(); Holder && Holder != Control)
        Holder->Perform(WM_CANCELMODE);
    TWinControl* Old = FFocusedControl;
    FFocusedControl = Control;
    FActiveControl = Control == this ? nullptr : Control;
    const HWND Self = Impl()->Handle;
    // Exits run from the control that lost the focus up to (not including) the first parent
    // that also holds the new one; enters run down from there.
    TWinControl* Common = Old ? Control : nullptr;
    while (Common && !Common->ContainsControl(Old))
        Common = Common->Parent();
    for (TWinControl* Each = Old; Each && Each != Common && Each != this && IsWindow(Self); Each = Each->Parent())
        Each->Perform(CM_EXIT);
    std::vector<TWinControl*> Chain;
    for (TWinControl* Each = Control; Each && Each != Common && Each != this; Each = Each->Parent())
        Chain.push_back(Each);
    for (auto It = Chain.rbegin(); It != Chain.rend() && IsWindow(Self); ++It)
        (*It)->Perform(CM_ENTER);
    if (!IsWindow(Self))
        return;
    // Buttons follow the focus to know which of them Enter presses.
    std::vector<TWinControl*> All;
    GetTabOrderList(All);
    for (TWinControl* Each : All)
        Each->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(Control));
    if (Screen)
        Screen->ActiveFormChanged();
}

void TCustomForm::ControlRemoving(TControl* Control) {
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (!Win)
        return;
    if (FActiveControl && Win->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
    if (FFocusedControl && Win->ContainsControl(FFocusedControl))
        FFocusedControl = nullptr;
}

bool TCustomForm::IsShortCut(std::uint16_t Key, TShiftState Shift) {
    const TShortCut Wanted = ShortCut(Key, Shift);
    // The pop-up menus of the focused control and its parents are asked before the form.
    for (TControl* Each = FFocusedControl; Each; Each = Each->Parent())
        if (TPopupMenu* Menu = Each->PopupMenu(); Menu && Menu->IsShortCut(Wanted))
            return true;
    bool Handled = false;
    if (OnShortCut && CanFire())
        OnShortCut(Key, Shift, Handled);
    if (Handled)
        return true;
    if (FMenu && FMenu->IsShortCut(Wanted))
        return true;
    const auto Sources = FShortCutSources;
    for (IShortCutSource* Each : Sources)
        if (std::find(FShortCutSources.begin(), FShortCutSources.end(), Each) != FShortCutSources.end() &&
            Each->IsShortCut(Wanted))
            return true;
    // F10 with no item of its own opens the menu bar.
    return Wanted == VK_F10 && FMenu && FMenu->OpenFirst();
}

void TCustomForm::AddShortCutSource(IShortCutSource* Source) {
    if (std::find(FShortCutSources.begin(), FShortCutSources.end(), Source) == FShortCutSources.end())
        FShortCutSources.push_back(Source);
}

void TCustomForm::RemoveShortCutSource(IShortCutSource* Source) {
    std::erase(FShortCutSources, Source);
}

void TCustomForm::SetModalResult(TModalResult Value) {
    FModalResult = Value;
    if (Value != mrNone && FModalLoop)
        static_cast<QEventLoop*>(FModalLoop)->quit();
}

int TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || FFormState.Contains(fsModal))
        throw EInvalidOperation("Não é possível tornar modal uma janela visível"_a);
    if (TControl* Holder = CaptureControl())
        Holder->Perform(WM_CANCELMODE);
    HandleNeeded();
    QWidget* W = Window();
    FFormState.Include(fsModal);
    W->setWindowModality(Qt::ApplicationModal);
    FModalResult = mrNone;
    const HWND Self = Impl()->Handle;
    // The form that was active gets the activation back, with its focused control, as the
    // class library gives it back when the modal form closes.
    const HWND Before = LastActive && LastActive != this && LastActive->FActive ? LastActive->Handle() : nullptr;
    FReturnTo = Before;
    // A Terminate while the form is shown ends it; one from before (a finished Run) does not.
    const bool WasTerminated = Application && Application->Terminated();
    Show();
    while (IsWindow(Self)) {
        if (FModalResult == mrNone) {
            QEventLoop Loop;
            FModalLoop = &Loop;
            ExecLoop(Loop);
            if (!IsWindow(Self))
                break;
            FModalLoop = nullptr;
        }
        if (Application && Application->Terminated() && !WasTerminated)
            FModalResult = mrCancel;
        if (FModalResult != mrNone) {
            CloseModal();
            if (FModalResult != mrNone)
                break;
        }
    }
    if (!IsWindow(Self)) {
        if (auto* Form = dynamic_cast<TCustomForm*>(FindControl(Before)); Form && Form->Visible())
            RaiseWindow(Form->Window());
        return mrCancel;
    }
    const TModalResult Result = FModalResult;
    FFormState.Exclude(fsModal);
    // Hidden while still modal, so Qt no longer counts the other windows as blocked by it
    // when the activation goes back.
    if (Visible())
        Hide();
    W->setWindowModality(Qt::NonModal);
    FReturnTo = nullptr;
    return Result;
}

void TCustomForm::CloseModal() {
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    if (Action == caNone)
        FModalResult = mrNone;
    else if (Action == caFree)
        Release();
}

bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    if (OnCloseQuery && CanFire())
        OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::Close() {
    if (FFormState.Contains(fsModal)) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone)
        return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (Action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
    }
}

void TCustomForm::Release() {
    PostMessage(Handle(), CM_RELEASE);
}

void TCustomForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case CM_RELEASE:
        Free();
        return;
    case WM_PAINT:
        Paint();
        return;
    case CM_ACTIVATE:
        // Win32 deactivates the old window before it activates the new one; Qt tells the
        // new one first. The form that is still active hears of its end now.
        for (int I = 0; Screen && I < Screen->FormCount(); ++I)
            if (TCustomForm* Other = Screen->Forms(I); Other != this && Other->FActive)
                Other->Perform(CM_DEACTIVATE);
        if (FActive)
            return;
        FActive = true;
        LastActive = this;
        Activate();
        return;
    case CM_DEACTIVATE:
        if (!FActive)
            return;
        FActive = false;
        if (TControl* Holder = CaptureControl(); Holder && Holder->ParentForm() == this)
            Holder->Perform(WM_CANCELMODE);
        Deactivate();
        return;
    case CM_DIALOGKEY: {
        const auto Shift = static_cast<TShortCut>(Message.LParam);
        if (!(Shift & scAlt)) {
            if (Message.WParam == VK_TAB && !(Shift & scCtrl)) {
                SelectNext(FActiveControl, !(Shift & scShift), true);
                Message.Result = 1;
                return;
            }
            if (Message.WParam == VK_LEFT || Message.WParam == VK_RIGHT || Message.WParam == VK_UP ||
                Message.WParam == VK_DOWN) {
                if (FActiveControl && FActiveControl->Parent())
                    FActiveControl->Parent()->SelectNext(
                        FActiveControl, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                Message.Result = 1;
                return;
            }
        }
        TWinControl::WndProc(Message);
        return;
    }
    case CM_DIALOGCHAR:
        // Alt with a letter no control takes opens the bar's menu with that accelerator.
        TWinControl::WndProc(Message);
        if (Message.Result == 0 && FMenu && KeyboardShiftState().Contains(ssAlt) &&
            FMenu->OpenByAccelerator(static_cast<char>(Message.WParam)))
            Message.Result = 1;
        return;
    default:
        TWinControl::WndProc(Message);
    }
}

void TCustomForm::Paint() {
    if (OnPaint && CanFire())
        OnPaint(this);
}

void TCustomForm::Activate() {
    FFormState.Include(fsActivated);
    TWinControl* Target = FActiveControl;
    if (!Target || !Target->CanFocus())
        Target = FindNextControl(nullptr, true, true, false);
    if (Target)
        Target->Widget()->setFocus(Qt::ActiveWindowFocusReason);
    else
        Widget()->setFocus(Qt::ActiveWindowFocusReason);
    if (OnActivate && CanFire())
        OnActivate(this);
    if (Screen)
        Screen->ActiveFormChanged();
}

void TCustomForm::Deactivate() {
    if (OnDeactivate && CanFire())
        OnDeactivate(this);
    if (Screen)
        Screen->ActiveFormChanged();
}

void TCustomForm::DoShow() {
    if (OnShow && CanFire())
        OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide && CanFire())
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose && CanFire())
        OnClose(this, Action);
}
