// TApplication: the program's message loop, title, main form, activation and minimise
// notices, and the default handler that shows an unhandled exception in a message box.
#pragma once

#include "platform/gui/Component.h"
#include "platform/gfx/Types.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TCustomForm;
class Exception;

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

// Told when the application becomes active or inactive, before OnActivate or OnDeactivate
// (those stay the program's own): what several components follow, such as floating toolbars.
class IActivationListener {
public:
    virtual void ApplicationActivated(bool Active) = 0;

protected:
    ~IActivationListener() = default;
};

class TApplication : public TComponent {
public:
    // Makes the Qt application when the process has none yet (a test main makes its own).
    TApplication(int& Argc, char** Argv);
    ~TApplication() override;

    const AnsiString& Title() const { return FTitle; }
    void SetTitle(const AnsiString& Value);
    TCustomForm* MainForm() const { return FMainForm; }
    // The first form made through CreateForm becomes the main form, as in the class library.
    void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
    template <class F>
    F* CreateForm() {
        auto* Form = new F(this);
        if (!FMainForm)
            FMainForm = Form;
        return Form;
    }

    // Shows the main form (unless ShowMainForm is off) and runs the message loop until
    // Terminate or the main form closes. A main form that was never shown keeps the loop
    // running while it is hidden, as the class library's does.
    void Run();
    bool ShowMainForm = true;
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles every message that is waiting, then returns.
    void ProcessMessages();
    // Waits for one message and handles it (and any that came with it).
    void HandleMessage();
    bool Active() const { return FActive; }
    void Minimize();
    void Restore();

    // The class library's default: OnException when assigned, else ShowException.
    void HandleException(std::exception_ptr Error);
    void ShowException(const Exception& E);

    // The program's executable path and folder (the folder ends with a separator).
    AnsiString ExeName() const;

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TExceptionEvent OnException;

    // For the layer: the application became active or inactive.
    void SetActive(bool Value);
    // A listener added twice is told once; one removed while the notice runs is not told.
    void AddActivationListener(IActivationListener* Listener);
    void RemoveActivationListener(IActivationListener* Listener);

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    AnsiString FTitle;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FActive = false;
    std::vector<IActivationListener*> FActivationListeners;
};

// The one application object, as the class library's global; nullptr before it is made.
extern TApplication* Application;
