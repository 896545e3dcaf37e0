// The list operations: deleting, z-order moves, the copy buffer, space and region selection.
//
// Connector links (LigaInicio, LigaFim of kind 5) are list indexes. Every operation that
// renumbers shapes renumbers the links through one map, so a connector stays glued to the
// shapes it was glued to: a move to the front or back, a swap, and a paste of several shapes
// included.
#include "editor2d/ShapeModel.h"

#include "foundation/IMem32.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Copies four bytes at At into an int32 in host byte order through memcpy, so At need not be
// aligned. The caller must check that At + 4 stays within Bytes.
std::int32_t ReadInt32(std::string_view Bytes, std::size_t At) {
    std::int32_t V;
    std::memcpy(&V, Bytes.data() + At, 4);
    return V;
}

// Writes V's four bytes in host byte order, which is the order ReadInt32 reads back.
void AppendInt32(AnsiString& Out, std::int32_t V) {
    Out.append(reinterpret_cast<const char*>(&V), 4);
}

// The copy buffer's shapes: int32 n, then n times int32 length and the serialised shape.
std::vector<std::string_view> BufferShapes(std::string_view Buffer) {
    // Parsing stops at the first entry whose length is negative or runs past the end, and the
    // shapes before it are returned. The views point into Buffer, so Buffer must outlive them. For
    // example, a buffer of only the count N = 2 yields nothing, because no four bytes follow.
    std::vector<std::string_view> Shapes;
    if (Buffer.size() < 4)
        return Shapes;
    const std::int32_t N = ReadInt32(Buffer, 0);
    std::size_t At = 4;
    // At only advances by amounts already checked against the size, so it never passes
    // Buffer.size() and this subtraction cannot wrap.
    for (std::int32_t I = 0; I < N && Buffer.size() - At >= 4; ++I) {
        const std::int32_t L = ReadInt32(Buffer, At);
        At += 4;
        if (L < 0 || Buffer.size() - At < static_cast<std::size_t>(L))
            break;
        Shapes.push_back(Buffer.substr(At, static_cast<std::size_t>(L)));
        At += static_cast<std::size_t>(L);
    }
    return Shapes;
}

} // namespace

// Frees the record's blocks and then removes its slot. Renumbering the connector links is left to
// the caller.
void ShapeModel::RemoveRecord(int I) {
    LiberaBlocos(*PegaObjeto(I));
    FLista->ApagaFaixa(I, 1, true);
}

void ShapeModel::OpenEmptyRecord(int I) {
    CriaLista();
    if (I >= FLista->Total)
        FLista->DefineTotal(I + 1);
    else
        FLista->AbreEspaco(I, 1, true);
    // The gap still holds the bytes of the record that moved up, handles included.
    const TObjetoVetorial Vazio = ObjetoVazio();
    std::memcpy(PegaObjeto(I), &Vazio, TamObjetoVetorial);
}

// Only connectors are touched. A negative link means unlinked and is kept. Map receives each
// link's old index and returns its new one.
void ShapeModel::RemapLinks(const std::function<int(int)>& Map) {
    const int Count = NumeroDeObjetos();
    for (int I = 0; I < Count; ++I) {
        TObjetoVetorial& Objeto = *PegaObjeto(I);
        if (Objeto.Tipo != tvConector)
            continue;
        const int Inicio = Objeto.LigaInicio, Fim = Objeto.LigaFim;
        if (Inicio >= 0)
            Objeto.LigaInicio = Map(Inicio);
        if (Fim >= 0)
            Objeto.LigaFim = Map(Fim);
    }
}

void ShapeModel::DeleteWhole(int I) {
    RemoveRecord(I);
    // For example, deleting 2 turns links 1, 2 and 3 into 1, -1 and 2.
    RemapLinks([I](int L) { return L == I ? -1 : (L > I ? L - 1 : L); });
}

// Reads FCodigo as the last hit test left it. A point code on a shape with at least three points
// removes only that point, and any other code deletes the whole shape. For example, K = 1 on four
// points shifts points 2 and 3 down to 1 and 2, leaving three points.
void ShapeModel::ApagaObjeto(int I) {
    TObjetoVetorial* Objeto = PegaObjeto(I);
    if (!Objeto)
        return;
    const int K = FCodigo - haPonto;
    if (FCodigo >= haPonto && FCodigo < haPorta && Objeto->NumPontos >= 3 &&
        K < Objeto->NumPontos) {
        const int N = Objeto->NumPontos;
        // Removing an end point also drops the link and port glued to that end.
        if (K == 0) {
            Objeto->LigaInicio = -1;
            Objeto->PortaInicio = -1;
        }
        if (K == N - 1) {
            Objeto->LigaFim = -1;
            Objeto->PortaFim = -1;
        }
        for (int P = K; P < N - 1; ++P)
            GravaPonto(*Objeto, P, LePonto(*Objeto, P + 1));
        DefineNumPontos(*Objeto, N - 1);
        return;
    }
    DeleteWhole(I);
}

