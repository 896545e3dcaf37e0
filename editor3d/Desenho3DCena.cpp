// Desenho3DCena: the scene's display lists and the drawing of each element.
#include "editor3d/Desenho3DCena.h"

#include "editor3d/Desenho3DQuadro.h"
#include "editor3d/Desenho3DSubobjeto.h"
#include "editor3d/Desenho3DTexto.h"
#include "editor3d/Desenho3DTextura.h"
#include "editor3d/lopengl1.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IntConvert.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Texture slot of the view that every element texture is uploaded into.
constexpr int SlotDaTextura = 7;
// Slices and stacks of cylinders and spheres.
constexpr int Fatias = 14;

GLuint FTexturaVazia = 0;

// While DesenhaCena compiles its list: the texture file's bitmap that slot 7 holds at this
// point of the list. Elements of one texture in a row then upload it once: each upload is
// replayed with every frame, and a replayed upload into a texture in use makes the renderer
// finish what it has drawn first. The text bitmap is never taken for one: it changes with
// every text element.
const TBitmap* FNoSlot = nullptr;
bool FCompilandoCena = false;

bool NomeDaVista(const TView3D& View, GLuint Nome) {
    if (!View.Textures)
        return false;
    for (int I = 0; I < View.Textures->Total; ++I) {
        std::int32_t N;
        std::memcpy(&N, View.Textures->PonteiroDe(I), 4);
        if (static_cast<GLuint>(N) == Nome)
            return true;
    }
    return false;
}

// Integers are odd by their lowest bit, so -19, -17, ..., 19.
bool Impar(int N) { return (N & 1) != 0; }

void Linha(double X1, double Y1, double Z1, double X2, double Y2, double Z2) {
    glVertex3d(X1, Y1, Z1);
    glVertex3d(X2, Y2, Z2);
}

// The ground grid: lines along z on odd x, lines along x on odd z, and the vertical line
// through the origin, each with small chevrons pointing along it.
void DesenhaGrade(int B) {
    glBegin(GL_LINES);
    glNormal3d(0, 1, 0);
    glColor3d(0.6, 0.6, 0.7);
    for (int D = -B; D <= B; ++D) {
        if (!Impar(D))
            continue;
        Linha(D, 0, -B, D, 0, B);
        for (int E = -B; E <= B; ++E) {
            Linha(D - 0.1, 0, E - 0.6, D, 0, E - 0.5);
            Linha(D, 0, E - 0.5, D + 0.1, 0, E - 0.6);
        }
    }
    glColor3d(0.7, 0.6, 0.6);
    for (int E = -B; E <= B; ++E) {
        if (!Impar(E))
            continue;
        Linha(-B, 0, E, B, 0, E);
        for (int H = -B; H <= B; ++H) {
            Linha(H - 0.4, 0, E - 0.1, H - 0.5, 0, E);
            Linha(H - 0.5, 0, E, H - 0.4, 0, E + 0.1);
        }
    }
    glColor3d(0.6, 0.7, 0.6);
    Linha(0, -B, 0, 0, 16, 0);
    for (int J = -B; J <= 16; ++J) {
        if (!Impar(J))
            continue;
        Linha(-0.1, J - 0.6, 0, 0, J - 0.5, 0);
        Linha(0, J - 0.5, 0, 0.1, J - 0.6, 0);
        Linha(0, J - 0.6, -0.1, 0, J - 0.5, 0);
        Linha(0, J - 0.5, 0, 0, J - 0.6, 0.1);
    }
    glEnd();
}

void DesenhaEixo(double R, double G, double B, double X, double Y, double Z) {
    glBegin(GL_LINES);
    glColor3d(R, G, B);
    Linha(0, 0, 0, X, Y, Z);
    glEnd();
}

// Axy about z, then Axz about y, then Ayz about x, each only when non-zero.
void Gira(double Axy, double Axz, double Ayz) {
    if (Axy != 0)
        glRotated(Axy, 0, 0, 1);
    if (Axz != 0)
        glRotated(Axz, 0, 1, 0);
    if (Ayz != 0)
        glRotated(Ayz, 1, 0, 0);
}

