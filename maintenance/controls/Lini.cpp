// Lini: the INI routines of the backup program and the 3D editor.
#include "maintenance/controls/Lini.h"
#include "foundation/MensagemDeErro.h"

#include "foundation/controls/stdctrl2.h"
#include "maintenance/controls/Alspined.h"
#include "maintenance/controls/AtlCheckBox.h"
#include "platform/rtl/IniFile.h"

void LeIni(std::string_view Arquivo, std::string_view Secao, std::string_view Chave, AnsiString& Valor,
           std::string_view Default) {
    // A new TIniFile is opened for each call, so nothing is cached between reads.
    const TIniFile Ini(CaminhoINI(Arquivo));
    Valor = Ini.ReadString(Secao, Chave, Default);
}

void GravaIni(std::string_view Arquivo, std::string_view Secao, std::string_view Chave, std::string_view Valor) {
    GravaNoIni([&] {
        TIniFile Ini(CaminhoINI(Arquivo));
        Ini.WriteString(Secao, Chave, Valor);
    });
}

void SalvaIniForm(TComponent& Form) {
    // Only components the form owns directly are visited; controls owned by other components are
    // skipped.
    for (int I = 0; I < Form.ComponentCount(); ++I) {
        TComponent* C = Form.Components(I);
        // The first matching type wins. A TLSpinEdit is tested on its own IniFile and saves
        // through its inner edit, which gets that binding only in Loaded.
        if (auto* Edit = dynamic_cast<TAtlCustomEdit*>(C); Edit && !Edit->IniFile.empty())
            Edit->SalvaINI();
        else if (auto* Box = dynamic_cast<TAtlCustomCheckBox*>(C); Box && !Box->IniFile.empty())
            Box->SalvaINI();
        else if (auto* Combo = dynamic_cast<TAtlCustomComboBox*>(C); Combo && !Combo->IniFile.empty())
            Combo->SalvaINI();
        else if (auto* Spin = dynamic_cast<TLSpinEdit*>(C); Spin && !Spin->IniFile.empty())
            Spin->Edit().SalvaINI();
    }
}
