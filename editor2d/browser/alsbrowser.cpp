// TLSBrowser: the lists, the shared cache and Executa.
#include "editor2d/browser/alsbrowser.h"

#include "editor2d/browser/ListasBrowser.h"
#include "editor2d/browser/ReferenciaBrowser.h"
#include "editor2d/browser/alsbrowser1.h"
#include "foundation/aleph.h"
#include "foundation/controls/LREdit.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

namespace {

// The state every TLSBrowser shares: the cache lines, whether they are loaded, and the file name
// set through SetArquivoCache, where empty means the default.
struct TCacheDoPrograma {
    TStringList Linhas;
    bool Pronto = false;
    AnsiString Arquivo;
};

// A function-local static, so the one cache is made on first use and lives for the rest of the
// run; every static member of TLSBrowser reaches it through here.
TCacheDoPrograma& CacheDoPrograma() {
    static TCacheDoPrograma C;
    return C;
}

} // namespace

TLSBrowser::TLSBrowser(TComponent* AOwner)
    : TComponent(AOwner), FLista(std::make_unique<TStringList>()), FGeral(std::make_unique<TStringList>()),
      FProps(std::make_unique<TStringList>()), FListaDeComandos(std::make_unique<TStringList>()),
      FListaDoBrowser(std::make_unique<TStringList>()), FFigura(std::make_unique<TBitmap>()) {
    // Each list is read from the program's folder. A failed read keeps its reason in
    // FErroDasListas and does not stop construction; a second reason is joined to the first with a
    // line break.
    const AnsiString Pasta = ProgramFolder();
    AnsiString Erro;
    if (!LeListaDoBrowser(Pasta + AnsiString(ArquivoListaDeComandos), TFormatoLista::Comandos, *FListaDeComandos, Erro))
        FErroDasListas = Erro;
    if (!LeListaDoBrowser(Pasta + AnsiString(ArquivoListaDoBrowser), TFormatoLista::Secoes, *FListaDoBrowser, Erro))
        FErroDasListas += (FErroDasListas.empty() ? "" : "\r\n") + Erro;
}

TLSBrowser::~TLSBrowser() = default;

void TLSBrowser::SetLista(const TStrings& Value) { FLista->Assign(Value); }
void TLSBrowser::SetGeral(const TStrings& Value) { FGeral->Assign(Value); }
void TLSBrowser::SetProps(const TStrings& Value) { FProps->Assign(Value); }

TStringList& TLSBrowser::Cache() { return CacheDoPrograma().Linhas; }
bool TLSBrowser::CachePronto() { return CacheDoPrograma().Pronto; }
void TLSBrowser::MarcaCachePronto() { CacheDoPrograma().Pronto = true; }

void TLSBrowser::EsqueceCache() {
    CacheDoPrograma().Linhas.Clear();
    CacheDoPrograma().Pronto = false;
}

AnsiString TLSBrowser::ArquivoCache() {
    const AnsiString& A = CacheDoPrograma().Arquivo;
    return A.empty() ? ArquivoDoCache() : A;
}

void TLSBrowser::SetArquivoCache(const AnsiString& Arquivo) { CacheDoPrograma().Arquivo = Arquivo; }

bool TLSBrowser::Executa() {
    // The load error is shown once per browser, on its first Executa, not on every show.
    if (!FErroDasListas.empty() && !FErroMostrado) {
        FErroMostrado = true;
        Aviso(FErroDasListas);
    }
    // A new chooser is made for each call, and F_Browser points to it only while it is modal.
    auto Form = std::make_unique<TF_Browser>(nullptr, *this);
    F_Browser = Form.get();
    MarcaEscolhida.clear();
    Comentario.clear();
    Form->TextoInicial = TextoInicial;
    // TextoInicial is used once: the next show starts with no initial text unless the host sets it
    // again.
    TextoInicial.clear();
    Form->ShowModal();
    const bool OK = Form->OK;
    if (OK) {
        // The host gets the TextoParaOHost form of the reference, while the editor gets the
        // AjustaTag form. After a cancel, MarcaEscolhida and Comentario stay cleared but
        // TextoEscolhido keeps its earlier value.
        TextoEscolhido = TextoParaOHost(Form->Referencia);
        MarcaEscolhida = Form->Marca;
        Comentario = Form->ComentarioAtual;
        if (Editor)
            InsereNoEditor(AjustaTag(Form->Referencia));
        Form->FiguraDaCategoria(*FFigura);
    }
    F_Browser = nullptr;
    return OK;
}

void TLSBrowser::InsereNoEditor(const AnsiString& Texto) {
    TStringList& Linhas = Editor->Lines();
    // An empty editor first gets one empty line, with the cursor at its start.
    if (Linhas.Count() == 0) {
        Linhas.Add("");
        Editor->LinhaCursor = 0;
        Editor->ColunaCursor = 0;
    }
    // The cursor line is clamped into the existing lines. A column past the end pads the line with
    // blanks: column 5 on "ab" gives "ab   " before the text goes in.
    const int L = std::clamp(Editor->LinhaCursor, 0, Linhas.Count() - 1);
    AnsiString Linha = Linhas[L];
    const auto Coluna = static_cast<std::size_t>(std::max(Editor->ColunaCursor, 0));
    if (Linha.size() < Coluna)
        Linha.resize(Coluna, ' ');
    Linha.insert(Coluna, Texto);
    Linhas.Put(L, Linha);
    // The cursor moves to just after the inserted text.
    Editor->ColunaCursor += static_cast<int>(Texto.size());
    Editor->Refresh();
}
