// TCorSeleciona: the suite's colour chooser component. Executa asks for a colour in the modal
// dialog TF_CorSeleciona (ACorSeleciona1.h); one such dialog at a time in the whole program.
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Component.h"

#include <memory>

class TBitmap;
class TStringList;

// The colour dialog's own options, under the chooser's name.
using TCorDialogOption = TColorDialogOption;
using TCorDialogOptions = TColorDialogOptions;

class TCorSeleciona : public TComponent {
public:
    explicit TCorSeleciona(TComponent* AOwner);
    ~TCorSeleciona() override;

    // Shown at start and, after OK, the colour chosen.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

    // The revision of the dialog whose value field the user may type in (the 3D editor's);
    // off, the value is only shown.
    bool ValorEditavel = false;

    // Stored only: kept for the forms that set them.
    TCorDialogOptions Options;
    int Tipo = 0;
    int Padrao = 0;
    const TStringList& CustomColors() const { return *FCustomColors; }
    void SetCustomColors(const TStringList& Value); // copies
    const TBitmap& Textura() const { return *FTextura; }
    void SetTextura(const TBitmap& Value); // copies

    // True, with Color updated, when the user ends with OK; false when cancelled or when a
    // chooser dialog is open already.
    bool Executa();

private:
    TColor FColor = 0;
    std::unique_ptr<TStringList> FCustomColors;
    std::unique_ptr<TBitmap> FTextura;
};
