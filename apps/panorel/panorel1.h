// TFEditorDeObjetos1 (unit panorel1): the one window of panorel, the 2D visual objects editor.
// The palette of tools, the canvas, the list of shape names, the preview, the property and
// association grids, and the document commands: a document is "<name>.lobjp" (the shapes),
// "<name>.ini" (properties and associations) and the 24 x 24 icon "<name>.bmp".
#pragma once

#include "editor2d/canvas/Associacoes.h"
#include "platform/gui/Form.h"

#include <string_view>
#include <vector>

class TCorSeleciona;
class TDockFloat;
class TToolbarFloat;
class TGEX;
class TListBox;
class TLSBrowser;
class TMainMenu;
class TMenuItem;
class TMPanel;
class TMulfig;
class TObjPropy;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSBM;
class TVSplit;
class TWinControl;

class TFEditorDeObjetos1 : public TForm {
public:
    explicit TFEditorDeObjetos1(TComponent* AOwner);
    ~TFEditorDeObjetos1() override;

    // The document named on the command line (the first argument), when that file exists.
    void AbreArgumentos(const std::vector<AnsiString>& Argumentos);

    void AbreObjetoVisual(const AnsiString& Nome);
    // The document's open and save (Documento.h) with what the form shows around them. The save
    // is false when the shapes or the INI file could not be written (neither then changed); the
    // user has been told which file and why, and the caption names the document only once saved.
    bool SalvaObjetoVisual(const AnsiString& Nome);
    // The icon's BMP bytes: the shapes in the run-time view on 16 x 16 inside a 24 x 24 frame.
    AnsiString BytesDoIcone();

    // The palette's tool (its Valor): 0 pointer, 1 Linha3D, 2 polygon, 3 ellipse,
    // 4 Retângulo3D, 5 rectangle, 6 scale, 7 text, 8 lines. The palette shows the tool chosen.
    void Mulfig1DepoisSeleciona(int Valor);
    int Ferramenta() const { return FFerramenta; }

    void IniciaGrades();
    void EscalasPrimeiro();
    void AtualizaLista();
    void AtualizaListaSeMudou();
    void AtualizaPrevia();
    int NumPropriedades() const;
    int NumAssociacoes() const;
    const AnsiString& NomeAtual() const { return FNomeAtual; }
    // Set by an edit in the attribute dialog, cleared when the document is opened, saved or new.
    bool Modificado() const { return FModificado; }

    // Opens the command and object browser as the association grid's "..." button of column
    // Coluna does (0: the shapes and their attributes; 2: the properties and the command
    // lists) and gives the reference chosen, less a leading "Objetos.&"; false when cancelled.
    bool EscolheNoNavegador(int Coluna, AnsiString& Texto);

    // Menu keys go to the focused control first while a grid's cell is being typed in: there
    // Delete, Ctrl+C, Ctrl+V and Ctrl+Z edit the cell's text.
    bool IsShortCut(std::uint16_t Key, TShiftState Shift) override;

    // Components (the names of the original form).
    TDockFloat* DockFloat1 = nullptr;
    TToolbarFloat* ToolbarFloat2 = nullptr; // "Ferramentas", holding the palette
    TMulfig* Mulfig1 = nullptr;             // the palette of tools
    TVSplit *VSplit1 = nullptr, *VSplit2 = nullptr, *VSplit3 = nullptr, *VSplit4 = nullptr;
    TMPanel* MPanel1 = nullptr;
    TObjPropy* objs = nullptr;
    TListBox* Lista1 = nullptr;
    TSBM *BitBtn2 = nullptr, *BitBtn8 = nullptr;
    TMPanel* MPreview1 = nullptr;
    TGEX* gpropriedades1 = nullptr;
    TGEX* gassociacoes1 = nullptr;
    TSBM* SBM1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TCorSeleciona* cd = nullptr;
    TLSBrowser* lsb = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *Novo1 = nullptr, *Abrir1 = nullptr, *Savar1 = nullptr, *Salvarcomo1 = nullptr, *Sair1 = nullptr;
    TMenuItem *Desfazer1 = nullptr, *Copiar1 = nullptr, *Colar1 = nullptr, *Apagar1 = nullptr;
    TMenuItem *EnviaParaTras1 = nullptr, *TrazParaFrente1 = nullptr;
    TMenuItem *UmParaTras1 = nullptr, *UmParaFrente1 = nullptr, *Sobre1 = nullptr;

    // Menu handlers.
    void Novo1Click();
    void Abrir1Click();
    void Savar1Click();
    void Salvarcomo1Click();
    void Copiar1Click();
    void Colar1Click();
    void Apagar1Click();

private:
    void CriaMenu();
    void CriaPaineis();
    void CriaGrades();
    void LigaEventos();

    // The browser (panorel1Navegador.cpp).
    void CriaNavegador();
    void gassociacoes1MouseUp(int X, int Y);
    void lsbCarrega(int Tipo, const AnsiString& ItemGeral);

    // Canvas.
    void objsAntesDesenha();
    void objsAplicaAssociacoes();
    void objsDepoisDesenha();
    void objsFocou();
    void objsDesenhaObjetoVetorial(void* objeto1, int x1, int y1, int x2, int y2, TCanvas* canvas1);
    void objsAtitudeDoObjetoVetorial();
    void MPreview1Paint();
    // Draws the shapes on Canvas at Largura x Altura in the run-time view, with the
    // associations applied for the picture only.
    void DesenhaExecucao(TCanvas& Canvas, int Largura, int Altura);

    // List.
    void Lista1Click();
    void MoveUmLugar(bool ParaFrente);

    // Grids (panorel1Grades.cpp).
    void gpropriedades1DrawCell(int ACol, int ARow, TRect Rect);
    void gpropriedades1DblClick();
    void gpropriedades1KeyDown1GEX(std::uint16_t& Key);
    void gpropriedades1KeyPressGEX(char& Key);
    void SaidoTexto();
    void gassociacoes1DrawCell(int ACol, int ARow, TRect Rect);
    void gassociacoes1KeyDown1GEX(std::uint16_t& Key);
    void gassociacoes1KeyPressGEX(char& Key);
    bool gassociacoes1SelectCell(int ACol, int ARow);
    void gassociacoes1Atributo(TColor& Cor, int Col, int Lin, const AnsiString& Texto);
    void gassociacoes1TCombo(bool& Tem, int& Linhas);
    void NomeDaEscala(int Linha, AnsiString& Texto);
    void SBM1Click();
    void EscolheCor();
    std::vector<int> Escalas() const;

    bool GradeFocada(const TGEX* Grade) const;
    bool EditandoCelula() const;
    void MostraNome(const AnsiString& Nome);

    AnsiString FNomeAtual;
    bool FModificado = false;
    int FFerramenta = 0;
    int FObjetosAoEscolher = 0; // the shape count when the tool was chosen
    int FColunaDoNavegador = 0;
    TDesenhoOriginal FOriginal;
};

// The caption without a document, and its stem with one.
inline constexpr std::string_view TituloDoEditor = "Editor de objetos visuais";
