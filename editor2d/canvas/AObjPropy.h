// TObjPropy (unit AObjPropy): the canvas control of the 2D editor. It owns the shape list
// (ShapeModel), paints it with pages, zoom, scroll, grid and selection marks, and lets the user
// draw, select, move and resize shapes, edit their points and connect blocks.
#pragma once

#include "editor2d/ShapeModel.h"
#include "platform/gui/CustomControl.h"

#include <functional>

class TCanvas;

class TObjPropy : public TCustomControl, public ShapeModel {
public:
    using TDesenhaObjetoEvent = std::function<void(TObject* Sender, int acao, void* objeto1,
                                                   void* entrada, void* saida, int x1, int y1,
                                                   int x2, int y2, TCanvas* canvas1, int& erro)>;
    using TDbCliqueEvent = std::function<void(TObject* Sender, int Objeto)>;
    // The attribute dialog on one shape: true when the user confirmed.
    using TEditaAtributos = std::function<bool(TObjPropy* Sender, int Indice, TObjetoVetorial* Objeto)>;

    explicit TObjPropy(TComponent* AOwner);
    ~TObjPropy() override;

    // Repaints the whole control now, on the control's own canvas.
    void ReDesenha() override;
    void ReDesenhaClipandoAsRegioes(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    int Adiciona1() const { return NumObjs; }

    // The whole paint sequence on any canvas (the control's own, a preview's, a test's).
    void Pinta(TCanvas& Canvas);
    void DesenhaTudo(TCanvas& Canvas);
    void DesenhaObjeto(TCanvas& Canvas, TObjetoVetorial& Objeto, double offx, double offy,
                       double Zoom, bool Selecionado, bool Modelo, int Altura, int Largura);
    // Pixel position of a percent point relative to the scroll offsets.
    int PixelX(double x) const;
    int PixelY(double y) const;

    double Zoom() const { return FZoom; }
    void SetZoom(double Value);

    // Drawing mode: on while a tool of the palette is active; the template gives the kind.
    bool Desenhando() const { return FDesenhando; }
    void SetDesenhando(bool Value);
    // The run-time view: shapes whose Visivel is "0" are left out.
    bool VisaoDeExecucao() const { return FVisaoDeExecucao; }
    void SetVisaoDeExecucao(bool Value) { FVisaoDeExecucao = Value; }

    // Stored properties the owner reads and writes; the canvas itself uses none of them.
    int NumObjs = 0;
    int Objeto = 0, ox1 = 0, oy1 = 0, ox2 = 100, oy2 = 100;
    int Marcado = 0, Borda = 0, Tipo = 0, Bloco = 0;
    AnsiString Texto, Titulo;
    TColor CorFrente = clBlack, CorFundo = clWindow;
    int XEsquerda = 0, YTopo = 0;
    bool Grade = true, Adiciona = true, EventoAdic = false, FundoClear = false;
    std::uint16_t Tamanho = 0;
    bool cancelamouse = false;

    TNotifyEvent OnAntesDesenha;
    TNotifyEvent OnDepoisDesenha;
    TDesenhaObjetoEvent OnDesenhaObjetoVetorial;
    TDbCliqueEvent OnDbClique;
    // Run before every paint, after OnAntesDesenha: where the editor applies the document's
    // associations (property values, conditions and colours) to the shapes.
    std::function<void(TObjPropy& Canvas)> OnAplicaAssociacoes;
    TEditaAtributos EditaAtributos;

protected:
    void WndProc(TMessage& Message) override;
    void Paint() override;
    std::uint32_t DialogCode() const override;
    void WidgetCreated() override;
    TObject* EventSender() override { return this; }

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
    struct Pos {
        double x, y;   // percent
        double sx, sy; // snapped, minus the scroll offsets
    };
    Pos Posicao(int X, int Y) const;
    int PxX(double x, double offx, double Zoom, int Largura) const;
    int PxY(double y, double offy, double Zoom, int Altura) const;

    void DesenhaGrade(TCanvas& Canvas);
    void DesenhaMarcas(TCanvas& Canvas, TObjetoVetorial& Objeto);
    void DesenhaMolduraDoGrupo(TCanvas& Canvas, const TBox& Limites);
    void DesenhaMoldurasDosGrupos(TCanvas& Canvas);
    // Limites: the shape's box, or its group's when it has one.
    void DesenhaTextoDoPoligono(TCanvas& Canvas, const TObjetoVetorial& Objeto, const TBox& Limites);
    bool ColaConector(TObjetoVetorial& Objeto); // true when a point moved
    void DesenhaPortas(TCanvas& Canvas, const TObjetoVetorial& Objeto, double offx, double offy,
                       double Zoom, int Altura, int Largura);
    void Scroll(bool Vertical, TMessage& Message);

    // Editing.
    void ReiniciaLigacoes();
    void DesenhaModelo(); // the rubber outline, on the backing store (pmNot: twice erases)
    void DesenhaMarcasDe(int I);
    void TerminaDesenho(const Pos& P);
    bool LigaConector(TObjetoVetorial& Conector, int a, double y, double x);
    void IniciaConector(const Pos& P, bool Regras);
    void MoveSelecionados(double dy, double dx);
    void DesenhaElastico();
    // Cancel mode (a lost capture, Esc, a box, the window going away) ends a rubber band or a
    // drag without its release: the band is erased and selects nothing, a dragged shape stays
    // where the last move left it. The release at (-1, -1) that follows then finds neither.
    void CancelaArrasto();
    bool EhDoisPontos(const TObjetoVetorial& Modelo) const;
    void AbreAtributos();

    double FZoom = 100.0;
    int FFaixaX = 0, FFaixaY = 0; // scroll ranges, set when the window is made
    bool FDesenhando = false;
    bool FVisaoDeExecucao = false;
    bool FArrastando = false;
    bool FMoveu = false;
    double FAncoraX = 0, FAncoraY = 0;
    bool FElastico = false;
    double FEx1 = 0, FEy1 = 0, FEx2 = 0, FEy2 = 0;
    bool FIgnoraProximo = false;
    Pos FUltima{};
};

// A text shape's value in its format: numbers through the class library's Format (never
// printf), dates and times through FormatDateTime; a value that is not a number stays as is.
AnsiString FormataValor(std::string_view Valor, std::string_view Formato);

// DesenhaEscala: a scale on the box (x1, y1)-(x2, y2) with n major ticks and m - 1 minor ticks
// between neighbours.
void DesenhaEscala(TCanvas& Canvas, TColor Cor, int x1, int y1, int x2, int y2, int Tamanho,
                   std::string_view Posicao, std::string_view Direcao, std::string_view Fonte,
                   double Maximo, double Minimo, int m, int n);
