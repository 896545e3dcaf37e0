// The shape list's records, names, template, selection and hit tests over the list.
#include "editor2d/ShapeModel.h"

#include "editor2d/Blocos_p.h"
#include "foundation/IMem32.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

// The template as the canvas creates it.
TObjetoVetorial ModeloInicial() {
    // Starts as a polygon with both ends unlinked, two inputs and one output.
    TObjetoVetorial M = ObjetoVazio();
    M.Tipo = tvPoligono;
    M.SubTipo = stPoligono;
    M.CorPreenchimento = 0xFFFFFF;
    M.CorPreenchimento2 = 0x02404040;
    M.Espessura = 3;
    M.Visivel = "1";
    M.DirecaoGradiente = 1;
    M.LigaInicio = M.LigaFim = M.PortaInicio = M.PortaFim = -1;
    M.NumEntradas = 2;
    M.NumSaidas = 1;
    return M;
}

void EstilosPadrao(TObjetoVetorial& Objeto, std::uint8_t Preenchimento) {
    // No line width, a zero line colour, a white fill, and the caller's fill mode.
    Objeto.Espessura = 0;
    Objeto.CorLinha = 0;
    Objeto.CorPreenchimento = 0xFFFFFF;
    Objeto.Preenchimento = Preenchimento;
}

// The old text from its first "|" on; empty when it has none.
AnsiString CamposAposNome(const TObjetoVetorial& Objeto) {
    // For example, "escala3|100|0|10|10" gives "|100|0|10|10".
    const AnsiString Texto = TextoDoObjeto(Objeto);
    const auto Bar = Texto.find('|');
    return Bar == AnsiString::npos ? AnsiString() : Texto.substr(Bar);
}

bool IsPipe(const TObjetoVetorial& Objeto) {
    return Objeto.Tipo == tvPoligono && Objeto.SubTipo == stCano;
}

TBox Union(const TBox& A, const TBox& B) {
    return {std::min(A.x1, B.x1), std::min(A.y1, B.y1), std::max(A.x2, B.x2),
            std::max(A.y2, B.y2)};
}

// A pipe's box counts its thickness.
TBox BoxForGroups(const TObjetoVetorial& Objeto) {
    TBox Box = LimitesDoObjeto(Objeto);
    if (IsPipe(Objeto)) {
        // For example, thickness 2 widens each side by 6.
        const double W = 3.0 * Objeto.Espessura;
        Box = {Box.x1 - W, Box.y1 - W, Box.x2 + W, Box.y2 + W};
    }
    return Box;
}

} // namespace

ShapeModel::ShapeModel() : FModelo(ModeloInicial()) {
    // The block table must outlive every model, a static one included: made first, it is
    // destroyed last.
    Blocos::GaranteTabela();
}

ShapeModel::~ShapeModel() {
    // Frees the list's blocks and then the template's own blocks.
    LimpaObjetos();
    LiberaBlocos(FModelo);
}

void ShapeModel::CriaLista() {
    if (!FLista)
        FLista = NovaLista();
}

std::unique_ptr<TIMem32> ShapeModel::NovaLista() {
    // The list holds records of TamObjetoVetorial bytes and grows five at a time.
    auto Lista = std::make_unique<TIMem32>();
    Lista->TamElemento = TamObjetoVetorial;
    Lista->Crescimento = 5;
    Lista->ZeraAoCrescer = true; // a record appended by DefineTotal starts as zeros
    return Lista;
}

int ShapeModel::NumeroDeObjetos() const {
    return FLista ? FLista->Total : 0;
}

// Returns null without a list or for an index outside 0..Total - 1. Many callers dereference the
// result without checking, so they must pass a valid index.
TObjetoVetorial* ShapeModel::PegaObjeto(int I) {
    if (!FLista || I < 0 || I >= NumeroDeObjetos())
        return nullptr;
    return static_cast<TObjetoVetorial*>(FLista->PonteiroDe(I));
}

const TObjetoVetorial* ShapeModel::PegaObjeto(int I) const {
    return const_cast<ShapeModel*>(this)->PegaObjeto(I);
}

void ShapeModel::LimpaObjetos() {
    // The selection goes first, because its indexes die with the list.
    LimpaSelecao();
    if (!FLista)
        return;
    LiberaBlocosDaLista(*FLista);
    ContaMudancaDosTextos();
    FLista.reset();
}

