// Documento3D: the 3D editor's document, its selection, clipboard and undo ring.
#include "editor3d/editor/Documento3D.h"

#include "foundation/aleph.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The element size gives each array its record size; Crescimento is set to 10.
void Prepara(TIMem32& M, int Tamanho) {
    M.TamElemento = Tamanho;
    M.Crescimento = 10;
}

std::size_t TamanhoEmBytes(const TIMem32& M) {
    return static_cast<std::size_t>(M.Total) * static_cast<std::size_t>(M.TamElemento);
}

// Memory that cannot be had is told as the element array tells it.
std::vector<std::uint8_t> Bytes(const TIMem32& M) {
    const std::size_t N = TamanhoEmBytes(M);
    try {
        // A zero size returns an empty vector without reading Dados.
        return N ? std::vector<std::uint8_t>(M.Dados, M.Dados + N) : std::vector<std::uint8_t>();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    }
}

// Copies Origem's elements into Destino without touching Origem's current index.
void CopiaElementos(const TIMem32& Origem, TIMem32& Destino) {
    Destino.TamElemento = Origem.TamElemento;
    Destino.Crescimento = Origem.Crescimento;
    // DefineTotal sizes Destino before the raw bytes are copied over it.
    Destino.DefineTotal(Origem.Total);
    if (Origem.Total > 0)
        std::memcpy(Destino.Dados, Origem.Dados,
                    static_cast<std::size_t>(Origem.Total) * static_cast<std::size_t>(Origem.TamElemento));
    Destino.Atual = 0;
}

} // namespace

// The default model is 4 × 12 × 4 (4 × 4 × 4 for a sphere) at Y 6; a Chanfro of 0.27 equals
// DefineChanfro(10).
TElemento3D ModeloPadrao(std::int32_t Tipo, std::int32_t Cor) {
    TElemento3D E{};
    E.Tipo = Tipo;
    E.DX = 4;
    E.DY = Tipo == tipoEsfera ? 4 : 12;
    E.DZ = 4;
    E.X = 0;
    E.Y = 6;
    E.Z = 0;
    E.Cor = Cor;
    E.Chanfro = 0.27;
    E.Superior = 100;
    return E;
}

AnsiString PalavraDoTipo(std::int32_t Tipo) {
    switch (Tipo) {
    case tipoCubo: return "cubo";
    case tipoCilindro: return "cilindro";
    case tipoEsfera: return "esfera";
    case tipoPainel: return "painel";
    default: return "objeto";
    }
}

// Raw byte comparison: two arrays are the same only when they have the same record size, the same
// count and identical bytes.
bool MesmosElementos(const TIMem32& A, const TIMem32& B) {
    return A.TamElemento == B.TamElemento && A.Total == B.Total &&
           (A.Total == 0 ||
            std::memcmp(A.Dados, B.Dados, static_cast<std::size_t>(A.Total) * static_cast<std::size_t>(A.TamElemento)) == 0);
}

TDocumento3D::TDocumento3D() {
    Prepara(FCopia, TamElemento3D);
    // All TamanhoDoAnel slots start empty, so there is nothing to undo.
    FAnel.resize(TamanhoDoAnel);
    Cena.Modelo = ModeloPadrao(tipoCubo, 0);
}

TDocumento3D::~TDocumento3D() = default;

// Everything that needs memory (the elements read, the copy that tells changes) is had
// before the document changes, so a failure leaves the scene that was open; the elements
// read become the document's without a copy.
void TDocumento3D::Abre(const AnsiString& Arquivo) {
    TIMem32 Lidos;
    Prepara(Lidos, TamElemento3D);
    // The flags are copied so that the array swapped into the scene keeps the scene array's
    // behaviour.
    Lidos.ZeraAoCrescer = Cena.Elementos.ZeraAoCrescer;
    Lidos.UsaHeap = Cena.Elementos.UsaHeap;
    Lidos.PodeEncolher = Cena.Elementos.PodeEncolher;
    // An empty file name opens an empty scene.
    if (!Arquivo.empty())
        LeObjeto3D(Arquivo, Lidos);
    // The saved snapshot is taken before the swap, so running out of memory throws while the scene
    // is still the old one.
    std::vector<std::uint8_t> Salvo = Bytes(Lidos);
    Cena.Elementos.TrocaElementos(Lidos);
    Cena.Elementos.Atual = 0;
    FSalvo.swap(Salvo);
    ArquivoAtual = Arquivo;
    // The selection and the undo snapshots index the old elements, so both are cleared.
    DesmarcaTudo();
    LimpaDesfazer();
}

