// The application object: the message loop, the main form, activation and the default
// exception handler.
#include "platform/gui/Application.h"

#include "platform/gui/DialogService.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Session.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

TApplication* Application = nullptr;

namespace {

// The nested loops the layer runs now, innermost last.
std::vector<QEventLoop*> RunningLoops;

} // namespace

namespace GuiPrivate {

void ExecLoop(QEventLoop& Loop) {
    RunningLoops.push_back(&Loop);
    Loop.exec();
    std::erase(RunningLoops, &Loop);
}

void EndRunningLoops() {
    for (QEventLoop* Each : RunningLoops)
        Each->quit();
    // Qt's own loops: a pop-up menu ends when it closes, a dialog when it is answered.
    for (int Open = 0; Open < 16 && QApplication::activePopupWidget(); ++Open)
        QApplication::activePopupWidget()->close();
    for (QWidget* Each : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<QDialog*>(Each); Dialog && Dialog->isVisible() && Dialog->isModal())
            Dialog->reject();
    if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
        Dispatcher->wakeUp();
}

} // namespace GuiPrivate

struct TApplication::Impl {
    std::unique_ptr<QApplication> OwnApp;
    QMetaObject::Connection StateWatch;
    std::unique_ptr<QTranslator> QtTexts;
};

namespace {

// A call to serve the threads' methods is on its way to the message loop.
std::atomic<bool> WakePosted{false};

// Qt's own texts (the common dialogs' labels, buttons and columns) in the suite's language,
// from the translations Qt ships; without them the dialogs stay in English. Qt's widgets also
// take the language's names of file types and its dates and sizes; the suite's own numbers and
// dates keep their fixed settings (rtl), which read no locale.
std::unique_ptr<QTranslator> InstallQtTexts() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto Texts = std::make_unique<QTranslator>();
    if (!Texts->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(Texts.get()))
        return nullptr;
    return Texts;
}

} // namespace

TApplication::TApplication(int& Argc, char** Argv) : TComponent(nullptr), FImpl(std::make_unique<Impl>()) {
    if (!QApplication::instance())
        FImpl->OwnApp = std::make_unique<QApplication>(Argc, Argv);
    Application = this;
    FTitle = std::filesystem::path(Argc > 0 && Argv && Argv[0] ? Argv[0] : "").stem().string();
    new TScreen(this);
    GuiPrivate::InstallClassicLook();
    FImpl->QtTexts = InstallQtTexts();
    InstallDialogService();
    // A thread's Synchronize posts the main loop a call, so methods run while the loop waits;
    // one call at a time is enough, as each serves every method queued when it runs (it is
    // let go before it looks). Between them the loop also serves the session's signals: a
    // loop kept busy by the threads must still end at SIGTERM.
    WakePosted = false; // a call an earlier application left unserved went with it
    SetWakeMainThread([] {
        if (WakePosted.exchange(true))
            return;
        if (QCoreApplication* App = QCoreApplication::instance())
            QMetaObject::invokeMethod(App, [] {
                WakePosted = false;
                CheckSynchronize();
                ServeSessionSignals();
            }, Qt::QueuedConnection);
        else
            WakePosted = false;
    });
    FImpl->StateWatch = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                                         [this](Qt::ApplicationState State) {
                                             GuiPrivate::Guard([&] { SetActive(State == Qt::ApplicationActive); });
                                         });
}

TApplication::~TApplication() {
    QObject::disconnect(FImpl->StateWatch);
    SetWakeMainThread({});
    Destroying();
    DestroyComponents();
    RemoveDialogService();
    if (FImpl->QtTexts)
        QCoreApplication::removeTranslator(FImpl->QtTexts.get());
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const AnsiString& Value) {
    // Only the program's own boxes show the title: Qt's display name would be appended to
    // every window's title on the desktop.
    FTitle = Value;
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
    // Every loop running now, the modal ones included, comes back to its caller. Not through
    // Qt's own quit, which would refuse every loop started later in the process (a pop-up
    // menu, a drag, a box shown while closing).
    GuiPrivate::EndRunningLoops();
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
    if (OnMinimize && CanFire())
        OnMinimize(this);
}

void TApplication::Restore() {
    for (int I = 0; Screen && I < Screen->FormCount(); ++I)
        if (Screen->Forms(I)->Visible())
            Screen->Forms(I)->Widget()->window()->showNormal();
    if (OnRestore && CanFire())
        OnRestore(this);
}

void TApplication::SetActive(bool Value) {
    if (Value == FActive)
        return;
    FActive = Value;
    // A listener may add or remove listeners: the notice goes to those there before it and
    // still there when their turn comes.
    const std::vector<IActivationListener*> Listeners = FActivationListeners;
    for (IActivationListener* L : Listeners)
        if (std::find(FActivationListeners.begin(), FActivationListeners.end(), L) != FActivationListeners.end())
            L->ApplicationActivated(Value);
    if (Value && OnActivate && CanFire())
        OnActivate(this);
    if (!Value && OnDeactivate && CanFire())
        OnDeactivate(this);
}

void TApplication::AddActivationListener(IActivationListener* Listener) {
    if (Listener && std::find(FActivationListeners.begin(), FActivationListeners.end(), Listener) == FActivationListeners.end())
        FActivationListeners.push_back(Listener);
}

void TApplication::RemoveActivationListener(IActivationListener* Listener) {
    std::erase(FActivationListeners, Listener);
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