// The records go with the list: only their blocks are freed, a batch at a time (the change of
// texts is counted once, by the caller, for the whole list).
void ShapeModel::LiberaBlocosDaLista(const TIMem32& Lista) {
    const std::size_t Count = static_cast<std::size_t>(std::max(Lista.Total, 0));
    const auto* const Records = static_cast<const TObjetoVetorial*>(static_cast<const void*>(Lista.Dados));
    // Holds two handles per record, Pontos then TextoObjeto, for one batch.
    std::uint32_t Handles[2 * Blocos::ObjetosPorLote];
    for (std::size_t First = 0; First < Count; First += Blocos::ObjetosPorLote) {
        const std::size_t N = std::min(Blocos::ObjetosPorLote, Count - First);
        const TObjetoVetorial* const Batch = Records + First;
        for (std::size_t K = 0; K < N; ++K) {
            if (First + N + K < Count) // the next batch's records have left the cache too
                __builtin_prefetch(&Batch[N + K].Pontos);
            Handles[2 * K] = Batch[K].Pontos;
            Handles[2 * K + 1] = Batch[K].TextoObjeto;
        }
        Blocos::LiberaVarios(std::span(Handles, 2 * N));
    }
}

// Counts the non-zero block handles, which is at most two per record.
std::size_t ShapeModel::BlocosDoDocumento() const {
    std::size_t Blocks = 0;
    for (int I = 0; I < NumeroDeObjetos(); ++I)
        Blocks += (PegaObjeto(I)->Pontos != 0) + (PegaObjeto(I)->TextoObjeto != 0);
    return Blocks;
}

namespace {

// The name NovoNome compares: the text before any "|", lower case; an unnamed scale or text
// counts as the first of its kind.
AnsiString NomeParaNumerar(const TObjetoVetorial& Objeto) {
    // For example, "Cano12|x" gives "cano12", and a scale with no text gives "escala1".
    AnsiString Nome = AnsiLowerCase(TextoDoObjeto(Objeto));
    if (const auto Bar = Nome.find('|'); Bar != AnsiString::npos)
        Nome.resize(Bar);
    if (Nome.empty() && Objeto.Tipo == tvEscala)
        Nome = "escala1";
    else if (Nome.empty() && Objeto.Tipo == tvTexto)
        Nome = "texto1";
    return Nome;
}

// What the name counts for Stem: the number after it, 0 when it has none.
std::int64_t NumeroApos(const AnsiString& Nome, std::string_view Stem) {
    // For example, with Stem "cano", "cano12" gives 12, while "canoa" and "poligono" give 0. A
    // negative number also counts as 0.
    if (Nome.size() < Stem.size() || Nome.compare(0, Stem.size(), Stem) != 0)
        return 0;
    return std::max<std::int64_t>(0, StrToInt64Def(Nome.substr(Stem.size()), 0));
}

} // namespace

// Caches the highest number seen for each stem. Geracao and Total record the text generation and
// shape count the cache was built for.
struct ShapeModel::TNumerosDosNomes {
    std::uint64_t Geracao = 0;
    int Total = 0;
    std::unordered_map<std::string, std::int64_t> Maior; // per stem asked for
};

bool ShapeModel::NumerosValidos() const {
    // The cache holds only while neither the texts' generation nor the shape count has changed
    // since it was stamped.
    return FNumeros && FNumeros->Geracao == GeracaoDosTextos() && FNumeros->Total == NumeroDeObjetos();
}

void ShapeModel::AtualizaNumeros(int Novo) {
    // Folds one new shape's name into every cached stem and restamps the cache, so a single add
    // keeps it valid. Stems first asked about later are found by a full scan.
    const AnsiString Nome = NomeParaNumerar(*PegaObjeto(Novo));
    for (auto& [Stem, Maior] : FNumeros->Maior)
        Maior = std::max(Maior, NumeroApos(Nome, Stem));
    FNumeros->Geracao = GeracaoDosTextos();
    FNumeros->Total = NumeroDeObjetos();
}