void TDocumento3D::Salva(const AnsiString& Arquivo) {
    // FSalvo is replaced only after GravaObjeto3D returns, so a write that throws leaves the
    // document counted as modified.
    std::vector<std::uint8_t> Salvo = Bytes(Cena.Elementos);
    GravaObjeto3D(Arquivo, Cena.Elementos);
    FSalvo.swap(Salvo);
    LimpaDesfazer();
}

bool TDocumento3D::Modificado() const {
    const std::size_t N = TamanhoEmBytes(Cena.Elementos);
    // The current bytes are compared with those last saved or opened, so undoing back to that
    // state reads as unmodified.
    return N != FSalvo.size() || (N > 0 && std::memcmp(Cena.Elementos.Dados, FSalvo.data(), N) != 0);
}

int TDocumento3D::Selecionado(int K) const {
    // The selection holds 32-bit element indices, which may include indices past the end.
    return *static_cast<const std::int32_t*>(Cena.Selecao.PonteiroDe(K));
}

bool TDocumento3D::ElementoSelecionado(int I) const {
    for (int K = 0; K < Cena.Selecao.Total; ++K)
        if (Selecionado(K) == I)
            return true;
    return false;
}

bool TDocumento3D::ElementoInvisivel(int I) const {
    if (I < 0 || I >= Total())
        return false;
    return Elemento3D(Cena.Elementos, I).Invisivel != 0;
}

bool TDocumento3D::SelecionaElemento(int I) {
    UltimoSelecionado = I;
    if (ElementoSelecionado(I))
        return false;
    Cena.Selecao.DefineTotal(Cena.Selecao.Total + 1);
    *static_cast<std::int32_t*>(Cena.Selecao.PonteiroDe(Cena.Selecao.Total - 1)) = I;
    return true;
}

void TDocumento3D::DesmarcaTudo() {
    Cena.Selecao.DefineTotal(0);
    UltimoSelecionado = -1;
}

std::vector<int> TDocumento3D::IndicesSelecionados() const {
    std::vector<int> R;
    for (int K = 0; K < Cena.Selecao.Total; ++K) {
        const int I = Selecionado(K);
        // Drops indices outside the elements and any repeats, keeping the first occurrence and the
        // original order.
        if (I >= 0 && I < Total() && std::find(R.begin(), R.end(), I) == R.end())
            R.push_back(I);
    }
    return R;
}

// Indices past the end (after an undo took elements away) are dropped, so nothing acts on
// them; the others keep their order.
void TDocumento3D::AparaSelecao() {
    const std::vector<int> Validos = IndicesSelecionados();
    Cena.Selecao.DefineTotal(static_cast<int>(Validos.size()));
    for (std::size_t K = 0; K < Validos.size(); ++K)
        *static_cast<std::int32_t*>(Cena.Selecao.PonteiroDe(static_cast<int>(K))) = Validos[K];
    if (UltimoSelecionado >= Total())
        UltimoSelecionado = Validos.empty() ? -1 : Validos.back();
}

