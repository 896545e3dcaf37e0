// TF_ListaBrowser (unit alsbrowser2): "Procurar", the name search of the browser. It lists
// every cache entry whose text holds the typed name (in any case), 530 ms after the last key.
#pragma once

#include "platform/gui/Form.h"

#include <vector>

class TButton;
class TEdit;
class TGEX;
class TLabel;
class TStrings;
class TTimer;

class TF_ListaBrowser : public TForm {
public:
    explicit TF_ListaBrowser(TComponent* AOwner);
    ~TF_ListaBrowser() override;

    TLabel* Label1 = nullptr; // "Nome: "
    TEdit* ENome = nullptr;
    TLabel* LNenhum = nullptr;
    TGEX* glistabrowser = nullptr;
    TButton *BOK = nullptr, *BCancelar = nullptr;
    TTimer* Timer1 = nullptr;

    // The cache line chosen (OK, Enter or a double-click); empty when cancelled.
    AnsiString Escolhida;

    // Lists the matches of the name now in ENome (what the timer runs).
    void Monta();
    int Encontradas() const { return FEncontradas; }

private:
    void Escolhe();
    void DesenhaCelula(int ACol, int ARow, TRect R);

    int FEncontradas = 0;
};

// The cache lines (of TLSBrowser::Cache) whose text, less a leading "TAG=", holds Nome.
std::vector<AnsiString> LinhasQueContem(const TStrings& Cache, const AnsiString& Nome);

// Runs "Procurar" with Nome typed in and answers the cache line chosen, or "".
AnsiString ProcuraNoCache(const AnsiString& Nome);

// The search form that is open, for the tests.
extern TF_ListaBrowser* F_ListaBrowser;