// Forgets what may be stale; the stems are worked out again as they are asked for.
void ShapeModel::PreparaNumeros() const {
    // Keeps the cached stems when they are still valid. Otherwise it forgets them and stamps the
    // current state.
    if (NumerosValidos())
        return;
    if (!FNumeros)
        FNumeros = std::make_unique<TNumerosDosNomes>();
    FNumeros->Maior.clear();
    FNumeros->Geracao = GeracaoDosTextos();
    FNumeros->Total = NumeroDeObjetos();
}

// Returns the stem followed by the highest number found plus one. For example, with "cano2" and
// "cano7" present it gives "cano8", and with none it gives "cano1". The cached highest number
// changes only through AtualizaNumeros or a rescan.
AnsiString ShapeModel::NovoNome(std::string_view Stem) const {
    PreparaNumeros();
    auto Found = FNumeros->Maior.find(std::string(Stem));
    if (Found == FNumeros->Maior.end()) {
        std::int64_t Maior = 0;
        for (int I = 0; I < NumeroDeObjetos(); ++I)
            Maior = std::max(Maior, NumeroApos(NomeParaNumerar(*PegaObjeto(I)), Stem));
        Found = FNumeros->Maior.emplace(std::string(Stem), Maior).first;
    }
    return AnsiString(Stem) + IntToStr(Found->second + 1);
}

int ShapeModel::AchaObjeto(std::string_view Name) const {
    const AnsiString Wanted = AnsiUpperCase(Name);
    // The comparison ignores case. The search runs from the last shape down, so the topmost shape
    // with that name wins, and -1 means none.
    for (int I = NumeroDeObjetos() - 1; I >= 0; --I)
        if (AnsiUpperCase(NomeDoObjeto(*PegaObjeto(I))) == Wanted)
            return I;
    return -1;
}

void ShapeModel::IniciaObjetoNovo(TObjetoVetorial& Objeto, bool SoNome) {
    // With SoNome set, only the name changes. A scale or text that already has text keeps its
    // fields after the "|" under the new name.
    const bool Estilos = !SoNome;
    switch (Objeto.Tipo) {
    case tvPoligono:
        if (Objeto.SubTipo == stCano) {
            DefineTextoDoObjeto(Objeto, NovoNome("cano"));
            if (Estilos) {
                Objeto.Espessura = 2;
                Objeto.CorPreenchimento = 0x02000000;
                Objeto.Preenchimento = 0;
                Objeto.CorLinha = 0x02004040;
            }
        } else if (Objeto.SubTipo == stPoligono) {
            DefineTextoDoObjeto(Objeto, NovoNome("poligono"));
            if (Estilos)
                EstilosPadrao(Objeto, 0);
        }
        break;
    case tvElipse:
    case tvCubo:
    case tvCilindro:
    case tvRetanguloGradiente:
    case tvRetangulo:
    case tvLinha3D: {
        const char* Stem = Objeto.Tipo == tvElipse     ? "elipse"
                           : Objeto.Tipo == tvCubo     ? "cubo"
                           : Objeto.Tipo == tvCilindro ? "cilindro"
                           : Objeto.Tipo == tvLinha3D  ? "linha3d"
                                                       : "retangulo";
        DefineTextoDoObjeto(Objeto, NovoNome(Stem));
        if (Estilos)
            EstilosPadrao(Objeto, 0);
        break;
    }
    case tvRetangulo3D:
        DefineTextoDoObjeto(Objeto, NovoNome("retangulo3d"));
        if (Estilos) {
            Objeto.Espessura = 0;
            Objeto.Parametro = 0;
            Objeto.Preenchimento = 0;
            Objeto.CorLinha = 0;
            Objeto.CorPreenchimento = static_cast<std::int32_t>(0x8000000F); // button face
        }
        break;
    case tvEscala: {
        // For example, a pasted "escala1|50|0|5|5" with escala1..escala3 present becomes
        // "escala4|50|0|5|5".
        const AnsiString Resto = Objeto.TamTexto > 0 ? CamposAposNome(Objeto) : "|100|0|10|10";
        DefineTextoDoObjeto(Objeto, NovoNome("escala") + Resto);
        if (Estilos)
            EstilosPadrao(Objeto, 1);
        break;
    }
    case tvTexto: {
        const AnsiString Nome = NovoNome("texto");
        // A new text with no text gets its own name twice, as in "texto2|texto2".
        const AnsiString Resto = Objeto.TamTexto > 0 ? CamposAposNome(Objeto) : "|" + Nome;
        DefineTextoDoObjeto(Objeto, Nome + Resto);
        if (Estilos)
            EstilosPadrao(Objeto, 1);
        break;
    }
    case tvPolilinha:
        if (Estilos) {
            Objeto.Espessura = 7;
            Objeto.Preenchimento = 1;
            Objeto.CorLinha = 0;
        }
        break;
    case tvPoligonoTexto:
        DefineTextoDoObjeto(Objeto, "1");
        if (Estilos) {
            Objeto.Espessura = 0;
            Objeto.Preenchimento = 0;
            Objeto.CorLinha = Objeto.CorPreenchimento = 0x808080;
        }
        break;
    case tvBloco3D:
        if (Estilos)
            EstilosPadrao(Objeto, 0);
        break;
    case tvRetanguloTexto:
        if (Estilos) {
            DefineTextoDoObjeto(Objeto, "1");
            Objeto.Espessura = 0;
            Objeto.Preenchimento = 0;
            Objeto.CorLinha = Objeto.CorPreenchimento = 0x008000;
        }
        break;
    case tvLinhas:
        DefineTextoDoObjeto(Objeto, NovoNome("linhas"));
        if (Estilos) {
            Objeto.Espessura = 0;
            Objeto.Preenchimento = 1;
            Objeto.CorLinha = 0;
        }
        break;
    default:
        break; // connectors, blocks and unknown kinds keep text and styles
    }
}