// The element's place, for the time it is drawn. The modelview comes back from GL's stack
// instead of by undoing the rotations and the translation: undoing them loses the camera for
// every later element once a position or an angle is huge or not a number, and an element
// that fails half-way would leave its transforms behind. Texture name 0 is bound at the end.
class TNoLugar {
public:
    TNoLugar() { glPushMatrix(); }
    ~TNoLugar() {
        glPopMatrix();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    TNoLugar(const TNoLugar&) = delete;
    TNoLugar& operator=(const TNoLugar&) = delete;
};

bool Finitos(std::initializer_list<double> Valores) {
    return std::all_of(Valores.begin(), Valores.end(), [](double V) { return std::isfinite(V); });
}

// The element's angles brought into -180..180 and written back (packed fields: by value).
void NormalizaAngulos(TElemento3D& E) {
    E.Axy = NormalizeAngle(E.Axy);
    E.Ayz = NormalizeAngle(E.Ayz);
    E.Axz = NormalizeAngle(E.Axz);
}

// Viewer drawing of a "#file|0|tag|0|states|current|0|name|1" element.
void DesenhaComoSubobjeto(TView3D& View, const TElemento3D& E, std::string_view Nome) {
    const AnsiString Arquivo = CampoDoTexto(1, Nome.substr(1));
    const int Estados = StrToIntDef(CampoOuPadrao(5, Nome, "0"), 0);
    int Atual = StrToIntDef(CampoOuPadrao(6, Nome, "1"), 1);
    const int Valor = StrToIntDef(ValorDaTag(CampoDoTexto(3, Nome)), 0);
    if (Atual == 0 || Valor == 0)
        Atual = 1;
    const AnsiString Caminho =
        CaminhoNaPasta(ProgramFolder() + "Plan3D\\", ArquivoDoEstado(Arquivo, Atual, Estados));
    DesenhaSubobjeto(View, Caminho, E.X, E.Y, E.Z, E.DX, E.DY, E.DZ);
}

// The bitmap of the element's faces: its text or ruler for a box in text mode, else the
// texture file; nullptr for none.
TBitmap* TexturaDoElemento(const TElemento3D& E, bool ModoTexto, std::string_view Texto) {
    const AnsiString Arquivo = E.Textura.Str();
    const AnsiString Caminho =
        Arquivo.empty() ? AnsiString() : CaminhoNaPasta(ProgramFolder() + "PLAN3D\\TEX\\", Arquivo);
    if (E.Tipo == tipoCubo && ModoTexto)
        return TexturaTexto(Texto, E.Cor, Caminho, E.DX, E.DY);
    return CarregaTextura(Caminho);
}

void DesenhaForma(const TElemento3D& E) {
    const double DX = E.DX, DY = E.DY, DZ = E.DZ; // packed fields: by value
    const double M = std::min(DX, DZ);            // signed, as the sizes stand
    switch (E.Tipo) {
    case tipoCubo:
        DrawChamferBox(E.Superior, E.Chanfro, std::fabs(DZ) / 2, std::fabs(DY) / 2, std::fabs(DX) / 2);
        break;
    case tipoCilindro:
        // The side's normal leans by the radii's difference over the height.
        if (DY != 0)
            DrawChamferCylinder(Fatias, E.Chanfro, E.Superior * (M / 2) / 100, M / 2, DY);
        break;
    case tipoEsfera:
        // Normals are the vertices over the radius.
        if (const double Raio = std::min(M, DY) / 2; Raio != 0)
            DrawSphere(Fatias, Fatias, Raio);
        break;
    case tipoPainel:
        DrawBox(std::fabs(DX) / 2, std::fabs(DY) / 2, std::fabs(DZ) / 2);
        break;
    default:
        break; // other kinds draw nothing
    }
}

// Which elements are selected. Deleting and undoing keep the selection's indices: one past
// the end selects nothing.
std::vector<bool> Selecionados(const TCena3D& Cena) {
    std::vector<bool> Marca(static_cast<std::size_t>(Cena.Elementos.Total), false);
    for (int I = 0; I < Cena.Selecao.Total; ++I) {
        std::int32_t Indice;
        std::memcpy(&Indice, Cena.Selecao.PonteiroDe(I), 4);
        if (Indice >= 0 && Indice < Cena.Elementos.Total)
            Marca[static_cast<std::size_t>(Indice)] = true;
    }
    return Marca;
}

// The elements for which Marca equals Quais, in array order.
void DesenhaMarcados(TView3D& View, TCena3D& Cena, const std::vector<bool>& Marca, bool Quais) {
    for (int I = 0; I < Cena.Elementos.Total; ++I) {
        if (Marca[static_cast<std::size_t>(I)] != Quais)
            continue;
        try {
            DesenhaElemento(View, Elemento3D(Cena.Elementos, I), Cena.Modo);
        } catch (...) {
            // As in DesenhaElementos: one bad element is left out.
        }
    }
}

void DesenhaSelecoes(TCena3D& Cena) {
    if (Cena.Inserindo)
        return;
    for (int I = 0; I < Cena.Selecao.Total; ++I) {
        std::int32_t Indice;
        std::memcpy(&Indice, Cena.Selecao.PonteiroDe(I), 4);
        if (Indice >= 0 && Indice < Cena.Elementos.Total)
            DesenhaSelecao(Elemento3D(Cena.Elementos, Indice));
    }
}

// The background: clear, ground grid of B and the axes.
void CompilaFundo(int B) {
    glClearColor(0.7f, 0.7f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DesenhaGrade(B);
    DesenhaEixo(1, 0, 0, -1, 0, 0);
    DesenhaEixo(0, 1, 0, 0, 1, 0);
    DesenhaEixo(0, 0, 1, 0, 0, 1);
}

// What follows the elements: the element being inserted with its box, or (without
// SelecaoSeparada) the selection boxes. The boxes are lines, lit and textured by what is
// bound: no texture, whatever the elements before left.
void CompilaFim(TCena3D& Cena) {
    glBindTexture(GL_TEXTURE_2D, 0);
    if (Cena.Inserindo) {
        DesenhaElemento(*Cena.View, Cena.Modelo, Cena.Modo);
        DesenhaSelecao(Cena.Modelo);
        return;
    }
    if (!Cena.SelecaoSeparada)
        DesenhaSelecoes(Cena);
}

// The selected elements and their boxes, drawn after the rest.
void CompilaSelecao(TCena3D& Cena) {
    DesenhaMarcados(*Cena.View, Cena, Selecionados(Cena), true);
    DesenhaSelecoes(Cena);
}

// Compiles a list with Compila, the texture slot's tracking starting afresh: the list may
// be replayed after any other. SlotDepois: the bitmap slot 7 holds after it (null: unknown).
std::uint32_t CompilaLista(TCena3D& Cena, void (*Compila)(TCena3D&), const TBitmap*& SlotDepois) {
    const GLuint Lista = glGenLists(1);
    glNewList(Lista, GL_COMPILE);
    FCompilandoCena = true;
    FNoSlot = nullptr;
    try {
        Compila(Cena);
    } catch (...) {
        // The list is closed and called whatever happened: the scene shows what was
        // compiled before the failure.
    }
    FCompilandoCena = false;
    glEndList();
    SlotDepois = FNoSlot;
    return Lista;
}


// Deletes list Lista of the scene's context, if any.
void ApagaNome(TCena3D& Cena, std::uint32_t& Lista) {
    if (Lista == 0)
        return;
    if (Cena.View && Cena.View->Context) {
        wglMakeCurrent(Cena.View->DC, Cena.View->Context); // the name belongs to the view's context
        glDeleteLists(Lista, 1);
    }
    Lista = 0;
}

} // namespace

// One element's list and what it was compiled from: the record as drawn (its angles brought
// into range), the mode, and the bitmap texture slot 7 held before and after it (an element
// skips the upload of the bitmap the slot holds already, so its list is only right after the
// same slot state).
struct TListaDoElemento {
    std::uint32_t Lista = 0;
    std::array<unsigned char, TamElemento3D> Registro{};
    TModoDesenho Modo = TModoDesenho::Editor;
    const TBitmap* SlotAntes = nullptr;
    const TBitmap* SlotDepois = nullptr;
    TEsfera Esfera; // where the list draws
};

// What a list after the elements draws (its bytes: the records it was compiled from) and
// where.
struct TConteudo {
    std::vector<unsigned char> Chave;
    std::vector<TEsfera> Esferas;
};

struct TPartesDaCena {
    // Made in this context, with this empty texture and under this count of the texture
    // cache: otherwise every list is made again.
    void* Context = nullptr;
    GLuint Vazia = 0;
    std::uint64_t Geracao = 0;
    std::uint32_t Fundo = 0;
    int Borda = 0; // the ground grid's size the background was compiled with
    std::uint32_t Fim = 0;
    std::vector<TListaDoElemento> Elementos;
    // With SelecaoSeparada, the elements Lista leaves to ListaMovel; else empty.
    std::vector<bool> Marca;
    // Slot 7 before and after Fim and after ListaMovel (null: unknown), and what the two draw.
    const TBitmap* SlotAntesDoFim = nullptr;
    const TBitmap* SlotDepoisDoFim = nullptr;
    const TBitmap* SlotDepoisMovel = nullptr;
    TConteudo ConteudoFim, ConteudoMovel;

