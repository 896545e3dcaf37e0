// TLSBrowser (unit alsbrowser): the command and object browser. The host fills its three
// levels (categories, items, properties) on demand through OnCarrega; Executa lets the user
// pick one entry in the chooser (TF_Browser) and answers its reference text, for example to
// insert it into an expression. The lists "CMDLISTA.DAT" and "CMDBROWSER.DAT" of the program's
// folder are read at creation and kept for the host.
#pragma once

#include "platform/gui/Component.h"
#include "platform/rtl/AnsiString.h"

#include <functional>
#include <memory>

class TBitmap;
class TLREdit;
class TStringList;
class TStrings;

// Tipo 1 asks for Geral (ItemGeral: the type's name), 2 for Lista (the category), 3 for Props
// (the item); leaving Carrega false keeps the list shown as it was.
using TOnCarrega = std::function<void(TObject* Sender, int Tipo, const AnsiString& ItemGeral, bool& Carrega)>;

class TLSBrowser : public TComponent {
public:
    explicit TLSBrowser(TComponent* AOwner);
    ~TLSBrowser() override;

    AnsiString Arquivo; // stored only
    TStringList& Lista() { return *FLista; }
    void SetLista(const TStrings& Value);
    TStringList& Geral() { return *FGeral; }
    void SetGeral(const TStrings& Value);
    TStringList& Props() { return *FProps; }
    void SetProps(const TStrings& Value);
    TLREdit* Editor = nullptr;
    TOnCarrega OnCarrega;

    AnsiString TextoInicial;       // emptied when the chooser opens
    bool OcultaCabecalho = false;  // no type selector and no comment line
    int InicioPainel = 0, QtdPainel = 0;

    // The results of the last Executa that ended with OK.
    AnsiString TextoEscolhido, MarcaEscolhida, Comentario;
    TBitmap& FiguraEscolhida() { return *FFigura; }

    // The lines of "CMDLISTA.DAT" and "CMDBROWSER.DAT" read at creation; a damaged file gives
    // an empty list and the reason in ErroDasListas, shown the first time the chooser opens.
    const TStringList& ListaDeComandos() const { return *FListaDeComandos; }
    const TStringList& ListaDoBrowser() const { return *FListaDoBrowser; }
    const AnsiString& ErroDasListas() const { return FErroDasListas; }

    // Shows the chooser; true when the user confirmed an entry.
    bool Executa();

    // The position cache of the program: one list shared by every browser and the search,
    // loaded (or built) at the first show and kept to the end of the run.
    static TStringList& Cache();
    static bool CachePronto();
    static void MarcaCachePronto();
    // Forgets the cache, so the next show reads or builds it again (a new run, for the tests).
    static void EsqueceCache();
    // The file the cache is kept in; "" leaves the default (ArquivoDoCache()).
    static AnsiString ArquivoCache();
    static void SetArquivoCache(const AnsiString& Arquivo);

private:
    void InsereNoEditor(const AnsiString& Texto);

    std::unique_ptr<TStringList> FLista, FGeral, FProps, FListaDeComandos, FListaDoBrowser;
    std::unique_ptr<TBitmap> FFigura;
    AnsiString FErroDasListas;
    bool FErroMostrado = false;
};