int TDocumento3D::NomeAutomatico(const TElemento3D& Base) {
    Cena.Elementos.DefineTotal(Cena.Elementos.Total + 1);
    const int Novo = Cena.Elementos.Total - 1;
    // The reference is taken after DefineTotal because growing the array can move its data.
    TElemento3D& E = Elemento(Novo);
    E = Base;
    // A new element shows no text: the text belongs to the binding of the element it came
    // from, and the new name binds nothing.
    E.Texto = "";
    const AnsiString Palavra = PalavraDoTipo(E.Tipo);
    int N = 0;
    // The scan includes the new element, which still carries Base's name. Example: "cubo1",
    // "Cubo3" and a pasted "cubo7" give N = 7, so the name is "cubo8"; a suffix that is not a
    // number counts as 0.
    for (int I = 0; I < Total(); ++I) {
        const AnsiString Nome = Elemento(I).Nome.Str();
        if (AnsiLowerCase(Nome.substr(0, Palavra.size())) != Palavra)
            continue;
        const int K = StrToIntDef(Nome.substr(std::min(Nome.size(), Palavra.size())), 0);
        if (K >= N)
            N = K;
    }
    E.Nome = Palavra + IntToStr(N + 1);
    return Novo;
}

int TDocumento3D::InsereModelo() {
    // The snapshot is taken before the append, so Desfaz removes the inserted element.
    GuardaDesfazer();
    const int Novo = NomeAutomatico(Cena.Modelo);
    DesmarcaTudo();
    SelecionaElemento(Novo);
    return Novo;
}

void TDocumento3D::CopiaSelecao() {
    const std::vector<int> Indices = IndicesSelecionados();
    if (Indices.empty())
        return;
    // The clipboard is replaced only when something is selected.
    FCopia.DefineTotal(0);
    for (int I : Indices) {
        FCopia.DefineTotal(FCopia.Total + 1);
        Elemento3D(FCopia, FCopia.Total - 1) = Elemento(I);
    }
}

void TDocumento3D::ColaSelecao() {
    if (FCopia.Total == 0)
        return;
    GuardaDesfazer();
    DesmarcaTudo();
    for (int K = 0; K < FCopia.Total; ++K) {
        // The source is read from FCopia, a separate array, so growing the scene cannot move it.
        // Each pasted element is shifted by -Passo in X and Z from its copied original.
        const int Novo = NomeAutomatico(Elemento3D(FCopia, K));
        TElemento3D& E = Elemento(Novo);
        E.Z = E.Z - Passo.Z;
        E.X = E.X - Passo.X;
        SelecionaElemento(Novo);
    }
}

void TDocumento3D::ApagaSelecao() {
    std::vector<int> Indices = IndicesSelecionados();
    if (Indices.empty())
        return;
    GuardaDesfazer();
    // By index, from the last one down: an element that a file gave the kind -7 is an
    // element like any other and stays.
    std::sort(Indices.begin(), Indices.end());
    for (auto It = Indices.rbegin(); It != Indices.rend(); ++It)
        Cena.Elementos.ApagaFaixa(*It, 1, true);
    DesmarcaTudo();
}

bool TDocumento3D::Altera(const std::vector<int>& Indices, const std::function<void(TElemento3D&)>& Muda) {
    if (Indices.empty())
        return false;
    // The snapshot is discarded when Muda changed no byte, so a no-op such as setting the same
    // color leaves no undo step and returns false.
    std::unique_ptr<TIMem32> Antes = Copia();
    for (int I : Indices)
        Muda(Elemento(I));
    if (MesmosElementos(*Antes, Cena.Elementos))
        return false;
    Guarda(std::move(Antes));
    return true;
}

void TDocumento3D::DefineCor(std::int32_t Cor) {
    // The model also takes the color, so later inserts use it even when nothing is selected.
    Cena.Modelo.Cor = Cor;
    Altera(IndicesSelecionados(), [Cor](TElemento3D& E) { E.Cor = Cor; });
}

void TDocumento3D::DefineChanfro(int Valor) {
    // Example: Valor 10 gives 10 × 0.027 = 0.27, the model's default Chanfro.
    Altera(IndicesSelecionados(), [Valor](TElemento3D& E) { E.Chanfro = Valor * 0.027; });
}

void TDocumento3D::DefineSuperior(int Valor) {
    Altera(IndicesSelecionados(), [Valor](TElemento3D& E) { E.Superior = Valor; });
}

