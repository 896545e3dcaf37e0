// Message boxes as Windows shows them: its buttons in its order, the default button, Escape
// for the cancelling one, the icon, the owner window.
#include "platform/gui/DialogService.h"

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl_p.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

TDialogScript& Script() {
    static TDialogScript Current;
    return Current;
}

TMessageBoxHandler& Saved() {
    static TMessageBoxHandler Previous;
    return Previous;
}

bool& Installed() {
    static bool Flag = false;
    return Flag;
}

std::vector<int> ButtonsOf(std::uint32_t Flags) {
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

QMessageBox::Icon IconOf(std::uint32_t Flags) {
    switch (Flags & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ShowBox(const TMessageBoxRequest& Request) {
    if (const auto& S = Script())
        return S(Request);
    // A box is a modal window: whatever held the mouse lets it go first, as Win32 sends
    // WM_CANCELMODE.
    if (TControl* Holder = GuiPrivate::CaptureControl())
        Holder->Perform(WM_CANCELMODE);
    QWidget* Owner = nullptr;
    if (Screen && Screen->ActiveForm())
        Owner = Screen->ActiveForm()->Widget();
    QMessageBox Box(IconOf(Request.Flags), GuiPrivate::ToQString(MessageBoxCaption(Request)),
                    GuiPrivate::ToQString(Request.Text), QMessageBox::NoButton, Owner);
    const auto Buttons = ButtonsOf(Request.Flags);
    std::vector<std::pair<QPushButton*, int>> Made;
    for (const int Id : Buttons)
        Made.emplace_back(Box.addButton(GuiPrivate::ToQString(MessageBoxButtonText(Id)),
                                        QMessageBox::AcceptRole), Id);
    const int Default = DefaultAnswer(Request.Flags);
    for (const auto& [Button, Id] : Made) {
        if (Id == Default)
            Box.setDefaultButton(Button);
        // Escape answers IDCANCEL where there is one, and OK on a lone OK box.
        if (Id == IDCANCEL || (Buttons.size() == 1 && Id == IDOK))
            Box.setEscapeButton(Button);
    }
    Box.exec();
    for (const auto& [Button, Id] : Made)
        if (Box.clickedButton() == Button)
            return Id;
    return Buttons.size() == 1 ? IDOK : IDCANCEL;
}

} // namespace

void InstallDialogService() {
    if (Installed())
        return;
    Installed() = true;
    Saved() = SetMessageBoxHandler(ShowBox);
}

void RemoveDialogService() {
    if (!Installed())
        return;
    Installed() = false;
    SetMessageBoxHandler(std::exchange(Saved(), {}));
}

TDialogScript SetDialogScript(TDialogScript Value) {
    return std::exchange(Script(), std::move(Value));
}

AnsiString MessageBoxCaption(const TMessageBoxRequest& Request) {
    if (Request.Plain)
        return Application ? Application->Title() : AnsiString();
    return Request.Caption;
}

AnsiString MessageBoxButtonText(int Id) {
    switch (Id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancelar";
    case IDABORT: return "Anular";
    case IDRETRY: return "Repetir";
    case IDIGNORE: return "Ignorar";
    case IDYES: return "Sim";
    case IDNO: return "Não"_a;
    default: return AnsiString();
    }
}
