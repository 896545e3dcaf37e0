// Desenho3DSubobjeto: sub-object files read once and drawn scaled into their elements.
#include "editor3d/Desenho3DSubobjeto.h"

#include "editor3d/Desenho3DCena.h"
#include "editor3d/Objeto3D.h"
#include "foundation/IMem32.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/ShortString.h"
#include "platform/rtl/TextCompare.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// One file of the cache. Records are held one by one: drawing a sub-object may read another
// file into the cache, and the record being drawn must stay where it is meanwhile.
struct TSubobjeto {
    ShortString<255> Nome{}; // lower-cased file name without folder
    TIMem32 Elementos;
    double ExtensaoX = 0, ExtensaoY = 0, ExtensaoZ = 0;
    double CentroX = 0, CentroY = 0, CentroZ = 0;
    bool Desenhando = false; // on while its elements are drawn: a file met again inside is a loop

    TSubobjeto() {
        Elementos.TamElemento = TamElemento3D;
        Elementos.Crescimento = 10;
    }
};

std::vector<std::unique_ptr<TSubobjeto>>& Cache() {
    static std::vector<std::unique_ptr<TSubobjeto>> Instance;
    return Instance;
}

int Profundidade = 0; // sub-objects being drawn, one inside the other (main thread only)

TSubobjeto* Procura(std::string_view Nome) {
    for (auto& S : Cache())
        if (S->Nome.Str() == Nome)
            return S.get();
    return nullptr;
}

// The largest of X + DX and |X - DX| on each axis (from 0), and the mean of the positions; an
// empty file keeps the zero centre instead of dividing by its count.
void Mede(TSubobjeto& S) {
    const int N = S.Elementos.Total;
    double SomaX = 0, SomaY = 0, SomaZ = 0;
    for (int I = 0; I < N; ++I) {
        const TElemento3D& E = Elemento3D(S.Elementos, I);
        S.ExtensaoX = std::max({S.ExtensaoX, E.X + E.DX, std::fabs(E.X - E.DX)});
        S.ExtensaoY = std::max({S.ExtensaoY, E.Y + E.DY, std::fabs(E.Y - E.DY)});
        S.ExtensaoZ = std::max({S.ExtensaoZ, E.Z + E.DZ, std::fabs(E.Z - E.DZ)});
        SomaX += E.X;
        SomaY += E.Y;
        SomaZ += E.Z;
    }
    if (N == 0)
        return;
    S.CentroX = SomaX / N;
    S.CentroY = SomaY / N;
    S.CentroZ = SomaZ / N;
}

TSubobjeto& Carrega(std::string_view Caminho, std::string_view Nome) {
    auto& Novo = Cache().emplace_back(std::make_unique<TSubobjeto>());
    Novo->Nome = Nome;
    if (!FileExists(Caminho))
        return *Novo; // stays empty: the file draws nothing, now and later
    // A damaged file raises to the element being drawn, which is left out; its record stays
    // empty, so the file draws nothing later either.
    LeObjeto3D(Caminho, Novo->Elementos);
    Mede(*Novo);
    return *Novo;
}

// Marks the file as being drawn and counts the nesting for the time its elements are drawn,
// whatever leaves the drawing.
class TDesenhando {
public:
    explicit TDesenhando(TSubobjeto& S) : FS(S) {
        FS.Desenhando = true;
        ++Profundidade;
        glPushMatrix();
    }
    ~TDesenhando() {
        glPopMatrix();
        --Profundidade;
        FS.Desenhando = false;
    }
    TDesenhando(const TDesenhando&) = delete;
    TDesenhando& operator=(const TDesenhando&) = delete;

private:
    TSubobjeto& FS;
};

} // namespace

void DesenhaSubobjeto(TView3D& View, std::string_view Caminho, double X, double Y, double Z, double DX,
                      double DY, double DZ) {
    if (Caminho.empty())
        return;
    const AnsiString Nome = AnsiLowerCase(ExtractFileName(Caminho));
    TSubobjeto* S = Procura(std::string_view(Nome).substr(0, 255));
    if (!S)
        S = &Carrega(Caminho, std::string_view(Nome).substr(0, 255));
    if (S->Elementos.Total == 0 || S->Desenhando || Profundidade >= MaxSubobjetosAninhados)
        return;

    TDesenhando Marca(*S);
    if (DX != 0 || DY != 0 || DZ != 0) {
        // Fitted to the element's height and centred on it. The matrix is restored from the
        // stack afterwards rather than by scaling back by 1 / k, which a tiny k would ruin.
        const double K = DY == 0 || S->ExtensaoY == 0 ? 1 : DY / S->ExtensaoY;
        glTranslated(X - K * S->CentroX, Y - K * S->CentroY, Z - K * S->CentroZ);
        glScaled(K, K, K);
    }
    DesenhaElementos(View, S->Elementos, TModoDesenho::Visualizador);
}

void LiberaSubobjetos() { Cache().clear(); }