void ShapeModel::ApagaSelecionados() {
    // Nothing happens without a list, or with neither a focus nor a selection.
    if (!FLista || (FFocado < 0 && !FSelecao))
        return;
    if (FSelecao && FSelecao->size() >= 2) {
        // From the highest index down, so deleting one does not renumber the others.
        std::vector<std::int32_t> Indexes = *FSelecao;
        std::sort(Indexes.begin(), Indexes.end(), std::greater<>());
        for (const std::int32_t I : Indexes)
            if (PegaObjeto(I))
                DeleteWhole(I);
        FSelecao.reset();
    } else if (FSelecao && FSelecao->size() == 1) {
        ApagaObjeto(FSelecao->front());
        FSelecao.reset();
    } else {
        FSelecao.reset();
        ApagaObjeto(FFocado);
    }
    // Listeners get a null shape, and the focus is cleared whichever path ran.
    FireAtitude(nullptr);
    FFocado = -1;
    FireFocou(-1);
    ReDesenha();
}

void ShapeModel::TrocaComProximo(int I) {
    if (!FEditando || I < 0 || !PegaObjeto(I) || !PegaObjeto(I + 1))
        return;
    const AnsiString Este = SerializaObjeto(I), Proximo = SerializaObjeto(I + 1);
    InsereSerializado(I, Proximo, false);
    InsereSerializado(I + 1, Este, false);
    RemapLinks([I](int L) { return L == I ? I + 1 : (L == I + 1 ? I : L); });
}

void ShapeModel::TrocaComAnterior(int I) {
    // The first shape has no previous shape to swap with.
    if (I <= 0)
        return;
    TrocaComProximo(I - 1);
}

// A copy is appended after Last, then the original is removed, so the shapes above it move down.
// For example, with I = 1 and Last = 4, link 1 becomes 4, links 2..4 become 1..3, and link 0
// stays.
void ShapeModel::MoveParaFim(int I) {
    if (!FEditando || !PegaObjeto(I))
        return;
    const int Last = NumeroDeObjetos() - 1;
    const AnsiString Bytes = SerializaObjeto(I);
    InsereSerializado(Last + 1, Bytes, false);
    RemoveRecord(I);
    RemapLinks([I, Last](int L) { return L == I ? Last : (L > I && L <= Last ? L - 1 : L); });
}

// The shape is removed, an empty slot opens at 0, and the saved bytes go into it. For example,
// with I = 3, link 3 becomes 0, links 0..2 become 1..3, and link 4 stays.
void ShapeModel::MoveParaInicio(int I) {
    if (!FEditando || !PegaObjeto(I))
        return;
    const AnsiString Bytes = SerializaObjeto(I);
    RemoveRecord(I);
    OpenEmptyRecord(0);
    InsereSerializado(0, Bytes, false);
    RemapLinks([I](int L) { return L == I ? 0 : (L < I ? L + 1 : L); });
}

void ShapeModel::InsereVazio(int I) {
    if (!PegaObjeto(I))
        return;
    OpenEmptyRecord(I);
    RemapLinks([I](int L) { return L >= I ? L + 1 : L; });
}

// If any selected shape is already last, nothing moves. Swaps go from the highest index down, so a
// selected neighbour has already moved out of the way. For example, {2, 3} with Last = 5 becomes
// {3, 4}. The focus moves up unless it is already last.
void ShapeModel::UmParaFrente() {
    if (!FEditando || !FSelecao || FSelecao->empty())
        return;
    const int Last = NumeroDeObjetos() - 1;
    if (*std::max_element(FSelecao->begin(), FSelecao->end()) >= Last)
        return;
    std::sort(FSelecao->begin(), FSelecao->end());
    for (auto It = FSelecao->rbegin(); It != FSelecao->rend(); ++It) {
        TrocaComProximo(*It);
        *It += 1;
    }
    if (FFocado >= 0 && FFocado < Last)
        FFocado += 1;
}

