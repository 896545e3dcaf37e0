// TF_Driver_Tavrix: the list filled from the program folder's CTRLS\*.ld files when shown.
#include "apps/opcTavrixMODBUS/adrivers1.h"

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/FileFind.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/StringList.h"

TF_Driver_Tavrix::TF_Driver_Tavrix(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Driver_Tavrix");
    SetCaption("\"Drivers\"");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(240);
    SetClientHeight(260);

    auto* Base = new TPanel(this);
    Base->SetAlign(alBottom);
    Base->SetHeight(64);
    Base->SetBevelOuter(bvNone);
    Base->SetParent(this);
    EConf = new TEdit(this);
    EConf->SetName("EConf");
    EConf->SetBounds(8, 6, 224, 21);
    EConf->SetParent(Base);
    BOk = new TButton(this);
    BOk->SetName("BOk");
    BOk->SetCaption("&OK");
    BOk->SetBounds(72, 34, 75, 25);
    BOk->SetDefault(true);
    BOk->OnClick = [this](TObject*) { Aceita(); };
    BOk->SetParent(Base);
    BCancelar = new TButton(this);
    BCancelar->SetName("BCancelar");
    BCancelar->SetCaption("&Cancelar");
    BCancelar->SetBounds(156, 34, 75, 25);
    BCancelar->Cancel = true;
    BCancelar->OnClick = [this](TObject*) { Close(); };
    BCancelar->SetParent(Base);

    ListadeDrivers1 = new TListBox(this);
    ListadeDrivers1->SetName("ListadeDrivers1");
    ListadeDrivers1->SetAlign(alClient);
    ListadeDrivers1->OnDblClick = [this](TObject*) { Aceita(); };
    ListadeDrivers1->SetParent(this);

    OnShow = [this](TObject* S) { FormShow(S); };
}

void TF_Driver_Tavrix::FormShow(TObject*) {
    Ok = false;
    TStrings& Lista = ListadeDrivers1->Items();
    Lista.Clear();
    TSearchRec F;
    if (FindFirst(ProgramFolder() + "CTRLS/*.ld", faAnyFile, F) == 0) {
        do {
            Lista.Add(F.Name.substr(0, F.Name.find('.')));
        } while (FindNext(F) == 0);
        FindClose(F);
    }
    Lista.Insert(0, "<nenhum>");
    ListadeDrivers1->SetItemIndex(0);
    if (!Driver.empty()) {
        // Only the line spelled exactly as the driver text; none when no line is.
        int Indice = -1;
        for (int I = 0; I < Lista.Count() && Indice < 0; ++I)
            if (Lista.Strings(I) == Driver)
                Indice = I;
        ListadeDrivers1->SetItemIndex(Indice);
    }
    EConf->SetText(Canal);
}

void TF_Driver_Tavrix::Aceita() {
    Ok = true;
    Close();
}