    // The last frame the scene drew into the view's surface, and the slot's bitmap after it.
    bool QuadroFeito = false;
    TChaveDoQuadro Quadro;
    bool QuadroSeparada = false;
    std::vector<bool> QuadroMarca;
    const TBitmap* SlotAgora = nullptr;
    // Since that frame: where the lists compiled again drew and now draw, or all of it.
    std::vector<TEsfera> Mudancas;
    bool TudoMudou = true;
};

namespace {

void ApagaPartes(TCena3D& Cena) {
    if (!Cena.Partes)
        return;
    TPartesDaCena& P = *Cena.Partes;
    // The names belong to the context they were made in; one that is gone took them along.
    if (Cena.View && Cena.View->Context && Cena.View->Context == P.Context) {
        wglMakeCurrent(Cena.View->DC, Cena.View->Context);
        for (const std::uint32_t Lista : {P.Fundo, P.Fim})
            if (Lista != 0)
                glDeleteLists(Lista, 1);
        for (const TListaDoElemento& E : P.Elementos)
            if (E.Lista != 0)
                glDeleteLists(E.Lista, 1);
    }
    Cena.Partes.reset();
}

// In the viewer a "#" element draws the sub-object file of its tag's current state: what it
// shows can change while its record stays as it was.
bool DependeDeFora(const TElemento3D& E, TModoDesenho Modo) {
    return Modo == TModoDesenho::Visualizador && E.Nome.Str().starts_with('#');
}

// Element I's list, compiled again unless its record, mode and the slot before it are those
// it was compiled with. Slot is the bitmap slot 7 holds before it, and after it on return.
void ListaDoElemento(TCena3D& Cena, TListaDoElemento& L, int I, const TBitmap*& Slot) {
    TElemento3D& E = Elemento3D(Cena.Elementos, I);
    if (L.Lista != 0 && L.Modo == Cena.Modo && L.SlotAntes == Slot &&
        std::memcmp(L.Registro.data(), &E, TamElemento3D) == 0 && !DependeDeFora(E, Cena.Modo)) {
        Slot = L.SlotDepois;
        return;
    }
    if (L.Lista != 0)
        Cena.Partes->Mudancas.push_back(L.Esfera);
    else
        L.Lista = glGenLists(1);
    glNewList(L.Lista, GL_COMPILE);
    FCompilandoCena = true;
    FNoSlot = Slot;
    try {
        DesenhaElemento(*Cena.View, E, Cena.Modo);
    } catch (...) {
        // As in DesenhaElementos: one bad element is left out, with what it drew before
        // the failure.
    }
    FCompilandoCena = false;
    glEndList();
    std::memcpy(L.Registro.data(), &E, TamElemento3D);
    L.Modo = Cena.Modo;
    L.SlotAntes = Slot;
    Slot = L.SlotDepois = FNoSlot;
    L.Esfera = EsferaDoElemento(E, Cena.Modo);
    Cena.Partes->Mudancas.push_back(L.Esfera);
}

void Acrescenta(std::vector<unsigned char>& Chave, const void* Bytes, std::size_t N) {
    const auto* B = static_cast<const unsigned char*>(Bytes);
    Chave.insert(Chave.end(), B, B + N);
}

// The selected elements' indices and records, and where they and their boxes draw.
void AcrescentaSelecao(const TCena3D& Cena, TConteudo& C, bool ComElementos) {
    for (int I = 0; I < Cena.Selecao.Total; ++I) {
        std::int32_t Indice;
        std::memcpy(&Indice, Cena.Selecao.PonteiroDe(I), 4);
        if (Indice < 0 || Indice >= Cena.Elementos.Total)
            continue;
        const TElemento3D& E = Elemento3D(Cena.Elementos, Indice);
        Acrescenta(C.Chave, &Indice, sizeof Indice);
        Acrescenta(C.Chave, &E, TamElemento3D);
        C.Esferas.push_back(EsferaDaCaixa(E));
        if (ComElementos)
            C.Esferas.push_back(EsferaDoElemento(E, Cena.Modo));
    }
}

TConteudo ConteudoDoFim(const TCena3D& Cena) {
    TConteudo C;
    C.Chave = {static_cast<unsigned char>(Cena.Inserindo), static_cast<unsigned char>(Cena.SelecaoSeparada),
               static_cast<unsigned char>(Cena.Modo)};
    if (Cena.Inserindo) {
        Acrescenta(C.Chave, &Cena.Modelo, TamElemento3D);
        C.Esferas = {EsferaDoElemento(Cena.Modelo, Cena.Modo), EsferaDaCaixa(Cena.Modelo)};
    } else if (!Cena.SelecaoSeparada) {
        AcrescentaSelecao(Cena, C, false);
    }
    return C;
}

TConteudo ConteudoMovel(const TCena3D& Cena) {
    TConteudo C;
    C.Chave = {static_cast<unsigned char>(Cena.Inserindo), static_cast<unsigned char>(Cena.Modo)};
    AcrescentaSelecao(Cena, C, true);
    return C;
}

// A list after the elements compiled again: where it drew and draws, when that changed.
void Substitui(TPartesDaCena& P, TConteudo& Antes, TConteudo Agora) {
    if (Agora.Chave == Antes.Chave)
        return;
    P.Mudancas.insert(P.Mudancas.end(), Antes.Esferas.begin(), Antes.Esferas.end());
    P.Mudancas.insert(P.Mudancas.end(), Agora.Esferas.begin(), Agora.Esferas.end());
    Antes = std::move(Agora);
}

// The scene's list: the background's, each element's (with SelecaoSeparada the unselected
// ones'), then the list of what follows them, each compiled again only when it changed. The
// lists replay the same commands in the same order as one list of the whole scene.
std::uint32_t CompilaCenaEmPartes(TCena3D& Cena) {
    TView3D& View = *Cena.View;
    const GLuint Vazia = TexturaVazia(View);
    if (Cena.Partes && (Cena.Partes->Context != View.Context || Cena.Partes->Vazia != Vazia ||
                        Cena.Partes->Geracao != GeracaoDasTexturas()))
        ApagaPartes(Cena);
    if (!Cena.Partes) {
        Cena.Partes = std::make_unique<TPartesDaCena>();
        Cena.Partes->Context = View.Context;
        Cena.Partes->Vazia = Vazia;
        Cena.Partes->Geracao = GeracaoDasTexturas();
    }
    TPartesDaCena& P = *Cena.Partes;
    const int Borda = static_cast<int>(std::nearbyint(std::fabs(View.OrthoMax.Y)));
    if (P.Fundo == 0 || P.Borda != Borda) {
        if (P.Fundo == 0)
            P.Fundo = glGenLists(1);
        glNewList(P.Fundo, GL_COMPILE);
        CompilaFundo(Borda);
        glEndList();
        P.Borda = Borda;
        P.TudoMudou = true;
    }
    const int Total = Cena.Elementos.Total;
    for (std::size_t I = static_cast<std::size_t>(Total); I < P.Elementos.size(); ++I) {
        if (P.Elementos[I].Lista != 0)
            P.Mudancas.push_back(P.Elementos[I].Esfera);
        ApagaNome(Cena, P.Elementos[I].Lista);
    }
    P.Elementos.resize(static_cast<std::size_t>(Total));
    P.Marca = Cena.SelecaoSeparada ? Selecionados(Cena) : std::vector<bool>();
    const std::vector<bool> Marca =
        Cena.SelecaoSeparada ? P.Marca : std::vector<bool>(static_cast<std::size_t>(Total), false);
    std::vector<std::uint32_t> Chamadas;
    Chamadas.reserve(static_cast<std::size_t>(Total) + 2);
    Chamadas.push_back(P.Fundo);
    const TBitmap* Slot = nullptr;
    for (int I = 0; I < Total; ++I) {
        if (Marca[static_cast<std::size_t>(I)])
            continue;
        TListaDoElemento& L = P.Elementos[static_cast<std::size_t>(I)];
        ListaDoElemento(Cena, L, I, Slot);
        Chamadas.push_back(L.Lista);
    }
    // Small (the boxes of the selection, the element being inserted): compiled every time,
    // its texture slot following the elements'.
    if (P.Fim == 0)
        P.Fim = glGenLists(1);
    glNewList(P.Fim, GL_COMPILE);
    FCompilandoCena = true;
    FNoSlot = Slot;
    try {
        CompilaFim(Cena);
    } catch (...) {
        // The list is closed and called whatever happened: the scene shows what was
        // compiled before the failure.
    }
    FCompilandoCena = false;
    glEndList();
    P.SlotAntesDoFim = Slot;
    P.SlotDepoisDoFim = FNoSlot;
    Substitui(P, P.ConteudoFim, ConteudoDoFim(Cena));
    Chamadas.push_back(P.Fim);
    const GLuint Lista = glGenLists(1);
    glNewList(Lista, GL_COMPILE);
    for (const std::uint32_t Parte : Chamadas)
        glCallList(Parte);
    glEndList();
    return Lista;
}

} // namespace

TCena3D::~TCena3D() = default;

TCena3D::TCena3D() {
    Elementos.TamElemento = TamElemento3D;
    Elementos.Crescimento = 10;
    Selecao.TamElemento = 4;
    Selecao.Crescimento = 10;
    Selecao.ZeraAoCrescer = true;
}

std::uint32_t TexturaVazia(const TView3D& View) {
    // A name of an earlier context is no texture in this one (or is one of the view's).
    if (FTexturaVazia != 0 && glIsTexture(FTexturaVazia) && !NomeDaVista(View, FTexturaVazia))
        return FTexturaVazia;
    GLuint Nome = 0;
    glGenTextures(1, &Nome);
    GLint Compilando = 0;
    glGetIntegerv(GL_LIST_INDEX, &Compilando);
    if (Compilando == 0) {
        // Bound once, so that GL counts it as a texture from now on; it stays without image.
        GLint Antes = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &Antes);
        glBindTexture(GL_TEXTURE_2D, Nome);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Antes));
    }
    FTexturaVazia = Nome;
    return Nome;
}