void TDocumento3D::DefineAngulos(int Axy, int Ayz, int Axz) {
    Altera(IndicesSelecionados(), [=](TElemento3D& E) {
        E.Axy = Axy;
        E.Ayz = Ayz;
        E.Axz = Axz;
    });
}

void TDocumento3D::DefineTextura(const AnsiString& Textura) {
    Cena.Modelo.Textura = Textura;
    Altera(IndicesSelecionados(), [&Textura](TElemento3D& E) { E.Textura = Textura; });
}

void TDocumento3D::DefineInvisivel(bool Invisivel) {
    Cena.Modelo.Invisivel = Invisivel ? 1 : 0;
    Altera(IndicesSelecionados(), [Invisivel](TElemento3D& E) { E.Invisivel = Invisivel ? 1 : 0; });
}

bool TDocumento3D::Renomeia(int I, const AnsiString& Texto) {
    const AnsiString Nome = Trim(Texto);
    if (Nome.empty() || I < 0 || I >= Total())
        return false;
    // A binding cut to what the record holds would bind another tag, or none, without a
    // word: refuse it and say why.
    if (static_cast<int>(Nome.size()) > MaxNomeElemento3D) {
        Aviso("Nome " + Nome + " tem mais de " + IntToStr(MaxNomeElemento3D) + " caracteres.");
        return false;
    }
    // The comparison ignores case and includes element I, so renaming an element to its own name,
    // even with only the case changed, is refused.
    for (int K = 0; K < Total(); ++K)
        if (AnsiSameText(Elemento(K).Nome.Str(), Nome)) {
            Aviso("Nome " + Nome + " já existe."_a);
            return false;
        }
    return Altera({I}, [&Nome](TElemento3D& E) { E.Nome = Nome; });
}

std::unique_ptr<TIMem32> TDocumento3D::Copia() const {
    auto M = std::make_unique<TIMem32>();
    CopiaElementos(Cena.Elementos, *M);
    return M;
}

void TDocumento3D::Guarda(std::unique_ptr<TIMem32> Instantaneo) {
    // Filled slots always form a prefix: Guarda fills the first empty slot, and when the ring is
    // full it drops the oldest at the front and puts the new snapshot last.
    auto Vazio = std::find(FAnel.begin(), FAnel.end(), nullptr);
    if (Vazio == FAnel.end()) {
        FAnel.erase(FAnel.begin());
        FAnel.push_back(nullptr);
        Vazio = FAnel.end() - 1;
    }
    *Vazio = std::move(Instantaneo);
}

void TDocumento3D::GuardaDesfazer() { Guarda(Copia()); }

bool TDocumento3D::Desfaz() {
    // Given that prefix, the last filled slot is the newest snapshot; restoring it also frees its
    // slot, so there is no redo.
    for (auto It = FAnel.rbegin(); It != FAnel.rend(); ++It)
        if (*It) {
            CopiaElementos(**It, Cena.Elementos);
            It->reset();
            // Trims selected indices that are past the restored element count.
            AparaSelecao();
            return true;
        }
    return false;
}

void TDocumento3D::LimpaDesfazer() {
    for (auto& S : FAnel)
        S.reset();
    // A pending gesture snapshot is dropped too, so GestoMudou stores nothing until the next
    // IniciaGesto.
    FGesto.reset();
}

bool TDocumento3D::PodeDesfazer() const { return Instantaneos() > 0; }

int TDocumento3D::Instantaneos() const {
    return static_cast<int>(std::count_if(FAnel.begin(), FAnel.end(), [](const auto& S) { return S != nullptr; }));
}

// The snapshot taken when a gesture starts becomes a single undo step for the whole gesture.
void TDocumento3D::IniciaGesto() { FGesto = Copia(); }

void TDocumento3D::GestoMudou() {
    // Moving FGesto into the ring leaves it null, so later calls in the same gesture store
    // nothing; TerminaGesto discards a snapshot that was never needed.
    if (FGesto && !MesmosElementos(*FGesto, Cena.Elementos))
        Guarda(std::move(FGesto));
}

void TDocumento3D::TerminaGesto() { FGesto.reset(); }
