// Desenho3DCena: the 3D editor's scene compiled into OpenGL display lists (background,
// ground grid, axes, elements, selection boxes, the element being inserted), and the drawing
// of one element record with the view's primitives.
#pragma once

#include "editor3d/Objeto3D.h"
#include "foundation/IMem32.h"

#include <cstdint>
#include <memory>

class TCanvas;
struct TView3D;

// Whether an editor form exists. Without one (the viewer drawing) "#" names are drawn as
// sub-objects and "!" names show their Texto on the faces; in the editor both are plain boxes.
enum class TModoDesenho : std::uint8_t { Editor, Visualizador };

// The compiled parts of the scene, kept between rebuilds (Desenho3DCena.cpp).
struct TPartesDaCena;

// The editor state the scene drawing reads; the editor form owns it.
struct TCena3D {
    TCena3D();
    ~TCena3D();
    TCena3D(const TCena3D&) = delete;
    TCena3D& operator=(const TCena3D&) = delete;

    TView3D* View = nullptr;
    TIMem32 Elementos; // TElemento3D, element size 289, growth 10
    TIMem32 Selecao;   // int32 indices of the selected elements, in selection order
    std::uint32_t Lista = 0; // display list name; 0 = none
    bool Inserindo = false;  // an insertion tool is chosen: Modelo is drawn with its box
    TElemento3D Modelo{};    // the element being inserted
    TCanvas* Tela = nullptr; // the drawing panel's canvas, for the axis gizmo
    int AlturaTela = 0;
    TModoDesenho Modo = TModoDesenho::Editor;
    // While a drag moves the selection, the selected elements and their boxes are compiled
    // into a list of their own (ListaMovel), so that each step compiles only what it moves.
    bool SelecaoSeparada = false;
    std::uint32_t ListaMovel = 0;
    // Lista calls a list per element, one for the background and one for the selection
    // boxes or the element being inserted: a rebuild compiles again only the elements whose
    // record changed since (and those after one whose texture slot changed with it).
    std::unique_ptr<TPartesDaCena> Partes;
};

// Calls the display list after ViewLookAt, or compiles it first when there is none; then
// swaps the buffers and paints the axis gizmo at (27, AlturaTela - 27). A view without a
// context draws nothing.
void DesenhaCena(TCena3D& Cena);
// Deletes the display lists, if any (the elements' too), and sets them to 0.
void ApagaLista(TCena3D& Cena);
// The scene content changed: the scene's list is made again, then DesenhaCena. The lists of
// the elements whose records are as they were compiled are called again as they are. While
// the view's surface holds the scene's last frame (the same surface, camera, viewport and
// lights), only the part of the window where the lists compiled again drew and draw is drawn
// over it, as the whole list draws there; whoever draws anything else into the view calls
// ApagaLista first.
void ReconstroiCena(TCena3D& Cena);
// Only the selected elements changed: with SelecaoSeparada and the rest already compiled,
// their list alone is compiled again (and drawn again where the selection was and is);
// otherwise as ReconstroiCena.
void ReconstroiSelecao(TCena3D& Cena);

// DesenhaElemento for every element, in array order. An element that fails (a damaged
// sub-object file, a text that cannot be rendered) is left out; the others are drawn.
void DesenhaElementos(TView3D& View, TIMem32& Elementos, TModoDesenho Modo = TModoDesenho::Editor);
// Draws one element at its place and writes its angles back brought into -180..180.
void DesenhaElemento(TView3D& View, TElemento3D& E, TModoDesenho Modo = TModoDesenho::Editor);
// The element's magenta wire box, drawn whether or not the element is visible.
void DesenhaSelecao(const TElemento3D& E);

// The texture name bound before each element: never given an image, so the vertex colour
// shows; it is none of the view's own names. Made in the current context on first use.
std::uint32_t TexturaVazia(const TView3D& View);
