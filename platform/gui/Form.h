// TCustomForm / TForm: top-level windows with border styles, positions, activation, Show and
// ShowModal with ModalResult and the default and cancel buttons, Close and Release.
#pragma once

#include "platform/gui/WinControl.h"

class TCanvas;
class TMainMenu;

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition : std::uint8_t {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter,
};
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
enum TFormStateItem : std::uint8_t { fsCreating, fsVisible, fsShowing, fsModal, fsActivated };
using TFormState = TSet<TFormStateItem>;

using TModalResult = int;
enum : TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(std::uint16_t& Key, TShiftState Shift, bool& Handled)>;

// What a form asks for menu shortcuts before any control sees a key (main and pop-up menus).
class IShortCutSource {
public:
    virtual bool IsShortCut(TShortCut ShortCut) = 0;

protected:
    ~IShortCutSource() = default;
};

// Told after a form's window moved, was sized, shown or hidden, or changed its state
// (minimised, maximised, restored; WindowState follows the desktop's): what components that
// follow their form's window use, such as floating toolbars.
class IFormPlacementListener {
public:
    virtual void FormPlaced(TCustomForm& Form) = 0;

protected:
    ~IFormPlacementListener() = default;
};

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    TFormState FormState() const { return FFormState; }
    // A pop-up that never takes activation (WS_POPUP | WS_EX_NOACTIVATE): shown, it leaves the
    // active form active; frameless and above the others. A control of it that takes the
    // focus (clicked, or SetFocus) gets the keyboard all the same, and the active form stays
    // active meanwhile, until another window of the program is activated or the pop-up hides.
    bool NoActivate() const { return FNoActivate; }
    void SetNoActivate(bool Value);
    // Such a pop-up holds the keyboard for one of its controls.
    bool LendingFocus() const { return FLendingFocus; }

    // The menu bar lies above the client area: ClientHeight is TMainMenu::BarHeight less.
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);

    // The frame is outside the client area, with the classic scheme's metrics.
    int ClientWidth() const override;
    int ClientHeight() const override;
    TPoint ClientOrigin() const override;
    int BorderWidth() const;
    int CaptionHeight() const;

    bool KeyPreview = false;
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    bool Active() const { return FActive; }
    // Only drawn through OnPaint and Paint; valid outside paint too. Both forms create the
    // handle when there is none yet.
    TCanvas& Canvas();
    const TCanvas& Canvas() const;

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value);

    void Show();
    int ShowModal();
    void Close();
    bool CloseQuery();
    // Frees the form once the message that is running has been handled.
    void Release();
    bool Showing() const override;

    void FocusControl(TWinControl* Control);
    // Shortcuts go to OnShortCut, then to every registered menu.
    virtual bool IsShortCut(std::uint16_t Key, TShiftState Shift);
    void AddShortCutSource(IShortCutSource* Source);
    void RemoveShortCutSource(IShortCutSource* Source);
    // A listener added twice is told once; one removed while a notice runs is not told.
    void AddPlacementListener(IFormPlacementListener* Listener);
    void RemovePlacementListener(IFormPlacementListener* Listener);

    void WndProc(TMessage& Message) override;

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;

    // For the layer: focus arrived at Control (WM_SETFOCUS); a control leaves the form.
    void SetFocusedControl(TWinControl* Control);
    void ControlRemoving(TControl* Control);
    void WindowPlaced();
    // The window moved, was sized, shown or hidden, or its state changed.
    void WindowChanged(bool StateChanged);
    // A no-activate pop-up takes the keyboard for its focused control, or gives it up.
    void LendFocus();
    void EndLendFocus();

protected:
    virtual void Paint();
    virtual void Activate();
    virtual void Deactivate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    QWidget* CreateWidget() override;
    void PlaceWidget() override;
    void VisibleChanged() override;
    void TextChanged() override;
    void WidgetCreated() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void CloseModal();
    void ActivateAfterHide();
    void ApplyWindowFlags();
    void PlaceOnFirstShow();
    // A form with a menu is a window holding the bar and, below it, the client widget.
    void PlaceMenuFrame();
    QWidget* Window();
    int MenuHeight() const;

    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    TFormState FFormState;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    bool FActive = false;
    bool FPlaced = false;
    bool FNoActivate = false;
    bool FLendingFocus = false;
    TModalResult FModalResult = mrNone;
    void* FModalLoop = nullptr;
    HWND FReturnTo = nullptr; // the form a modal one was shown over

    std::vector<IShortCutSource*> FShortCutSources;
    std::vector<IFormPlacementListener*> FPlacementListeners;
    TMainMenu* FMenu = nullptr;
    QWidget* FFrame = nullptr;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};
