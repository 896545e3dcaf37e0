// The progress display: the progress form in its layouts, and the box at the centre of the
// screen. The originals drew the box on the desktop's device context and put the saved
// screen back at the end; here it is a window of its own that takes neither input nor the
// activation, so what lies under it repaints itself and nothing stale is ever put back.
//
// Escape: the programs read the key's "pressed since last asked" bit while their loop ran
// no messages. Linux has no global key state, so mm runs the waiting messages instead:
// Escape on the progress form presses its cancel button, and a press of the button (by key
// or mouse) is what mm reports, once, in Cancelou.
#include "foundation/controls/AGAG.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"

#include <exception>

// The box of Tipo 4 and 7: 261 x 95 pixels with its top left corner at (cx - 131, cy - 48).
class TGAGScreenBox : public TForm {
public:
    TGAGScreenBox(bool WithGauge, const TFont& Fonte) : TForm(nullptr) {
        SetBorderStyle(bsNone);
        SetFormStyle(fsStayOnTop);
        SetNoActivate(true);
        Font().Assign(Fonte);
        const int Cx = Screen->Width() / 2;
        const int Cy = Screen->Height() / 2;
        SetBounds(Cx - 131, Cy - 48, 261, 95);
        if (!WithGauge)
            return;
        Gauge = new TMGauge(this);
        Gauge->SetParent(this);
        Gauge->Font().SetName("MS Sans Serif");
        Gauge->Font().SetSize(8);
        Gauge->SetPerc(true);
        Gauge->SetBounds(22, 38, 217, 19);
        Gauge->DefineMM(100, 0, 0);
    }

    AnsiString Texto;
    TMGauge* Gauge = nullptr;

protected:
    void Paint() override {
        TCanvas& C = Canvas();
        C.Brush().SetColor(clBtnFace);
        C.FillRect(Rect(0, 0, 261, 95));
        C.Pen().SetColor(clWindowText);
        C.MoveTo(0, 94);
        C.LineTo(260, 94);
        C.LineTo(260, 0);
        C.Pen().SetColor(clBtnShadow);
        C.MoveTo(1, 93);
        C.LineTo(259, 93);
        C.LineTo(259, 1);
        C.Pen().SetColor(clBtnHighlight);
        C.MoveTo(1, 92);
        C.LineTo(1, 1);
        C.LineTo(259, 1);
        C.Font().Assign(Font());
        C.SetBkMode(TRANSPARENT);
        C.TextOut(22, 14, Texto);
    }
};

TGAG::TGAG(TComponent* AOwner) : TComponent(AOwner) {
    Fonte.SetName("MS Sans Serif");
    Fonte.SetSize(8);
}

// A display still open when its component goes is closed, so no form stays disabled. A
// remembered form that is going itself (it owns this component) is left alone.
TGAG::~TGAG() {
    if (FRemembered && FRemembered->ComponentState().Contains(csDestroying)) {
        FRemembered->RemoveFreeNotification(this);
        FRemembered = nullptr;
    }
    if (FForm || FBox)
        Desativa();
}

TCustomForm* TGAG::ScreenBox() const {
    return FBox.get();
}

void TGAG::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FRemembered)
        FRemembered = nullptr;
}

void TGAG::SetTexto(const AnsiString& Value) {
    FTexto = Value;
    if (FBox) {
        FBox->Texto = Value;
        FBox->Repaint();
        return;
    }
    if (!FForm)
        return;
    if (Tipo == 2) {
        FForm->SetCaption(Value);
    } else if ((Tipo == 0 || Tipo == 1 || Tipo == 3) && FForm->LTexto->Caption() != Value) {
        FForm->LTexto->SetCaption(Value);
        if (FForm->Showing())
            FForm->LTexto->Repaint();
    }
}

void TGAG::SetPosicao(int Value) {
    FPosicao = Value;
    if (FForm && FForm->Showing())
        mm(Max, Min, Value);
}

