// TF_Browser (unit alsbrowser1): the chooser of TLSBrowser, "LS Browser - Selecione o comando
// ou o objeto". A type selector, three one-column lists (categories, items, properties) with
// splitters between them, the command and comment lines, OK and Cancelar. A letter typed opens
// the name search; the position cache is loaded or built at the first show of the run.
#pragma once

#include "editor2d/browser/ReferenciaBrowser.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gui/Form.h"

#include <array>
#include <map>
#include <memory>

class TButton;
class TComboBox;
class TGEX;
class TLabel;
class TLSBrowser;
class TPanel;
class TSBM;
class TVSplit;

class TF_Browser : public TForm {
public:
    TF_Browser(TComponent* AOwner, TLSBrowser& Browser);
    ~TF_Browser() override;

    TPanel* Panel4 = nullptr; // top: the type and the command
    TLabel* LTipo = nullptr;
    TComboBox* CTipo = nullptr;
    TSBM* BProcura = nullptr; // "..."
    TLabel* LComando = nullptr;
    TPanel* PFundo = nullptr; // behind the lists
    TVSplit *VSplit1 = nullptr, *VSplit2 = nullptr;
    TGEX *LGeral = nullptr, *LLista = nullptr, *LProps = nullptr;
    TPanel* PBaixo = nullptr;
    TLabel* LComentario = nullptr;
    TButton *BOK = nullptr, *BCancelar = nullptr;

    AnsiString TextoInicial;
    // The outcome: OK pressed, and the reference text, mark and comment of the selection.
    bool OK = false;
    AnsiString Referencia, Marca, ComentarioAtual;

    // The pictures by component name: Image1, Image3 to Image6 and the EXP_ category pictures.
    const TBitmap* Figura(const AnsiString& Nome) const;
    void FiguraDaCategoria(TBitmap& Saida) const;

    // The selection, by list: 0 categories, 1 items, 2 properties.
    int Tipo() const { return FTipo; }
    int LinhaSelecionada(int Lista) const { return FLinha[static_cast<std::size_t>(Lista)]; }
    int Linhas(int Lista) const { return FQuantas[static_cast<std::size_t>(Lista)]; }
    AnsiString Linha(int Lista, int Indice) const;

    void EscolheTipo(int Tipo);
    void EscolheGeral(int Linha);
    void EscolheItem(int Linha);
    void EscolheProp(int Linha);
    void Atualiza();

    // Loads the cache of the run, or builds it by walking every level of both types.
    void MontaCache();
    // Opens the name search with Letra in its field ('\0': empty) and goes to what it picks.
    void ProcuraComando(char Letra);
    // Goes to the entry of a cache line.
    void VaiParaLinhaDoCache(const AnsiString& Linha);
    // Goes to the entry the text names (the rules of the initial text).
    void PosicionaTexto(const AnsiString& Texto);

protected:
    void DoShow() override;

private:
    TGEX* CriaLista(const char* Nome, int Indice);
    void CriaFiguras();
    bool Carrega(int Nivel);
    void CarregaAbaixo(int Nivel);
    void MostraProps(bool Mostra);
    void Seleciona(int Lista, int Linha);
    void DesenhaCelula(int Lista, int Linha, TRect R);
    void Confirma();
    TSelecaoBrowser Selecao() const;
    TGEX* Grade(int Lista) const;

    TLSBrowser& FBrowser;
    int FTipo = 0;
    std::array<int, 3> FLinha{0, 0, 0};
    std::array<int, 3> FQuantas{0, 0, 0};
    bool FPropsVisivel = false;
    bool FMudando = false;
    std::map<AnsiString, std::unique_ptr<TBitmap>> FFiguras;
};

// The chooser that is open (one at a time), for the tests and the search.
extern TF_Browser* F_Browser;
