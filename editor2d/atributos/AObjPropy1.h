// TF_ObjvAtributosPropy1 (unit AObjPropy1): the modal dialog "Atributos" in which the user
// edits one shape of the canvas, its composite text by kind, its colours, line, fill and
// gradient, and the bindings of its attributes to the visual object's properties.
// EditaAtributos runs it for one shape and writes back only on OK.
#pragma once

#include "editor2d/atributos/CamposAtributos.h"
#include "platform/gui/Form.h"

#include <array>
#include <functional>
#include <vector>

class TButton;
class TCheckBox;
class TComboBox;
class TCorSeleciona;
class TEdit;
class TFileList;
class TGEX;
class TGroupBox;
class TLabel;
class TListBox;
class TObjPropy;
class TPanel;
class TRadioButton;
class TSBM;

class TF_ObjvAtributosPropy1 : public TForm {
public:
    // Canvas: the shape list (the scales of the grid's lists, the selection of a group);
    // Propriedades: the main form's property grid, column 0 the names.
    TF_ObjvAtributosPropy1(TComponent* AOwner, TObjPropy* Canvas, TGEX* Propriedades);

    // The fields into the controls, and back; the page follows the kind.
    void MostraCampos(const TCamposAtributos& Campos, const TLigacoes& Ligacoes);
    TCamposAtributos Campos() const;
    TLigacoes Ligacoes() const;
    // The dimension grid's column 1 from the box (x1, y1, x2, y2 in percent).
    void MostraDimensoes(double x1, double y1, double x2, double y2);
    int PageIndex() const { return FPagina; }
    // The panel of page I of the notebook pagina1.
    TPanel* Pagina(int I) const { return FPaginas[static_cast<std::size_t>(I)]; }

    bool OkPressionado = false;

    TEdit* ENome;
    TCheckBox *CVisibilidade, *CAtivado;
    // Page "Principal".
    TCheckBox* CLinha;
    TPanel* PCorLinha;
    TComboBox *CEspessura, *CEstilo, *EPropriedadeCorLinha;
    TCheckBox* CPreenchimento;
    TPanel* PCorFundo;
    TComboBox *CPadrao, *EPropriedadeCorFundo;
    TCheckBox* CPreenchimentoGradiente;
    TPanel* PCorFundoGradiente;
    std::array<TRadioButton*, 5> RGrad{};
    std::array<TPanel*, 5> Previas{}; // Panel1..Panel5
    TGroupBox* GDimensoes;
    TGEX* GEX1;
    // Page "2": the 3D block.
    TEdit *EArquivo, *ERotacao, *ETag3D, *EPaginaTag, *EEstados, *EEstado;
    TCheckBox *CCorBase1, *CDuploEstado;
    TPanel* PCorBase;
    TFileList* FileList1;
    TSBM* SBM1;
    // Page "3": the screen of a 3D block.
    TEdit *EPagina1, *ETagForca1;
    TListBox* PaginaAssociada1;
    // Page "4": the scale.
    TEdit *ENomeEscala, *EMaximo, *EMinimo, *EDivisoes, *ESubDivisoes, *ELarguraEscala;
    TComboBox *CAlinhamento, *CDirecao, *EPropMaximo, *EPropMinimo;
    TLabel* LFonteEscala;
    TButton* Button5;
    // Page "5": the text.
    TEdit *ENomeTexto, *ETexto;
    TComboBox *CAlinhamentoTexto, *EFormato, *ETextoTag;
    TLabel* LFonteTexto;
    TButton* Button7;
    TCheckBox* CPreencheTexto1;
    TPanel* PCorPreencheTexto1;
    TGroupBox *GCorPreenchimentoTexto, *GCorTexto;
    // Page "17": the 3D frame.
    TEdit* ENome3D;
    TPanel* PEspessura3D;
    TComboBox* CEspessura3D1;
    std::array<TRadioButton*, 5> Frame3DTipo{};
    std::array<TPanel*, 5> Amostras3D{}; // Panel11..Panel15
    TPanel* PCorDeBotao1;
    TCheckBox* CPreenchimento3D;
    TGroupBox* GCorPreenchimento3D;
    TPanel* PDimensoes3D;

    TButton *Button2, *Button1; // "&OK", "&Cancelar"
    TCorSeleciona* cd;

    // The "..." buttons beside the tag fields: where the command and object browser will be
    // opened; nothing yet.
    std::function<void(TEdit*)> AbreNavegador;

private:
    void CriaPrincipal(TPanel* P);
    void CriaBloco3D(TPanel* P);
    void CriaTela(TPanel* P);
    void CriaEscala(TPanel* P);
    void CriaTexto(TPanel* P);
    void CriaFrame3D(TPanel* P);
    void CriaDimensoes();
    TEdit* Edit(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int LarguraRotulo, int Largura);
    TComboBox* Combo(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int LarguraRotulo, int Largura);
    TComboBox* ComboDesenhado(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int LarguraRotulo,
                              std::initializer_list<const char*> Itens);
    TCheckBox* Check(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int Largura);
    TPanel* PainelDeCor(TWinControl* Pai, int X, int Y, int Largura);
    TGroupBox* Grupo(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int Largura, int Altura);
    TButton* Reticencias(TWinControl* Pai, TEdit* Campo, int X, int Y);
    void MostraPagina(int I);
    void DesenhaItem(TComboBox* C, int Index, const TRect& R, bool Selecionado);
    bool EscolheCor(TPanel* Painel);
    void EscolheFonte(TLabel* Rotulo);
    void MostraFonte(TLabel* Rotulo, const AnsiString& Descricao, TColor Cor);
    void EspessuraNaLista(TComboBox* C, std::int32_t Espessura);
    static std::int32_t EspessuraDaLista(const TComboBox* C, std::int32_t Atual);
    void ListaPasta(const AnsiString& Pasta);
    void SobeUmaPasta();
    void AbrePastaDoItem();
    void GEX1TCombo(bool& Tem, int& Linhas);
    void GEX1Linha(int Linha, AnsiString& Texto, bool Escolhida);
    std::vector<int> Escalas() const;
    int NumPropriedades() const;
    void FixaBotoes();

    TObjPropy* FCanvas;
    TGEX* FPropriedades;
    std::array<TPanel*, 6> FPaginas{};
    int FPagina = 0;
    TCamposAtributos FLidos; // what the fields held when shown
};

// Fills the dialog from the record and the association grid, shows it modally and, on OK,
// writes the record (Objeto, the shape Indice of Canvas) and the grid back; true when OK was
// pressed. Cancel leaves record and grids as they were.
bool EditaAtributos(TObjPropy* Canvas, int Indice, TObjetoVetorial* Objeto, TGEX* Associacoes, TGEX* Propriedades);