void TGAG::ApplyLayout() {
    TFGAG1GG& F = *FForm;
    switch (Tipo) {
    case 1:
    case 3:
        F.Pn->SetBevelOuter(bvRaised);
        F.LTexto->Show();
        F.mg->SetBounds(22, 38, F.mg->Width(), F.mg->Height());
        F.Bt->SetVisible(Tipo == 1);
        F.Bt->SetTop(72);
        F.SetHeight(Tipo == 1 ? 114 : 96);
        break;
    case 2:
        F.SetBorderStyle(bsDialog);
        F.Pn->SetBevelOuter(bvNone);
        F.LTexto->Hide();
        F.mg->SetBounds(20, 20, F.mg->Width(), F.mg->Height());
        F.Bt->SetTop(56);
        F.SetHeight(123);
        break;
    default:
        break;
    }
}

void TGAG::ButtonPressed(TObject*) {
    Cancelou = true;
    FPressed = true;
}

bool TGAG::TakePressed() {
    const bool Pressed = FPressed;
    FPressed = false;
    return Pressed;
}

void TGAG::AtivaH(TWinControl* Window) {
    if (FForm)
        return;
    FForm = std::make_unique<TFGAG1GG>(nullptr);
    Cancelou = false;
    FForm->Bt->OnClick = [this](TObject* Sender) { ButtonPressed(Sender); };
    ApplyLayout();
    if (Window)
        Window->SetEnabled(false);
    FForm->Font().SetName(Fonte.Name());
    FForm->Font().SetSize(Fonte.Size());
    SetTexto(FTexto);
    FForm->Bt->SetCaption(TextoBotao);
    FForm->Show();
    TakePressed(); // a press before the form opened does not count
    FForm->mg->MM(Max, Min, FPosicao);
    FForm->Refresh();
}

void TGAG::Ativa() {
    if (ScreenDrawn()) {
        if (FBox)
            return;
        FBox = std::make_unique<TGAGScreenBox>(Tipo == 4, Fonte);
        FBox->Texto = FTexto;
        FBox->Show();
        FBox->Repaint();
        return;
    }
    // A second Ativa while the form is open would take the progress form itself for the
    // form to give back, and the program's form would stay disabled: it changes nothing.
    if (FForm)
        return;
    FRemembered = Screen ? Screen->ActiveForm() : nullptr;
    if (FRemembered)
        FRemembered->FreeNotification(this);
    AtivaH(FRemembered);
}

void TGAG::AtivaMM(int AMax, int AMin) {
    Max = AMax;
    Min = AMin;
    FPosicao = AMin;
    Ativa();
}

void TGAG::PAtiva() {
    if (ScreenDrawn()) {
        Ativa();
        return;
    }
    AtivaH(dynamic_cast<TWinControl*>(Owner()));
}

void TGAG::AtivaLeve() {
    AtivaH(nullptr);
}

void TGAG::mm(int AMax, int AMin, int APosicao) {
    if (Tipo == 4) {
        if (FBox && FBox->Gauge) {
            FBox->Gauge->DefineMM(AMax, AMin, APosicao);
            FBox->Repaint();
        }
        return;
    }
    // The text box has no gauge and no window that sees a key: nothing to do.
    if (Tipo == 7 || !FForm)
        return;
    FForm->mg->MM(AMax, AMin, APosicao);
    if (Application)
        Application->ProcessMessages();
    Cancelou = TakePressed();
}

void TGAG::DesativaH(TWinControl* Window) {
    FForm.reset();
    if (!Window)
        return;
    Window->SetEnabled(true);
    Window->SetMouseCapture(false);
}

namespace {

void GiveFocus(TWinControl* Window) {
    try {
        if (Window->CanFocus())
            Window->SetFocus();
    } catch (const std::exception&) {
        // A window that cannot take the focus now keeps the program going all the same.
    }
}

} // namespace

void TGAG::Desativa() {
    if (FBox) {
        FBox.reset();
        return;
    }
    TCustomForm* Window = FRemembered;
    if (Window)
        Window->RemoveFreeNotification(this);
    FRemembered = nullptr;
    DesativaH(Window);
    if (Window)
        GiveFocus(Window);
}

void TGAG::PDesativa() {
    auto* Window = dynamic_cast<TWinControl*>(Owner());
    DesativaH(Window);
    if (Window)
        GiveFocus(Window);
}

void TGAG::DesativaLeve() {
    DesativaH(nullptr);
}