void DesenhaSelecao(const TElemento3D& E) {
    glColor4d(0.7, 0, 0.7, 1);
    // Lines carry the current normal: left to the element drawn before, the box was lit by
    // whatever face happened to come last. Up, as the ground grid's lines.
    glNormal3d(0, 1, 0);
    glPushMatrix();
    glTranslated(E.X, E.Y, E.Z);
    Gira(E.Axy, E.Axz, E.Ayz);
    const double X = E.DX / 2, Y = E.DY / 2, Z = E.DZ / 2;
    const double Lacos[4][4][3] = {
        {{-X, -Y, Z}, {-X, Y, Z}, {X, Y, Z}, {X, -Y, Z}},
        {{X, -Y, Z}, {X, Y, Z}, {X, Y, -Z}, {X, -Y, -Z}},
        {{-X, -Y, -Z}, {-X, Y, -Z}, {-X, Y, Z}, {-X, -Y, Z}},
        {{X, -Y, -Z}, {X, Y, -Z}, {-X, Y, -Z}, {-X, -Y, -Z}},
    };
    for (const auto& Laco : Lacos) {
        glBegin(GL_LINE_LOOP);
        for (const auto& P : Laco)
            glVertex3d(P[0], P[1], P[2]);
        glEnd();
    }
    glPopMatrix();
}