void ShapeModel::AdicionaObjeto() {
    const int N = FModelo.NumPontos;
    if (N >= 2) {
        const TPontoVetorial A = LePonto(FModelo, N - 2), B = LePonto(FModelo, N - 1);
        if (A.x == B.x && A.y == B.y)
            DefineNumPontos(FModelo, N - 1); // a double-click repeats the final point
    }
    CriaLista();
    // Nothing outside runs until the shape is in: the names' numbers follow this one add.
    PreparaNumeros();
    // The appended record starts as zeros, until the template is copied into it below.
    FLista->DefineTotal(FLista->Total + 1);
    FNumeros->Total = NumeroDeObjetos(); // the zero record counts for no stem
    IniciaObjetoNovo(FModelo, false);
    TObjetoVetorial& Novo = *PegaObjeto(NumeroDeObjetos() - 1);
    Novo = FModelo; // the new shape takes over the template's blocks
    if (Novo.Tipo == tvCubo)
        PoePonto(2, Novo, 0, 0, 0, 30);
    FFocado = NumeroDeObjetos() - 1;
    // After an arrow block is added, the template's line colour changes for the blocks that
    // follow.
    if (FModelo.Tipo == tvBloco && FModelo.SubTipo == stSeta)
        FModelo.CorLinha = 0x800000;
    // The template drops the handles the new shape now owns, so each block is freed once: by the
    // list, not by the destructor's LiberaBlocos(FModelo).
    EsqueceBlocos(FModelo);
    AtualizaNumeros(NumeroDeObjetos() - 1);
}

TBox ShapeModel::LimitesDoGrupo(int I) const {
    // An ungrouped shape (Bloco < 1) gives its own box, and a grouped one gives the union of every
    // member's box. Both are raised one unit at the top. A missing index gives a zero box.
    const TObjetoVetorial* Objeto = PegaObjeto(I);
    if (!Objeto)
        return {0, 0, 0, 0};
    TBox Box = BoxForGroups(*Objeto);
    if (Objeto->Bloco >= 1)
        for (int J = 0; J < NumeroDeObjetos(); ++J)
            if (PegaObjeto(J)->Bloco == Objeto->Bloco)
                Box = Union(Box, BoxForGroups(*PegaObjeto(J)));
    Box.y1 -= 1;
    return Box;
}

std::unordered_map<std::int32_t, TBox> ShapeModel::LimitesDosGrupos() const {
    // Builds the same boxes as LimitesDoGrupo for every group in one pass, keyed by Bloco.
    std::unordered_map<std::int32_t, TBox> Boxes;
    for (int J = 0; J < NumeroDeObjetos(); ++J) {
        const TObjetoVetorial& Objeto = *PegaObjeto(J);
        if (Objeto.Bloco < 1)
            continue;
        const TBox Box = BoxForGroups(Objeto);
        const std::int32_t Bloco = Objeto.Bloco; // the record is packed: no reference into it
        const auto [At, New] = Boxes.try_emplace(Bloco, Box);
        if (!New)
            At->second = Union(At->second, Box);
    }
    for (auto& [Bloco, Box] : Boxes)
        Box.y1 -= 1;
    return Boxes;
}

