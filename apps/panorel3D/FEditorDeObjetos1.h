// TFEditorDeObjetos1: the one form of panorel3D. The attribute bar on top, the OpenGL panel
// Tela1 on the left, the element list Lista1 on the right; the document commands, the list,
// selection, copy, paste, delete, undo, camera presets and view switches, and the editing in
// Tela1 with the mouse and the keys.
#pragma once

#include "editor3d/editor/Documento3D.h"
#include "editor3d/editor/Edicao3D.h"
#include "platform/gui/Form.h"

class TCheckBox;
class TComboBox;
class TCorSeleciona;
class TLSpinEdit;
class TListBox;
class TMainMenu;
class TMenuItem;
class TMPanel;
class TMulfig;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSBM;
class TVSplit;

// "Objetos 3D - " and the file name without its folder, or "Nenhum arquivo".
AnsiString TituloDoDocumento(const AnsiString& Arquivo);
// The element list's text for an element name: a tag binding shows its name and tag, a
// ruler " ESCALA ", a sub-object its file and tag; anything else as it is.
AnsiString TextoNaLista(const AnsiString& Nome);

class TFEditorDeObjetos1 : public TForm {
public:
    explicit TFEditorDeObjetos1(TComponent* AOwner);
    ~TFEditorDeObjetos1() override;

    TDocumento3D Doc;
    TView3D* View = nullptr;
    // The command line's arguments joined by blanks: opened when the form is first shown.
    AnsiString ArquivoInicial;

    // The insertion tool (0 "Cursor", 1 box, 2 cylinder, 3 sphere), movement and axis.
    int Ferramenta() const { return FFerramenta; }
    TMovimento3D Movimento() const { return FMovimento; }
    TEixo3D Eixo() const { return FEixo; }
    void EscolheFerramenta(int Valor);
    void EscolheMovimento(int Valor);
    void EscolheEixo(int Valor);
    void EscolheCamera(int Preset);

    // Document commands. Each that would drop changes asks first; false when the user
    // cancelled or a save failed, the document then as it was.
    void AbreArquivo(const AnsiString& Arquivo);
    bool SalvaArquivo(const AnsiString& Arquivo);
    bool PodeDescartar();
    void Novo();
    void Abrir();
    bool Salvar();
    bool SalvarComo();

    void SelecionaElemento(int I);
    void DesmarcaTudo();
    void MarcaNaLista(int I);
    void AtualizaListaElementos();
    void MostraAngulos(int I);
    // The attribute bar shows the element it stands for: the last one selected while it is
    // still selected, else the selection's last; nothing changes without a selection.
    void MostraSelecionado();
    void DesenhaCena();
    void ReconstroiCena();
    void EditaNome(int Linha);

    void Desfazer();
    void Apagar();
    void EdicaoNormal();
    void Grade();
    void Perspectiva(bool Ligada);
    void Solidos(bool Ligado);

    TMainMenu* MainMenu1;
    TMenuItem *Novo1, *Abrir1, *Salvar1, *SalvarComo1, *Sair1;
    TMenuItem *Editar1, *Desfazer1, *Copiar1, *Colar1, *Apagar1, *Grade1, *LuzEsquerda1, *EdicaoNormal1;
    TMenuItem* Sobre1;
    TPanel* Barra;
    TMulfig *Mulfig1 = nullptr, *MMovimento1 = nullptr, *MEixo1 = nullptr, *Mulfig2 = nullptr;
    TSBM *CPerspectiva1, *CSolidos1;
    TPanel* PCor1;
    TLSpinEdit *EChanfro1, *ESuperior1, *EAxy, *EAyz, *EAxz;
    TComboBox* CTextura;
    TCheckBox* CInvisivel;
    TVSplit *VSplit1, *VSplit2, *VSplit3;
    TMPanel* Tela1;
    TPanel* PLista;
    TListBox* Lista1;
    TCorSeleciona* cor1;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;

    // Whether the last right drag could put the pointer back (a desktop may refuse).
    bool PonteiroDevolvido() const { return FPonteiroDevolvido; }

protected:
    void Resize() override;

private:
    void CriaMenus();
    void CriaBarra();
    void CriaPaineis();
    void Inicia();
    void CriaContexto();
    void PreencheTexturas();
    void FocaTela();
    void RecriaVista();
    void MostraNasBarras(); // the bars show the tool, movement and axis in use
    void MostraElemento(int I); // every box of the attribute bar takes element I's values
    void Sobre();

    TMulfig* BarraDeFiguras(const AnsiString& Nome, int X, int Botoes, const AnsiString& Lista);
    TLSpinEdit* Spin(int X, int Y, int Min, int Max, int Passo);
    void EscolheCor();
    void AnguloMudou();
    void TexturaEscolhida();
    void DesenhaTextura(int Index, TRect R, bool Selecionada);
    void DesenhaLinha(int Index, TRect R, bool Selecionada);
    void ListaClicada();

    // Tela1's mouse and the form's keys.
    void TelaDesce(TMouseButton Button, TShiftState Shift, int X, int Y);
    void TelaMove(TShiftState Shift, int X, int Y);
    void TelaSobe(TMouseButton Button, TShiftState Shift, int X, int Y);
    void Tecla(std::uint16_t& Key, TShiftState Shift);
    // The chosen tool's element goes into the document, selected, and the tool is put down.
    void InsereComFerramenta();
    void ArrastaEsquerdo(int X, int Y);
    void CancelaArrastos();
    void Seta(std::uint16_t Key, TShiftState Shift);

    int FFerramenta = 0;
    TMovimento3D FMovimento = movMover;
    TEixo3D FEixo = eixoXZ;
    int FCamera = 0;
    bool FIniciado = false;
    bool FMostrandoElemento = false; // the bar shows an element: its changes are not the user's

    // Mouse state.
    TPoint FUltimaEscolha{0, 0};
    TPoint FPressao{0, 0};
    TPoint FUltimaOrbita{0, 0};
    TVector3 FReferencia;
    bool FArrastoDireito = false;
    bool FArrastoEsquerdo = false;
    bool FPonteiroDevolvido = false;
};