void DesenhaElemento(TView3D& View, TElemento3D& E, TModoDesenho Modo) {
    if (E.Invisivel)
        return;
    const AnsiString Nome = E.Nome.Str();
    const bool Visualizador = Modo == TModoDesenho::Visualizador;
    const char Inicial = Nome.empty() ? '\0' : Nome.front();
    const bool ModoTexto = Inicial == '@' || (Inicial == '!' && Visualizador);
    const AnsiString Texto = Inicial == '@' ? Nome : E.Texto.Str();
    TColor Rgb = ColorToRGB(E.Cor);
    if (ModoTexto && Nome.find('=') == AnsiString::npos)
        Rgb = clWhite;
    if (Inicial == '#' && Visualizador) {
        DesenhaComoSubobjeto(View, E, Nome);
        return;
    }

    NormalizaAngulos(E);
    // A number that is not finite has no place to be drawn at.
    if (!Finitos({E.X, E.Y, E.Z, E.DX, E.DY, E.DZ, E.Axy, E.Ayz, E.Axz, E.Chanfro, E.Superior}))
        return;
    glBindTexture(GL_TEXTURE_2D, TexturaVazia(View));
    glColor4d(GetRValue(Rgb) / 255.0, GetGValue(Rgb) / 255.0, GetBValue(Rgb) / 255.0, 1);
    TNoLugar Lugar;
    glTranslated(E.X, E.Y, E.Z);
    Gira(E.Axy, E.Axz, E.Ayz);
    if (ModoTexto || E.Textura.Length() > 0) {
        // A missing or unreadable file gives an empty bitmap: the element keeps its colour
        // rather than showing whatever an earlier element left in the slot.
        if (TBitmap* Bitmap = TexturaDoElemento(E, ModoTexto, Texto); Bitmap && !Bitmap->Empty()) {
            const bool BitmapDoTexto = ModoTexto && E.Tipo == tipoCubo;
            if (!FCompilandoCena || BitmapDoTexto || Bitmap != FNoSlot)
                ViewUploadTexture(View, SlotDaTextura, *Bitmap);
            FNoSlot = BitmapDoTexto ? nullptr : Bitmap;
            ViewBindTexture(View, SlotDaTextura);
        }
    }
    DesenhaForma(E);
}