TBox ShapeModel::LimitesDaSelecao() const {
    // The union of the selected shapes' boxes. It is a zero box when the list is empty, there is
    // no selection, or no index is valid.
    if (NumeroDeObjetos() == 0 || !FSelecao)
        return {0, 0, 0, 0};
    std::optional<TBox> Box;
    for (const std::int32_t I : *FSelecao) {
        const TObjetoVetorial* Objeto = PegaObjeto(I);
        if (!Objeto)
            continue;
        Box = Box ? Union(*Box, BoxForGroups(*Objeto)) : BoxForGroups(*Objeto);
    }
    return Box.value_or(TBox{0, 0, 0, 0});
}

bool ShapeModel::Hit(int I, double y, double x) {
    const TObjetoVetorial& Objeto = *PegaObjeto(I);
    if (Objeto.Pagina != FPagina)
        return false;
    if (Objeto.Bloco < 1)
        return TestaObjeto(Objeto, FOffX, FOffY, I == FFocado, Largura, Altura, y, x, FCodigo);
    const TBox Box = LimitesDoGrupo(I);
    FCodigo = haCorpo;
    if (x < Box.x1 || x > Box.x2 || y < Box.y1 || y > Box.y2)
        return false;
    const double xm = (Box.x1 + Box.x2) / 2, ym = (Box.y1 + Box.y2) / 2;
    const TPontoVetorial Handles[8] = {{Box.x1, Box.y1}, {Box.x1, Box.y2}, {Box.x2, Box.y2},
                                       {Box.x2, Box.y1}, {Box.x1, ym},     {xm, Box.y2},
                                       {xm, Box.y1},     {Box.x2, ym}};
    for (int H = 0; H < 8; ++H)
        if (std::abs(x - Handles[H].x) <= 3 && std::abs(y - Handles[H].y) <= 3) {
            FCodigo = H + 1;
            break;
        }
    return true;
}

int ShapeModel::AchaNoPonto(double y, double x) {
    return AchaNoPontoAbaixo(-1, y, x);
}

int ShapeModel::AchaNoPontoAbaixo(int Start, double y, double x) {
    // Tests from Start downward, topmost first. If Start was below the top, it then scans the
    // whole list again from the top. For example, with five shapes and Start 2, the order is 2, 1,
    // 0, then 4, 3 and so on. FCodigo is kept from the hit that wins, and is haCorpo when nothing
    // hits.
    const int Last = NumeroDeObjetos() - 1;
    FCodigo = haCorpo;
    if (Start < 0 || Start > Last)
        Start = Last;
    for (int I = Start; I >= 0; --I)
        if (Hit(I, y, x))
            return I;
    if (Start < Last)
        for (int I = Last; I >= 0; --I)
            if (Hit(I, y, x))
                return I;
    FCodigo = haCorpo;
    return -1;
}

void ShapeModel::LimpaSelecao() {
    FFocado = -1;
    FFocoAnterior = -1;
    FSelecao.reset();
}

void ShapeModel::Seleciona(int I) {
    FFocado = I;
    if (!FSelecao)
        FSelecao.emplace();
    if (std::find(FSelecao->begin(), FSelecao->end(), I) == FSelecao->end())
        FSelecao->push_back(I);
}

bool ShapeModel::EstaSelecionado(int I) const {
    // Always false outside editing.
    if (NumeroDeObjetos() == 0 || !FSelecao || !FEditando)
        return false;
    return std::find(FSelecao->begin(), FSelecao->end(), I) != FSelecao->end();
}

void ShapeModel::FireAtitude(TObjetoVetorial* Objeto) {
    if (!OnAtitudeDoObjetoVetorial)
        return;
    // The error value the handler may set is not read afterwards.
    int Erro = 0;
    OnAtitudeDoObjetoVetorial(EventSender(), Objeto, nullptr, nullptr, Erro);
}

void ShapeModel::FireFocou(int Objeto) {
    if (OnFocou)
        OnFocou(EventSender(), Objeto);
}
