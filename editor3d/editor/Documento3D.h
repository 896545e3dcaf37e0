// Documento3D: the 3D editor's document without its form: the elements and selection (held in
// the scene the drawing reads), the insertion template, automatic names, the element
// clipboard, copy, paste and delete, the attribute setters and the ring of ten undo
// snapshots, and whether the document differs from what was last opened or saved.
#pragma once

#include "editor3d/Desenho3DCena.h"
#include "editor3d/Objeto3D.h"
#include "foundation/IMem32.h"
#include "platform/rtl/AnsiString.h"

#include <functional>
#include <memory>
#include <vector>

struct TPasso3D {
    double X = 0.5, Y = 0.5, Z = 0.5;
};

// What the insertion template is at start and after choosing an insertion tool: Tipo 0 box,
// 1 cylinder, 2 sphere; the colour is the swatch's.
TElemento3D ModeloPadrao(std::int32_t Tipo, std::int32_t Cor);

// The kind word of automatic names: "cubo", "cilindro", "esfera", "painel", else "objeto".
AnsiString PalavraDoTipo(std::int32_t Tipo);

// The longest name text an element record holds.
constexpr int MaxNomeElemento3D = 63;

class TDocumento3D {
public:
    static constexpr int TamanhoDoAnel = 10;

    TDocumento3D();
    ~TDocumento3D();
    TDocumento3D(const TDocumento3D&) = delete;
    TDocumento3D& operator=(const TDocumento3D&) = delete;

    // The drawing's state: elements, selection, template, view and display list.
    TCena3D Cena;
    TIMem32& Elementos() { return Cena.Elementos; }
    const TIMem32& Elementos() const { return Cena.Elementos; }
    int Total() const { return Cena.Elementos.Total; }
    TElemento3D& Elemento(int I) { return Elemento3D(Cena.Elementos, I); }
    TElemento3D& Modelo() { return Cena.Modelo; }

    TPasso3D Passo;
    AnsiString ArquivoAtual;

    // Opening replaces the elements (a missing file gives an empty document); raises as
    // LeObjeto3D does, the document then unchanged. The selection and the undo ring go.
    void Abre(const AnsiString& Arquivo);
    // Writes the elements to Arquivo and clears the undo ring; raises EFCreateError or
    // EWriteError, the document and its undo history then kept.
    void Salva(const AnsiString& Arquivo);
    // The elements differ from the ones last opened or saved.
    bool Modificado() const;

    // Selection, in the order elements were selected.
    int UltimoSelecionado = -1;
    int TotalSelecionados() const { return Cena.Selecao.Total; }
    int Selecionado(int K) const;
    bool ElementoSelecionado(int I) const;
    bool ElementoInvisivel(int I) const;
    // Appends I unless it is selected already; true when it was appended.
    bool SelecionaElemento(int I);
    void DesmarcaTudo();
    // The selected elements in selection order, each index once and within the array.
    std::vector<int> IndicesSelecionados() const;

    // Appends a copy of Base named by kind ("cubo" + the largest number in use + 1) without a
    // shown text, and returns its index. Base's own name counts as in use.
    int NomeAutomatico(const TElemento3D& Base);
    // The template becomes a new element (undoable), selected alone.
    int InsereModelo();

    void CopiaSelecao();
    int TotalCopiados() const { return FCopia.Total; }
    // Appends a copy of every copied element, renamed and moved by (-step x, 0, -step z),
    // and selects them; the template is left as it is.
    void ColaSelecao();
    // Removes the selected elements and clears the selection.
    void ApagaSelecao();

    // Sets a field on every selected element (and, for the colour, texture and visibility,
    // on the template); a snapshot only when an element changes.
    void DefineCor(std::int32_t Cor);
    void DefineChanfro(int Valor);   // Chanfro = Valor * 0.027
    void DefineSuperior(int Valor);
    void DefineAngulos(int Axy, int Ayz, int Axz);
    void DefineTextura(const AnsiString& Textura); // "" for none
    void DefineInvisivel(bool Invisivel);

    // Runs Muda on each element in Indices; takes one snapshot of the state before when any
    // element changed. True when something changed.
    bool Altera(const std::vector<int>& Indices, const std::function<void(TElemento3D&)>& Muda);

    // Renames element I: trimmed; "" changes nothing; a text longer than a record holds, or
    // equal (case ignored) to any element's name, its own included, is refused with Aviso.
    bool Renomeia(int I, const AnsiString& Texto);

    // Undo ring.
    void GuardaDesfazer();
    bool Desfaz();
    void LimpaDesfazer();
    bool PodeDesfazer() const;
    int Instantaneos() const;
    // A gesture (a drag) keeps the state at its start and takes a snapshot of it only at its
    // first change, so a click that changes nothing leaves the ring as it was.
    void IniciaGesto();
    void GestoMudou();
    void TerminaGesto();

private:
    void Guarda(std::unique_ptr<TIMem32> Instantaneo);
    std::unique_ptr<TIMem32> Copia() const;
    void AparaSelecao();

    TIMem32 FCopia;
    std::vector<std::unique_ptr<TIMem32>> FAnel; // TamanhoDoAnel slots, oldest first
    std::unique_ptr<TIMem32> FGesto;
    std::vector<std::uint8_t> FSalvo; // the elements' bytes when last opened or saved
};

// Whether two arrays of elements hold the same bytes.
bool MesmosElementos(const TIMem32& A, const TIMem32& B);
