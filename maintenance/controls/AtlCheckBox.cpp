// The check box's INI binding: the file is opened and closed for every load and save.
#include "maintenance/controls/AtlCheckBox.h"
#include "foundation/MensagemDeErro.h"

#include "platform/rtl/IniFile.h"

TAtlCustomCheckBox::TAtlCustomCheckBox(TComponent* AOwner) : TCheckBox(AOwner) {}

void TAtlCustomCheckBox::RecupINI() {
    if (!IniAtivo())
        return;
    if (FDefaultLido.empty())
        FDefaultLido = Checked() ? "S" : "N";
    const TIniFile Ini(IniCaminho());
    SetChecked(MaiusculoSemBrancos(Ini.ReadString(IniCampo, IniVariavel, FDefaultLido)) == "S");
}

void TAtlCustomCheckBox::SalvaINI() {
    if (!IniAtivo())
        return;
    GravaNoIni([&] {
        TIniFile Ini(IniCaminho());
        Ini.WriteString(IniCampo, IniVariavel, Checked() ? "S" : "N");
    });
}

void TAtlCustomCheckBox::Loaded() {
    TCheckBox::Loaded();
    if (IniAutoload)
        RecupINI();
}
