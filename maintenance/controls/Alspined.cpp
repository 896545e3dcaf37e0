// TLSpinEdit: the value change with its veto, the filter of typed characters and the layout.
#include "maintenance/controls/Alspined.h"

#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Rounding.h"

namespace {

// Tag given to the inner edit when it is built.
constexpr std::intptr_t EtiquetaDoEdit = 1777;

// Runs a handler whose failures the control swallows, as the original did around its events.
template <class F>
void Silencioso(F&& Acao) {
    // Only std::exception and its subclasses are caught; anything else a handler throws still
    // propagates to the caller.
    try {
        Acao();
    } catch (const std::exception&) {
    }
}

// Sets a flag for the life of the scope.
class TChave {
public:
    // The previous value is kept so that nested guards on one flag unwind correctly: an inner
    // TChave leaves the flag true on exit, and only the outermost one sets it back to false.
    explicit TChave(bool& Flag) : FFlag(Flag), FAntes(Flag) { FFlag = true; }
    ~TChave() { FFlag = FAntes; }
    TChave(const TChave&) = delete;
    TChave& operator=(const TChave&) = delete;

private:
    bool& FFlag;
    bool FAntes;
};

} // namespace

TLSpinEdit::TLSpinEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    FEdit = new TAtlEdit(this);
    FEdit->SetAutoSize(false);
    FEdit->Tag = EtiquetaDoEdit;
    FEdit->SetParent(this);
    FSpin = new TLSpin(this);
    FSpin->SetParent(this);
    FEdit->OnChange = [this](TObject*) { TextoDigitado(); };
    FEdit->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) {
        // The outer OnKeyDown runs first and may change Key; the step below reads the key as that
        // handler left it.
        if (OnKeyDown)
            OnKeyDown(this, Key, Shift);
        if (!UsaTeclas)
            return;
        // Up and Down step by exactly 1, not by the spin's Passo or Increment, and only while the
        // value is short of the limit; oCodigo updates both the spin and the edit.
        if (Key == VK_UP && FValue < MaxValue())
            MudaValor(FValue + 1, oCodigo);
        else if (Key == VK_DOWN && FValue > MinValue())
            MudaValor(FValue - 1, oCodigo);
    };
    FEdit->OnKeyPress = [this](TObject*, char& Key) {
        // Digits and backspace pass, and '-' only into an empty text; any other character is set
        // to 0 and OnChangeUser is skipped for it.
        const bool Digito = (Key >= '0' && Key <= '9') || Key == '\b';
        const bool Sinal = Key == '-' && FEdit->Text().empty();
        if (!Digito && !Sinal) {
            Key = 0;
            return;
        }
        Usuario();
    };
    FEdit->OnKeyUp = [this](TObject*, std::uint16_t&, TShiftState) { Usuario(); };
    FSpin->OnMuda = [this](TObject*) { PassoDoSpin(); };
    SetBounds(0, 0, 80, 40);
    Arruma();
}

int TLSpinEdit::MaxValue() const {
    return static_cast<int>(Round(FSpin->Max));
}

int TLSpinEdit::MinValue() const {
    return static_cast<int>(Round(FSpin->Min));
}

int TLSpinEdit::Passo() const {
    return static_cast<int>(Round(FSpin->Passo));
}

void TLSpinEdit::SetMaxValue(int Value) {
    FSpin->Max = Value;
    PuxaValorDoSpin();
}

void TLSpinEdit::SetMinValue(int Value) {
    FSpin->Min = Value;
    PuxaValorDoSpin();
}

// With the limits in order the spin's value is pulled into them, its notifications muted
// meanwhile; they are on again afterwards whatever the limits.
void TLSpinEdit::PuxaValorDoSpin() {
    if (FSpin->Min > FSpin->Max)
        return;
    const TChave Mudo(FSpinMudo);
    // Only the spin's value moves here; FValue and the edit keep the old number until the next
    // change clamps it. Example: limits 0..50 with Valor 80 gives 50.
    FSpin->Valor = std::min(std::max(FSpin->Valor, FSpin->Min), FSpin->Max);
}

void TLSpinEdit::SetLargura(int Value) {
    FLargura = Value;
    Arruma();
}

void TLSpinEdit::BoundsChanged(bool Resized) {
    TWinControl::BoundsChanged(Resized);
    Arruma();
}

void TLSpinEdit::Arruma() {
    if (!FEdit || !FSpin)
        return;
    // Default 80x40 with FLargura 15: the spin sits at x 64 with width 15 and height 39; the edit
    // sits at (0,1) with width 63 and height 36.
    FSpin->SetBounds(Width() - FLargura - 1, 0, FLargura, Height() - 1);
    FEdit->SetBounds(0, 1, Width() - FLargura - 2, Height() - 4);
}

