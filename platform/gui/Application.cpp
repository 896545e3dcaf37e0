// The application object: the message loop, the main form, activation and the default
// exception handler.
#include "platform/gui/Application.h"

#include "platform/gui/DialogService.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QEventLoop>

#include <filesystem>

TApplication* Application = nullptr;

struct TApplication::Impl {
    std::unique_ptr<QApplication> OwnApp;
    QMetaObject::Connection StateWatch;
};

TApplication::TApplication(int& Argc, char** Argv) : TComponent(nullptr), FImpl(std::make_unique<Impl>()) {
    if (!QApplication::instance())
        FImpl->OwnApp = std::make_unique<QApplication>(Argc, Argv);
    Application = this;
    FTitle = std::filesystem::path(Argc > 0 && Argv && Argv[0] ? Argv[0] : "").stem().string();
    new TScreen(this);
    InstallDialogService();
    FImpl->StateWatch = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                                         [this](Qt::ApplicationState State) {
                                             GuiPrivate::Guard([&] { SetActive(State == Qt::ApplicationActive); });
                                         });
}

TApplication::~TApplication() {
    QObject::disconnect(FImpl->StateWatch);
    Destroying();
    DestroyComponents();
    RemoveDialogService();
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const AnsiString& Value) {
    FTitle = Value;
    QApplication::setApplicationDisplayName(GuiPrivate::ToQString(Value));
}

void TApplication::Run() {
    FTerminated = false;
    if (FMainForm && ShowMainForm)
        FMainForm->Show();
    while (!FTerminated && (!FMainForm || !ShowMainForm || FMainForm->Visible()))
        HandleMessage();
}

void TApplication::Terminate() {
    FTerminated = true;
    // Every loop running now, the modal ones included, comes back to its caller.
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void TApplication::Minimize() {
    for (int I = 0; Screen && I < Screen->FormCount(); ++I)
        if (Screen->Forms(I)->Visible())
            Screen->Forms(I)->Widget()->window()->showMinimized();
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore() {
    for (int I = 0; Screen && I < Screen->FormCount(); ++I)
        if (Screen->Forms(I)->Visible())
            Screen->Forms(I)->Widget()->window()->showNormal();
    if (OnRestore)
        OnRestore(this);
}

void TApplication::SetActive(bool Value) {
    if (Value == FActive)
        return;
    FActive = Value;
    if (Value && OnActivate)
        OnActivate(this);
    if (!Value && OnDeactivate)
        OnDeactivate(this);
}

void TApplication::HandleException(std::exception_ptr Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const EAbort&) {
        // The silent exception: nothing is shown.
    } catch (const Exception& E) {
        if (OnException)
            OnException(this, E);
        else
            ShowException(E);
    } catch (const std::exception& E) {
        const Exception Wrapped(E.what());
        if (OnException)
            OnException(this, Wrapped);
        else
            ShowException(Wrapped);
    } catch (...) {
        ShowException(Exception("Erro desconhecido"));
    }
}

void TApplication::ShowException(const Exception& E) {
    AnsiString Text = E.Message();
    // The class library ends the message with a full stop when it has none.
    if (!Text.empty() && Text.back() > '.')
        Text += '.';
    ShowMessageBox(Text, FTitle, MB_OK | MB_ICONSTOP);
}

AnsiString TApplication::ExeName() const {
    return GuiPrivate::FromQString(QCoreApplication::applicationFilePath());
}
