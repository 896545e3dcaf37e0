// ShutDown: TShutDownDlg, the choice of the client asked to shut down: one radio item per
// slot of the servers' table ("1" to "11", three columns), enabled where a client is.
#pragma once

#include "platform/gui/Form.h"

#include <array>

class TButton;
class TGroupBox;
class TRadioButton;

class TShutDownDlg : public TForm {
public:
    static constexpr int Itens = 11;

    explicit TShutDownDlg(TComponent* AOwner);

    // Enables the items of the slots that hold a server and selects the last of them.
    void Habilita(const std::array<bool, Itens>& Ocupados);
    // The selected item's slot (0 to 10), -1 when none.
    int Escolhido() const;

    TGroupBox* Servers = nullptr;
    std::array<TRadioButton*, Itens> Item{};
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
};