void TLSpinEdit::SetValue(int Value) {
    // A value set while loading is dropped, not deferred.
    if (ComponentState().Contains(csLoading))
        return;
    Silencioso([&] { MudaValor(Value, oCodigo); });
}

void TLSpinEdit::MostraNoEdit(int V) {
    // The muted flag stops TextoDigitado from treating this write as typing.
    const TChave Mudo(FEditMudo);
    FEdit->SetText(IntToStr(V));
}

void TLSpinEdit::MudaValor(int V, TOrigem Origem) {
    // An unchanged value is ignored, except on the very first change; FMudando makes a Value set
    // from inside OnChangeAntes or OnChange a no-op.
    if ((V == FValue && !FPrimeira) || FMudando)
        return;
    const TChave Mudando(FMudando);
    if (OnChangeAntes && PermiteEvento) {
        bool Cancela = false;
        const double PassoAntes = FSpin->Passo;
        // Passo is 0 for the handler's whole run and is restored on both exits, including a throw,
        // so a spin step taken in the meantime leaves Valor where it is.
        FSpin->Passo = 0;
        try {
            OnChangeAntes(this, Cancela);
        } catch (...) {
            FSpin->Passo = PassoAntes;
            throw;
        }
        FSpin->Passo = PassoAntes;
        // On a veto the repeat stops and both the edit and the spin go back to the old FValue;
        // ParadeRodar also flags the spin so its next step clears the pressed half.
        if (Cancela) {
            FSpin->DesligaRepeticao();
            MostraNoEdit(FValue);
            {
                const TChave Mudo(FSpinMudo);
                FSpin->Valor = FValue;
            }
            ParadeRodar();
            return;
        }
    }
    FPrimeira = false;
    FValue = V;
    // The value is clamped after it is stored. Example: limits 0..10 and V 15 give 10 in FValue,
    // the spin and the edit. With Min above Max, Min wins.
    if (FValue > MaxValue())
        FValue = MaxValue();
    if (FValue < MinValue())
        FValue = MinValue();
    // The source already shows the value: a spin step keeps the spin's own Valor, and typed text
    // stays as it was typed.
    if (Origem != oSpin) {
        const TChave Mudo(FSpinMudo);
        FSpin->Valor = FValue;
    }
    if (Origem != oEdit)
        MostraNoEdit(FValue);
    if (PermiteEvento && OnChange)
        Silencioso([&] { OnChange(this); });
}

// Typed text: an empty text waits, a text that is no integer (or a number beyond the limits
// when they are not forced) shows in maroon and changes nothing.
void TLSpinEdit::TextoDigitado() {
    if (FEditMudo)
        return;
    const AnsiString Texto = FEdit->Text();
    if (Texto.empty())
        return;
    std::int32_t N = 0;
    // A lone "-" fails here, so it shows in maroon until a digit follows.
    if (!TryStrToInt(Texto, N)) {
        FEdit->Font().SetColor(clMaroon);
        return;
    }
    // The check uses the spin's double limits, not their rounded integer forms.
    const bool Acima = N > FSpin->Max, Abaixo = N < FSpin->Min;
    if (Acima || Abaixo) {
        if (!ForcaMaxMin) {
            FEdit->Font().SetColor(clMaroon);
            return;
        }
        // The limit comes back through this handler as a new text.
        FEdit->SetText(IntToStr(Round(Acima ? FSpin->Max : FSpin->Min)));
        return;
    }
    FEdit->Font().SetColor(clWindowText);
    MudaValor(N, oEdit);
}

void TLSpinEdit::PassoDoSpin() {
    if (FSpinMudo)
        return;
    MudaValor(static_cast<int>(Round(FSpin->Valor)), oSpin);
    // OnChangeUser fires after every spin step, even one that MudaValor ignored or vetoed.
    Usuario();
}

void TLSpinEdit::Usuario() {
    if (OnChangeUser)
        OnChangeUser(this);
}

void TLSpinEdit::ParadeRodar() {
    FSpin->ParadeRodar = true;
    FSpin->DesligaRepeticao();
}

void TLSpinEdit::Loaded() {
    TWinControl::Loaded();
    // With events off, the text RecupINI loads reaches MudaValor through TextoDigitado without
    // firing OnChangeAntes or OnChange.
    PermiteEvento = false;
    FEdit->IniFile = IniFile;
    FEdit->IniCampo = IniCampo;
    FEdit->IniVariavel = IniVariavel;
    FEdit->IniDefault = IniDefault;
    FEdit->IniAutoSave = IniAutoSave;
    FEdit->IniAutoload = IniAutoload;
    if (IniAutoload)
        FEdit->RecupINI();
    PermiteEvento = true;
    if (EventoLogodeCara)
        Silencioso([&] { MudaValor(FValue, oCodigo); });
}
