// TLSpinEdit: an INI-bound edit for an integer with a TLSpin at its right; the value changes
// from code, from the spin's steps, from typed digits and from the Up and Down keys.
#pragma once

#include "foundation/controls/stdctrl2.h"
#include "maintenance/controls/ALSpin.h"

#include <functional>

using TOnChangeAntes = std::function<void(TObject* Sender, bool& Cancela)>;

class TLSpinEdit : public TWinControl, public TAtlIniBinding {
public:
    explicit TLSpinEdit(TComponent* AOwner);

    int Value() const { return FValue; }
    // Ignored while the control is being loaded; errors of the handlers are swallowed.
    void SetValue(int Value);
    int MaxValue() const;
    void SetMaxValue(int Value);
    int MinValue() const;
    void SetMinValue(int Value);
    int Largura() const { return FLargura; }
    void SetLargura(int Value);
    int Tempo() const { return FSpin->Tempo; }
    void SetTempo(int Value) { FSpin->Tempo = Value; }
    int Passo() const;
    void SetPasso(int Value) { FSpin->Passo = Value; }
    TBitmap& UpGlyph() { return FSpin->UpGlyph(); }
    TBitmap& DownGlyph() { return FSpin->DownGlyph(); }

    AnsiString Text() const override { return FEdit->Text(); }
    void SetText(const AnsiString& Value) override { FEdit->SetText(Value); }

    // Stops the spin's repeat.
    void ParadeRodar();
    // Events off, the INI binding copied into the inner edit, which loads its text with
    // IniAutoload; events on, and with EventoLogodeCara the current Value applied.
    void Loaded() override;

    TAtlEdit& Edit() { return *FEdit; }
    TLSpin& Spin() { return *FSpin; }

    int Increment = 1;           // only stored
    bool ForcaMaxMin = false;    // a typed number beyond the limits becomes the limit
    bool UsaTeclas = true;       // Up and Down step the value
    bool PermiteEvento = false;  // the change events fire (on once the form is loaded)
    bool EventoLogodeCara = true;
    bool EditorEnabled = true;   // only stored

    TOnChangeAntes OnChangeAntes;
    TNotifyEvent OnChange;
    TNotifyEvent OnChangeUser;
    // OnKeyDown (inherited) is the inner edit's, before the control's own keys.

protected:
    void BoundsChanged(bool Resized) override;

private:
    enum TOrigem : std::uint8_t { oCodigo, oSpin, oEdit };
    void MudaValor(int V, TOrigem Origem);
    void TextoDigitado();
    void PassoDoSpin();
    void Arruma();
    void PuxaValorDoSpin();
    void MostraNoEdit(int V);
    void Usuario();

    TAtlEdit* FEdit = nullptr;
    TLSpin* FSpin = nullptr;
    int FValue = 0;
    int FLargura = 15;
    bool FMudando = false;        // a change is running
    bool FPrimeira = true;        // the first change always goes through
    bool FEditMudo = false;       // the control writes into the edit
    bool FSpinMudo = false;       // the control writes into the spin
};