void DesenhaElementos(TView3D& View, TIMem32& Elementos, TModoDesenho Modo) {
    for (int I = 0; I < Elementos.Total; ++I) {
        try {
            DesenhaElemento(View, Elemento3D(Elementos, I), Modo);
        } catch (...) {
            // One bad element (a text that cannot be rendered, a damaged file) is left out;
            // the rest of the scene is still drawn.
        }
    }
}

void ApagaLista(TCena3D& Cena) {
    ApagaNome(Cena, Cena.Lista);
    ApagaNome(Cena, Cena.ListaMovel);
    ApagaPartes(Cena);
}

namespace {

// Slot 7 given the bitmap a list expects it to hold (Precisa; null: the list uploads what it
// needs), Agora being the one it holds. Texture name 0 is bound again, as after an element.
void PoeNoSlot(TView3D& View, const TBitmap* Precisa, const TBitmap*& Agora) {
    if (!Precisa || Precisa == Agora)
        return;
    ViewUploadTexture(View, SlotDaTextura, const_cast<TBitmap&>(*Precisa)); // a bitmap of the cache
    glBindTexture(GL_TEXTURE_2D, 0);
    Agora = Precisa;
}

// Where the surface must be drawn again over the last frame for the lists compiled since;
// false when the whole frame must (no frame kept, another camera, light or surface, a part
// that may draw anywhere, or so much changed that all of it costs no more).
bool Parte(const TCena3D& Cena, const TChaveDoQuadro& Chave, TRetanguloGL& Onde) {
    const TPartesDaCena& P = *Cena.Partes;
    if (!P.QuadroFeito || P.TudoMudou || !(P.Quadro == Chave) || P.QuadroSeparada != Cena.SelecaoSeparada)
        return false;
    // The selection drawn apart must be the one the scene's list leaves out.
    if (Cena.SelecaoSeparada && (P.Marca != P.QuadroMarca || Selecionados(Cena) != P.Marca))
        return false;
    const TProjecao Projecao(Chave);
    Onde = {};
    for (const TEsfera& E : P.Mudancas) {
        TRetanguloGL R;
        if (!Projecao.Retangulo(E, R))
            return false;
        Onde.Junta(R);
    }
    return Onde.Area() * 5 <= Projecao.Vista().Area() * 2;
}

// The frame drawn again within Onde alone, as the whole scene's list draws it there: the
// background, the elements that may reach into it in their order, then what follows them.
// Every other element touches no pixel of Onde, and the rest of the surface keeps the last
// frame.
void DesenhaDentro(TCena3D& Cena, const TChaveDoQuadro& Chave, const TRetanguloGL& Onde) {
    TPartesDaCena& P = *Cena.Partes;
    TView3D& View = *Cena.View;
    const TProjecao Projecao(Chave);
    glEnable(GL_SCISSOR_TEST);
    glScissor(Onde.X0, Onde.Y0, Onde.X1 - Onde.X0, Onde.Y1 - Onde.Y0);
    glCallList(P.Fundo);
    const TBitmap* Agora = P.SlotAgora;
    for (std::size_t I = 0; I < P.Elementos.size(); ++I) {
        if (!P.Marca.empty() && P.Marca[I])
            continue;
        const TListaDoElemento& L = P.Elementos[I];
        TRetanguloGL R;
        if (Projecao.Retangulo(L.Esfera, R) && !R.Cruza(Onde))
            continue;
        PoeNoSlot(View, L.SlotAntes, Agora);
        glCallList(L.Lista);
        Agora = L.SlotDepois;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    PoeNoSlot(View, P.SlotAntesDoFim, Agora);
    glCallList(P.Fim);
    Agora = P.SlotDepoisDoFim;
    if (Cena.ListaMovel != 0) {
        glCallList(Cena.ListaMovel);
        Agora = P.SlotDepoisMovel;
    }
    glDisable(GL_SCISSOR_TEST);
    P.SlotAgora = Agora;
}

// DesenhaCena; SoOQueMudou (after a rebuild) lets the lists compiled again be drawn over the
// last frame where they draw, when the frame allows it.
void Desenha(TCena3D& Cena, bool SoOQueMudou) {
    if (!Cena.View || !Cena.View->Context)
        return;
    TView3D& View = *Cena.View;
    wglMakeCurrent(View.DC, View.Context);
    if (!Cena.Partes)
        ApagaNome(Cena, Cena.Lista); // not one of the scene's lists
    if (Cena.Lista != 0) {
        ViewLookAt(View);
    } else {
        TexturaVazia(View); // made outside the list, where binding it takes effect
        Cena.Lista = CompilaCenaEmPartes(Cena);
    }
    TPartesDaCena& P = *Cena.Partes;
    if (!Cena.SelecaoSeparada) {
        ApagaNome(Cena, Cena.ListaMovel);
    } else if (Cena.ListaMovel == 0) {
        Cena.ListaMovel = CompilaLista(Cena, CompilaSelecao, P.SlotDepoisMovel);
        Substitui(P, P.ConteudoMovel, ConteudoMovel(Cena));
    }
    const TChaveDoQuadro Chave = TChaveDoQuadro::Atual(View);
    TRetanguloGL Onde;
    if (SoOQueMudou && Parte(Cena, Chave, Onde)) {
        if (!Onde.Vazio())
            DesenhaDentro(Cena, Chave, Onde);
    } else {
        glCallList(Cena.Lista);
        if (Cena.ListaMovel != 0)
            glCallList(Cena.ListaMovel);
        P.SlotAgora = Cena.ListaMovel != 0 ? P.SlotDepoisMovel : P.SlotDepoisDoFim;
    }
    P.QuadroFeito = true;
    P.Quadro = Chave;
    P.QuadroSeparada = Cena.SelecaoSeparada;
    P.QuadroMarca = P.Marca;
    P.Mudancas.clear();
    P.TudoMudou = false;
    ViewSwapBuffers(View);
    if (Cena.Tela)
        DrawAxisGizmo(*Cena.Tela, 27, Cena.AlturaTela - 27);
}

} // namespace

void DesenhaCena(TCena3D& Cena) { Desenha(Cena, false); }

void ReconstroiCena(TCena3D& Cena) {
    ApagaNome(Cena, Cena.Lista);
    ApagaNome(Cena, Cena.ListaMovel);
    Desenha(Cena, true);
}

void ReconstroiSelecao(TCena3D& Cena) {
    if (!Cena.SelecaoSeparada || Cena.Lista == 0) {
        ReconstroiCena(Cena);
        return;
    }
    ApagaNome(Cena, Cena.ListaMovel);
    Desenha(Cena, true);
}
