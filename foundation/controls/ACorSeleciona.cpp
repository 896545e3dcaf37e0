// TCorSeleciona: Executa opens the one chooser dialog of the program and reads it back.
#include "foundation/controls/ACorSeleciona.h"

#include "foundation/controls/ACorSeleciona1.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gui/Panel.h"
#include "platform/gui/RadioButton.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <iterator>

TCorSeleciona::TCorSeleciona(TComponent* AOwner)
    : TComponent(AOwner), FCustomColors(std::make_unique<TStringList>()), FTextura(std::make_unique<TBitmap>()) {}

TCorSeleciona::~TCorSeleciona() = default;

void TCorSeleciona::SetCustomColors(const TStringList& Value) {
    FCustomColors->Assign(Value);
}

void TCorSeleciona::SetTextura(const TBitmap& Value) {
    FTextura->Assign(Value);
}

bool TCorSeleciona::Executa() {
    if (F_CorSeleciona)
        return false;
    F_CorSeleciona = new TF_CorSeleciona(Owner(), ValorEditavel);
    // Freed however the dialog ends, an exception in a handler included; its destructor
    // clears the program's reference.
    struct Libera {
        ~Libera() {
            if (F_CorSeleciona)
                F_CorSeleciona->Free();
        }
    } Dialogo;
    TF_CorSeleciona& F = *F_CorSeleciona;
    F.MostraCor(FColor);
    const auto& Sistema = TF_CorSeleciona::CoresDoSistema;
    if (const auto It = std::find(Sistema.begin(), Sistema.end(), FColor); It != Sistema.end())
        F.Sistema[static_cast<std::size_t>(std::distance(Sistema.begin(), It))]->SetChecked(true);
    F.ShowModal();
    if (!F.Aceito())
        return false;
    FColor = F.PCor->Color();
    return true;
}