// The mirror of UmParaFrente. Ascending order lets the lowest shape move first, so {1, 2} becomes
// {0, 1}. The focus moves down unless it is already at 0.
void ShapeModel::UmParaTras() {
    if (!FEditando || !FSelecao || FSelecao->empty())
        return;
    if (*std::min_element(FSelecao->begin(), FSelecao->end()) <= 0)
        return;
    std::sort(FSelecao->begin(), FSelecao->end());
    for (std::int32_t& I : *FSelecao) {
        TrocaComAnterior(I);
        I -= 1;
    }
    if (FFocado > 0)
        FFocado -= 1;
}

// Marks mirrors the list's order. Each pass takes the lowest marked index, moves that shape, and
// edits Marks the same way the list changed. Passes run at most once per selection entry, and they
// stop early once no mark is left. For example, sending forward a list of four with marks at 0 and
// 2 moves old 0 and then old 2 to the end, in that order. The selection is dropped afterwards.
void ShapeModel::MoveMarked(bool ParaFrente) {
    // The marks travel with the shapes; the records' Indice is left to the serialising
    // stamp, which may hold any old index and so cannot serve as a mark.
    std::vector<char> Marks(static_cast<std::size_t>(NumeroDeObjetos()), 0);
    for (const std::int32_t I : *FSelecao)
        if (PegaObjeto(I))
            Marks[static_cast<std::size_t>(I)] = 1;
    const std::size_t Times = FSelecao->size();
    for (std::size_t T = 0; T < Times; ++T) {
        const auto Marked = std::find(Marks.begin(), Marks.end(), 1);
        if (Marked == Marks.end())
            break;
        const int I = static_cast<int>(Marked - Marks.begin());
        Marks.erase(Marked);
        if (ParaFrente) {
            Marks.push_back(0);
            MoveParaFim(I);
        } else {
            Marks.insert(Marks.begin(), 0);
            MoveParaInicio(I);
        }
    }
    FSelecao.reset();
}

// A non-empty selection takes precedence. Otherwise the focused shape moves last and the focus
// follows it.
void ShapeModel::TrazParaFrente() {
    if (!FEditando || !FLista)
        return;
    if (FSelecao && !FSelecao->empty()) {
        MoveMarked(true);
        return;
    }
    if (PegaObjeto(FFocado)) {
        MoveParaFim(FFocado);
        FFocado = NumeroDeObjetos() - 1;
    }
}

void ShapeModel::EnviaParaTras() {
    if (!FEditando || !FLista)
        return;
    if (FSelecao && !FSelecao->empty()) {
        MoveMarked(false);
        return;
    }
    if (PegaObjeto(FFocado)) {
        MoveParaInicio(FFocado);
        FFocado = 0;
    }
}

// Copies in selection order, or copies the focused shape alone. The result replaces the previous
// buffer. Its layout is the one BufferShapes parses.
void ShapeModel::CopiaObjetos() {
    if (!FEditando)
        return;
    std::vector<int> Indexes;
    if (FSelecao && !FSelecao->empty())
        Indexes.assign(FSelecao->begin(), FSelecao->end());
    else if (PegaObjeto(FFocado))
        Indexes.push_back(FFocado);
    else
        return;
    AnsiString Buffer;
    AppendInt32(Buffer, static_cast<std::int32_t>(Indexes.size()));
    for (const int I : Indexes) {
        const AnsiString Bytes = SerializaObjeto(I);
        AppendInt32(Buffer, static_cast<std::int32_t>(Bytes.size()));
        Buffer += Bytes;
    }
    FBufferDeCopia = std::move(Buffer);
}

// Each entry is appended at the end and placed on the current page. With SoNome set,
// IniciaObjetoNovo gives it a fresh name and keeps its styles. An entry that yields no record adds
// nothing.
void ShapeModel::ColaObjetos() {
    if (!FEditando)
        return;
    const std::vector<std::string_view> Shapes = BufferShapes(FBufferDeCopia);
    if (Shapes.empty())
        return;
    const int First = NumeroDeObjetos();
    for (const std::string_view Bytes : Shapes) {
        const int At = NumeroDeObjetos();
        InsereSerializado(At, Bytes, true);
        TObjetoVetorial* Novo = PegaObjeto(At);
        if (!Novo)
            continue; // a damaged entry is skipped
        Novo->Pagina = FPagina;
        IniciaObjetoNovo(*Novo, true);
    }
    FSelecao.reset();
    const int Last = NumeroDeObjetos() - 1;
    if (Last < First)
        return;
    // A lone shape is focused, and both its links are cleared, since they name indexes from copy
    // time.
    if (Shapes.size() == 1) {
        FFocado = First;
        PegaObjeto(First)->LigaInicio = -1;
        PegaObjeto(First)->LigaFim = -1;
        ReDesenha();
        return;
    }
    FFocado = -1;
    // Copy-time index -> pasted index, for links between pasted shapes; a link to a shape
    // that was not copied would name an unrelated shape of this list, so it is cleared.
    std::map<int, int> NewIndex;
    for (int I = First; I <= Last; ++I)
        NewIndex.emplace(+PegaObjeto(I)->Indice, I);
    // The pasted shapes become the new selection.
    FSelecao.emplace();
    for (int I = First; I <= Last; ++I) {
        FSelecao->push_back(I);
        TObjetoVetorial& Objeto = *PegaObjeto(I);
        if (Objeto.Tipo != tvConector)
            continue;
        const auto Map = [&NewIndex](int L) {
            const auto Found = NewIndex.find(L);
            return Found == NewIndex.end() ? -1 : Found->second;
        };
        const int Inicio = Objeto.LigaInicio, Fim = Objeto.LigaFim;
        if (Inicio >= 0)
            Objeto.LigaInicio = Map(Inicio);
        if (Fim >= 0)
            Objeto.LigaFim = Map(Fim);
    }
    FireAtitude(nullptr);
    ReDesenha();
}

// Normalises the rectangle and shifts every point of every page that lies strictly right of x1, or
// strictly below y1, by Sinal times the width or height. An axis whose extent is below the grid
// step does not move. For example, with GradeX 5, x1 = 10 and x2 = 30, points with x > 10 move by
// 20. With x2 = 12 they stay put.
void ShapeModel::Espaco(double x1, double y1, double x2, double y2, int Sinal) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double w = x2 - x1, h = y2 - y1;
    if (w == 0 && h == 0)
        return;
    const double dx = GradeX > std::abs(w) ? 0 : w;
    const double dy = GradeY > std::abs(h) ? 0 : h;
    for (int I = 0; I < NumeroDeObjetos(); ++I) {
        TObjetoVetorial& Objeto = *PegaObjeto(I);
        for (int P = 0; P < Objeto.NumPontos; ++P) {
            TPontoVetorial Q = PontoDoObjeto(P, Objeto, FOffX, FOffY);
            if (dx > 0 && Q.x > x1)
                Q.x += Sinal * dx;
            if (dy > 0 && Q.y > y1)
                Q.y += Sinal * dy;
            // PoePonto clamps to 0..100, so removing space never drives a point below 0.
            PoePonto(P, Objeto, FOffX, FOffY, Q.x, Q.y);
        }
    }
    ReDesenha();
}

void ShapeModel::InsereEspaco(double x1, double y1, double x2, double y2) {
    Espaco(x1, y1, x2, y2, +1);
}

void ShapeModel::EliminaEspaco(double x1, double y1, double x2, double y2) {
    Espaco(x1, y1, x2, y2, -1);
}

// Selects each shape on the current page that has at least one point inside the rectangle, edges
// included. A single match becomes the focus instead of a selection. With no match, the selection
// is empty and the focus is left as it was.
void ShapeModel::SelecionaRegiao(double x1, double y1, double x2, double y2) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    FSelecao.reset();
    for (int I = 0; I < NumeroDeObjetos(); ++I) {
        const TObjetoVetorial& Objeto = *PegaObjeto(I);
        if (Objeto.Pagina != FPagina)
            continue;
        for (int P = 0; P < Objeto.NumPontos; ++P) {
            const TPontoVetorial Q = PontoDoObjeto(P, Objeto, FOffX, FOffY);
            if (Q.x >= x1 && Q.x <= x2 && Q.y >= y1 && Q.y <= y2) {
                if (!FSelecao)
                    FSelecao.emplace();
                FSelecao->push_back(I);
                FFocado = -1;
                break;
            }
        }
    }
    if (FSelecao && FSelecao->size() == 1) {
        FFocado = FSelecao->front();
        FSelecao.reset();
    }
}

// Replaces the selection with every shape, on any page, whose Bloco equals G. The selection is
// left empty, but present, when none match.
void ShapeModel::SelecionaGrupo(int G) {
    FSelecao.emplace();
    for (int I = 0; I < NumeroDeObjetos(); ++I)
        if (PegaObjeto(I)->Bloco == G)
            FSelecao->push_back(I);
}

// Changes only the selected shapes, not a focused shape outside the selection.
void ShapeModel::PoeVisivel(std::string_view Texto) {
    if (!FLista || !FSelecao)
        return;
    for (const std::int32_t I : *FSelecao)
        if (TObjetoVetorial* Objeto = PegaObjeto(I))
            Objeto->Visivel = Texto; // Assign cuts to 31 characters
}
