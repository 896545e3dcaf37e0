// TDararix: declarations, the data file, one record at a time, errors.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "data/db/DararixES.h"
#include "data/db/DararixLC.h"
#include "data/db/DararixNomes.h"
#include "foundation/aleph.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::array<std::uint8_t, 8> MagicLB7{'L', 'B', '7', 1, 7, 5, 8, 1};
constexpr int CabecalhoLB7 = 16;
// A declaration text longer than this (in a header or an ".LC" file) is taken for damage:
// 3000 fields of long names and titles stay well below it.
constexpr std::int64_t MaximoTextoDeclaracoes = 4 << 20;

bool MensagemDeDiscoMostrada = false;

struct TTipoPalavra {
    const char* Palavra;
    std::uint16_t Codigo, Tamanho;
};

constexpr TTipoPalavra TiposPalavras[] = {
    {"STRING", tcString, 255}, {"LONGINT", tcLongint, 4}, {"SMALLINT", tcSmallint, 2},
    {"INTEGER", tcInteger, 2}, {"WORD", tcWord, 2},       {"DOUBLE", tcDouble, 8},
    {"SINGLE", tcSingle, 4},   {"BOOLEAN", tcBoolean, 1}, {"BYTE", tcByte, 1},
    {"CHAR", tcChar, 1},       {"REAL", tcReal, 6},       {"STRIG", tcStrig, 1},
    {"STRIG0", tcStrig0, 255}, {"DATADBF", tcDataDBF, 8}, {"EXTENDED", tcExtended, 10},
};

// STRIG and STRIG0 are as wide as their length says, whatever it is; every other type takes
// a byte more (a STRING's length byte).
bool SemByteDeComprimento(std::uint16_t Codigo) { return Codigo == tcStrig || Codigo == tcStrig0; }

int Inteiro(std::string_view Texto) { return StrToIntDef(Trim(Texto), 0); }

AnsiString NomeNormalizado(std::string_view Nome) { return UpperCase(Trim(Nome)); }

bool Comentario(const AnsiString& Linha) {
    const AnsiString T = TrimLeft(Linha);
    return !T.empty() && (T[0] == '{' || T[0] == '\'');
}

// The whole file as bytes, refused (false) when it cannot be read or is larger than Limite.
bool LeArquivoInteiro(const AnsiString& Nome, std::int64_t Limite, AnsiString& Bytes) {
    const int H = FileOpen(Nome, fmOpenRead | fmShareDenyNone);
    if (H < 0)
        return false;
    THandleStream S(H);
    const std::int64_t N = S.Size();
    bool Ok = N >= 0 && N <= Limite;
    if (Ok) {
        Bytes.assign(static_cast<std::size_t>(N), '\0');
        Ok = S.Read(Bytes.data(), static_cast<std::int32_t>(N)) == N;
    }
    FileClose(H);
    return Ok;
}

constexpr int BytesLidosAdiante = 64 << 10;


} // namespace

void ReiniciaMensagensDeDisco() { MensagemDeDiscoMostrada = false; }

TDararix::TDararix(TComponent* AOwner) : TComponent(AOwner) {
    FCampos.reserve(MaximoCampos);
    FIndice.TamRegistro = 4;
    ListaExcluidos.TamRegistro = 4;
    // The compiled query is the one of this text: any change of SQL makes it compile again.
    FSQL.OnChange = [this](TObject*) { ++FVersaoSQL; };
}

TDararix::~TDararix() {
    FechaArquivo();
    FechaColunas();
}

void TDararix::Loaded() {
    TComponent::Loaded();
    if (FazPrepara && !ComponentState().Contains(csDesigning))
        Prepara();
    MontagemTotal = true;
    CodigosEmMemoria = false;
}

void TDararix::Passo(int, int, bool&, int) {}

void TDararix::Falha(int Numero) {
    FErro = Numero;
    if (OnErro)
        OnErro(this);
}

bool TDararix::Processo(int ATipo, int Ps, int Mx) {
    bool Cancela = false;
    if (FazProcessoMesmo && OnProcesso)
        OnProcesso(this, ATipo, Ps, Mx, Cancela);
    Passo(ATipo, Ps, Cancela, Mx);
    return Cancela;
}

void TDararix::MensagemDeDisco(const AnsiString& Texto) {
    if (MensagemDeDiscoMostrada)
        return;
    MensagemDeDiscoMostrada = true;
    Aviso(Texto);
}

// ---- Properties.

void TDararix::SetNome(std::string_view Value) {
    dbf = NomeDBF(Value);
    AnsiString Novo(Value);
    if (!Novo.empty() && ExtractFilePath(Novo).empty())
        Novo = PastaPrograma + Novo;
    if (ModoINM && !PastaINM.empty() &&
        Novo.find(PastaINM + "\\") == AnsiString::npos && Novo.find(PastaINM + "/") == AnsiString::npos)
        Novo = IncludeTrailingPathDelimiter(PastaINM) + ExtractFileName(Novo);
    if (FechaMudaNome && Aberto() && Novo != FNome)
        Fecha();
    FNome = Novo;
}

void TDararix::SetVariaveis(const TStrings& Value) {
    if (Value.Count() == 0 && !Trim(FNome).empty()) {
        if (NomeDBF(FNome)) {
            dbf = true;
            ledbf();
        }
        return;
    }
    FVariaveis.Assign(Value);
}

void TDararix::Setcampocodigos(const TStrings& Value) {
    FCampoCodigos.Clear();
    for (int I = 0; I < Value.Count(); ++I)
        FCampoCodigos.Add(NomeNormalizado(Value[I]));
}

// ---- Declarations.

bool TDararix::DeclaraLinha(const AnsiString& Linha) {
    const std::size_t DoisPontos = Linha.find(':');
    const AnsiString NomeLinha = NomeNormalizado(Linha.substr(0, DoisPontos == AnsiString::npos ? 0 : DoisPontos));
    const AnsiString Base = NomeLinha.substr(0, MaximoNomeCampo);
    const std::size_t InicioTipo = DoisPontos == AnsiString::npos ? 0 : DoisPontos + 1;
    const std::size_t PontoVirgula = Linha.find(';', InicioTipo);
    // Dimensions count only before the ";": a title may hold parentheses of its own.
    std::size_t Parentese = Linha.find('(', InicioTipo);
    if (Parentese != AnsiString::npos && PontoVirgula != AnsiString::npos && Parentese > PontoVirgula)
        Parentese = AnsiString::npos;
    const std::size_t FimTipo = Parentese != AnsiString::npos ? Parentese : PontoVirgula;
    const AnsiString Palavra =
        FimTipo == AnsiString::npos ? AnsiString() : NomeNormalizado(Linha.substr(InicioTipo, FimTipo - InicioTipo));

    std::uint16_t Codigo = tcDesconhecido, Tamanho = 1;
    bool Conhecido = false;
    for (const auto& T : TiposPalavras)
        if (Palavra == T.Palavra) {
            Codigo = T.Codigo;
            Tamanho = T.Tamanho;
            Conhecido = true;
        }
    // The length is the first bracket pair's content only when that is a number: "Preço [R$]"
    // is a title, and the field keeps its type's size.
    const std::size_t Colchete = Linha.find('[');
    std::size_t FechaColchete = Colchete == AnsiString::npos ? AnsiString::npos : Linha.find(']', Colchete);
    std::int64_t Len = 0;
    if (FechaColchete != AnsiString::npos &&
        !TryStrToInt64(Trim(Linha.substr(Colchete + 1, FechaColchete - Colchete - 1)), Len))
        FechaColchete = AnsiString::npos;
    if (Conhecido && FechaColchete != AnsiString::npos) {
        const std::int64_t Bytes = std::max<std::int64_t>(0, Len) + (SemByteDeComprimento(Codigo) ? 0 : 1);
        // A field narrower than its value would be read and written past its end.
        if (Bytes > 65535 || Bytes < TamanhoMinimo(Codigo))
            return false;
        Tamanho = static_cast<std::uint16_t>(Bytes);
    }
    if (!Conhecido)
        Falha(ErroTipoDesconhecido);

    int D1 = -1, D2 = -1;
    if (Parentese != AnsiString::npos) {
        const std::size_t Fecha = Linha.find(')', Parentese);
        const AnsiString Dentro = Linha.substr(Parentese + 1, Fecha == AnsiString::npos ? AnsiString::npos : Fecha - Parentese - 1);
        const std::size_t Virgula = Dentro.find(',');
        D1 = std::min(255, Inteiro(Dentro.substr(0, Virgula)));
        if (Virgula != AnsiString::npos)
            D2 = std::min(255, Inteiro(Dentro.substr(Virgula + 1)));
    }
    auto Adiciona = [&](AnsiString Nome) {
        if (FCampos.size() >= static_cast<std::size_t>(MaximoCampos))
            return false;
        FCampos.push_back({Nome.substr(0, MaximoNomeCampo), Codigo, Tamanho, 0});
        return true;
    };
    bool Ok = true;
    if (D1 < 0)
        Ok = Adiciona(Base);
    else if (D2 < 0)
        for (int I = 1; I <= D1 && Ok; ++I)
            Ok = Adiciona(Base + "[" + std::to_string(I) + "]");
    else
        for (int I = 1; I <= D1 && Ok; ++I)
            for (int J = 1; J <= D2 && Ok; ++J)
                Ok = Adiciona(Base + "[" + std::to_string(I) + "," + std::to_string(J) + "]");

    const std::size_t FimTitulo = std::max(PontoVirgula == AnsiString::npos ? 0 : PontoVirgula + 1,
                                           FechaColchete == AnsiString::npos ? 0 : FechaColchete + 1);
    AnsiString Titulo = Trim(Linha.substr(std::min(FimTitulo, Linha.size())));
    if (Titulo.empty())
        Titulo = NomeLinha;
    if (FNomes.Count() == 0 || FNomes[FNomes.Count() - 1] != NomeLinha) {
        FNomes.Add(NomeLinha);
        FTitulos.Add(Titulo);
    }
    return Ok;
}

void TDararix::FazLista() {
    ++FVersaoCampos; // queries compiled against the old field table name other fields
    dbf = NomeDBF(FNome);
    FNomes.Clear();
    FTitulos.Clear();
    SemCabecalho = false;
    if (dbf) {
        ledbf();
    } else if ((FVariaveis.Count() == 0 || RelerLC) && FileExists(NomeLC(FNome))) {
        AnsiString Texto;
        if (LeArquivoInteiro(NomeLC(FNome), MaximoTextoDeclaracoes, Texto))
            FVariaveis.SetText(Texto);
    }
    if (!LeCabecalhoSeTiver() || FVariaveis.Count() == 0)
        return;
    for (int I = FVariaveis.Count() - 1; I >= 0; --I)
        if (Comentario(FVariaveis[I]))
            FVariaveis.Delete(I);

    // Built aside: declarations beyond what a record can address leave the table as it was.
    std::vector<TCampoDararix> Anteriores;
    Anteriores.swap(FCampos);
    FCampos.reserve(MaximoCampos);
    bool Ok = true;
    for (int I = 0; I < FVariaveis.Count() && Ok; ++I)
        Ok = DeclaraLinha(FVariaveis[I]);
    std::uint32_t Soma = 0;
    for (auto& C : FCampos) {
        C.Deslocamento = static_cast<std::uint16_t>(Soma);
        Soma += C.Tamanho;
        if (Soma > 65535)
            Ok = false;
    }
    FDeclaracoesRecusadas = !Ok;
    if (!Ok) {
        FCampos.swap(Anteriores);
        Falha(ErroTipoDesconhecido);
        return;
    }
    const int TamAnterior = TamReg;
    TamReg = static_cast<int>(Soma);
    if (TamReg > 0 && (FBufferProprio.empty() || TamReg != TamAnterior || FBuffer == nullptr))
        AlocaBuffer();
    ultimoregistrolido = -1;
    MontaVariaveisColuna();
}

void TDararix::AlocaBuffer() {
    FBufferProprio.assign(static_cast<std::size_t>(TamReg) + 5, 0);
    FBuffer = FBufferProprio.data();
    FTamBuffer = TamReg;
    DescartaCache();
}

void TDararix::Prepara() {
    if (FPreparado)
        return;
    FPreparado = true;
    FazLista();
}

bool TDararix::LeCabecalhoSeTiver() {
    if (!NomeComCabecalhoLB7(FNome))
        return true;
    if (FileExists(FNome)) {
        const int H = FileOpen(FNome, fmOpenRead | fmShareDenyNone);
        if (H >= 0) {
            THandleStream S(H);
            std::array<std::uint8_t, CabecalhoLB7> C{};
            const std::int64_t TamanhoArquivo = S.Size();
            const std::int32_t Lidos = S.Read(C.data(), CabecalhoLB7);
            const bool ComMagic = Lidos >= 8 && std::equal(MagicLB7.begin(), MagicLB7.end(), C.begin());
            if (ComMagic && Lidos < CabecalhoLB7) { // the magic without its lengths
                FileClose(H);
                Falha(ErroAbrir);
                return false;
            }
            if (ComMagic) {
                std::uint32_t L = 0;
                std::memcpy(&L, C.data() + 12, 4);
                if (L == 0) {
                    // The 16 header bytes stay in front of the records all the same.
                    SemCabecalho = true;
                    HeaderSize = CabecalhoLB7;
                    FileClose(H);
                    return false;
                }
                if (L > TamanhoArquivo - CabecalhoLB7 || L > MaximoTextoDeclaracoes) {
                    FileClose(H);
                    Falha(ErroAbrir);
                    return false;
                }
                AnsiString Texto(L, '\0');
                const bool Lido = S.Read(Texto.data(), static_cast<std::int32_t>(L)) == static_cast<std::int32_t>(L);
                FileClose(H);
                if (!Lido) {
                    Falha(ErroAbrir);
                    return false;
                }
                Texto.back() = '\0';
                Texto.resize(std::strlen(Texto.c_str()));
                FVariaveis.SetText(Texto);
                if (FVariaveis.Count() == 0)
                    return false;
                HeaderSize = static_cast<int>(L) + CabecalhoLB7;
                return true;
            }
            FileClose(H);
        }
    }
    AnsiString Texto;
    if (FileExists(NomeLC(FNome)) && LeArquivoInteiro(NomeLC(FNome), MaximoTextoDeclaracoes, Texto))
        FVariaveis.SetText(desembaralhalc(Texto));
    return true;
}

void TDararix::TrocaDArari(std::string_view NovoNome) {
    Fecha();
    for (auto& C : Codigos)
        C.reset();
    SetNome(NovoNome);
    DescartaCache();
    FazLista();
}

void TDararix::copiadarari(TDararix& Outro) {
    SetNome(Outro.Nome());
    Setcampocodigos(Outro.campocodigos());
    FVariaveis.Assign(Outro.Variaveis());
    manterindiceporcodigo = Outro.manterindiceporcodigo;
    FazLista();
}

void TDararix::DesligaaForca() {
    Fecha();
    FBufferProprio.clear();
    FBuffer = nullptr;
    FTamBuffer = 0;
    FMemo1.clear();
    FMemo2.clear();
    for (auto& C : Codigos)
        C.reset();
}

// ---- The data file.

// A missing data file is made only where none is: a new file (its whole header, for an "LB7"
// name) is linked in without replacing anything, so a crash leaves no file or a whole one, and
// of programs that find the file missing at once (another program deleted it) one makes it and
// the others open the one it made, instead of each putting its own over the one before, which
// the first would go on writing unseen. False when no file could be made or opened.
bool TDararix::CriaArquivoOndeNaoHa() {
    AnsiString Bytes;
    std::uint32_t L = 0;
    if (NomeComCabecalhoLB7(FNome)) {
        const AnsiString Texto = FVariaveis.Text();
        L = static_cast<std::uint32_t>(Texto.size());
        Bytes.assign(MagicLB7.begin(), MagicLB7.end());
        for (int Copia = 0; Copia < 2; ++Copia)
            Bytes.append(reinterpret_cast<const char*>(&L), 4);
        Bytes += Texto;
    }
    if (!TryCreateFileSafely(FNome, Bytes))
        return FileExists(FNome); // another program's, whose header the count reads
    if (NomeComCabecalhoLB7(FNome))
        HeaderSize = static_cast<int>(L) + CabecalhoLB7;
    return true;
}

// Opened inside a turn (a file put in place under it, a close and open in the turn's work),
// the handle takes the turn at once: the turn goes on with the file, or is lost and the
// turn's writes fail.
bool TDararix::AbreArquivo() {
    FArquivo = FileOpen(FNome, fmOpenReadWrite | fmShareDenyNone);
    // Only a file that may not be written is opened for reading: one that was missing a moment
    // ago (another program making it again) would otherwise stay open read-only, and every
    // later write fail.
    if (FArquivo < 0 && GetLastError() != 2 && GetLastError() != 3 && FileExists(FNome))
        FArquivo = FileOpen(FNome, fmOpenRead | fmShareDenyNone);
    // The turn's next takes are on this handle: a fork from now on gives the child its own.
    FVez.Attach(FArquivo);
    if (FArquivo >= 0 && FVezes > 0 && !Remoto)
        TomaNoArquivoAberto();
    return FArquivo >= 0;
}

void TDararix::FechaArquivo() {
    FBlocoDaConsulta.Descarta(); // its bytes are the closed handle's file's
    FVez.Forget(FArquivo);
    if (FArquivo >= 0)
        FileClose(FArquivo);
    FArquivo = -1;
}

std::int64_t TDararix::TamanhoDoArquivo() {
    if (FArquivo < 0)
        return -1;
    THandleStream S(FArquivo);
    return S.Size();
}

void TDararix::Abre() {
    dbf = NomeDBF(FNome);
    FErro = 0;
    if (FDeclaracoesRecusadas && !Aberto()) {
        // Nothing may read its records with a size the declarations did not give.
        Falha(ErroTipoDesconhecido);
        return;
    }
    if (ModoINM) {
        AbreColunas();
        return;
    }
    if (TamReg == 0 || Aberto())
        return;
    try {
        if (!FileExists(FNome) && !CriaArquivoOndeNaoHa()) {
            Falha(ErroAbrir);
            return;
        }
        const int RegistrosAntes = Registros;
        const std::int32_t DataAntes = DataLongint;
        DataLongint = FileAge(FNome);
        Data = DataLongint == -1 ? 0 : FileDateToDateTime(DataLongint);
        if (!AbreArquivo()) {
            Falha(ErroAbrir);
            return;
        }
        Reconta();
        if (puxarparamemoria) {
            letudoparamemoria();
            emmemoria = true;
        }
        if (manterindiceporcodigo) {
            if (CodigosEmMemoria)
                montaindiceporcodigosMap();
            else
                leindiceporcodigos();
        }
        if (AtualizaAbrir && DataAntes != 0 && (DataAntes != DataLongint || RegistrosAntes != Registros) &&
            OnBancoAutoAtualizou)
            OnBancoAutoAtualizou(this);
    } catch (...) {
        Falha(ErroAbrir);
    }
}

void TDararix::Fecha() {
    DescartaCache();
    FechaArquivo();
    FechaColunas();
}

void TDararix::AtualizaArquivo() {
    if (!Aberto()) {
        Abre();
        return;
    }
    DescartaCache();
    if (ModoINM) { // the variable files open again as their fields are used
        FechaColunas();
        FColunasAbertas = true;
        return;
    }
    FechaArquivo();
    if (!AbreArquivo())
        Falha(ErroAbrir);
}

void TDararix::sn_abre() {
    FSnPosicao = Posicao;
    FSnAberto = Aberto();
    if (!FSnAberto)
        Abre();
}

void TDararix::sn_fecha() {
    if (!FSnAberto) {
        Fecha();
        Posicao = FSnPosicao;
    }
}

void TDararix::Reconta() {
    if (FDeclaracoesRecusadas && !Aberto()) {
        Registros = 0;
        Tamanho = 0;
        return;
    }
    if (TamReg <= 0)
        return;
    if (ModoINM) {
        RecontaColunas();
        return;
    }
    const bool EstavaAberto = Aberto();
    // Opened again to see a file another program put in this one's place; not while this
    // object holds the writers' turn, which lives on the open handle (and the file cannot be
    // replaced under it then).
    if (FVezes == 0 || FArquivo < 0) {
        FechaArquivo();
        if (!AbreArquivo()) {
            Registros = 0;
            Tamanho = 0;
            return;
        }
    }
    if (HeaderSize == 0) {
        std::array<std::uint8_t, CabecalhoLB7> C{};
        const std::int64_t N = TamanhoDoArquivo();
        const bool Lido = LeNaPosicao(FArquivo, 0, C.data(), CabecalhoLB7);
        if (Lido && NomeComCabecalhoLB7(FNome) && std::equal(MagicLB7.begin(), MagicLB7.end(), C.begin())) {
            std::uint32_t L = 0;
            std::memcpy(&L, C.data() + 12, 4);
            if (L <= N - CabecalhoLB7)
                HeaderSize = static_cast<int>(L) + CabecalhoLB7;
        } else if (Lido && dbf) {
            std::uint16_t H = 0;
            std::memcpy(&H, C.data() + 8, 2);
            if (H >= 33 && H <= 34912 && H <= N)
                HeaderSize = H;
        }
    }
    const std::int64_t Dados = TamanhoDoArquivo() - HeaderSize;
    Registros = Dados > 0 ? static_cast<int>(std::min<std::int64_t>(Dados / TamReg, INT32_MAX)) : 0;
    Tamanho = static_cast<std::int64_t>(Registros) * TamReg;
    if (!EstavaAberto)
        FechaArquivo();
}

void TDararix::AtualizacaoAutomatica() {
    if (OnBancoAutoAntesAtualiza)
        OnBancoAutoAntesAtualiza(this);
    const int Antes = Registros;
    Reconta();
    if (Registros != Antes && OnBancoAutoAtualizou)
        OnBancoAutoAtualizou(this);
}

// ---- Records.

bool TDararix::LeRegistroDoArquivo(int R) {
    if (FArquivo < 0 || FBuffer == nullptr || R < 0 || TamReg <= 0)
        return false;
    // Read aside: a record cut short by the file's end leaves the buffer as it was.
    FLido.resize(static_cast<std::size_t>(TamReg));
    if (!LeNaPosicao(FArquivo, HeaderSize + static_cast<std::int64_t>(R) * TamReg, FLido.data(), TamReg))
        return false;
    std::memcpy(FBuffer, FLido.data(), FLido.size());
    return true;
}

bool TDararix::EscreveNoArquivo(std::int64_t Onde, const std::uint8_t* Bytes, int N) {
    return EscreveNaPosicao(FArquivo, Onde, Bytes, N);
}

void TDararix::LeSimples() {
    if (ModoINM) {
        EsqueceCamposLidos();
        return;
    }
    if (!(FAlcanceDoBloco ? LeRegistroDoBloco(Posicao) : LeRegistroDoArquivo(Posicao)))
        FErro = FErro == 0 ? ErroLer : FErro;
}

// Inside a query: from the query's block, read with the records the query takes next when it
// does not hold R. A record that is not the walk's (a handler's read of another one) is read
// alone and the block kept for the walk. A record cut off by the file's end is not in any
// block: it fails as the read of a record outside the file does, and the buffer keeps what it
// held.
bool TDararix::LeRegistroDoBloco(int R) {
    if (FArquivo < 0 || FBuffer == nullptr || R < 0 || TamReg <= 0)
        return false;
    const std::uint8_t* Bytes = FBlocoDaConsulta.Registro(R);
    if (Bytes == nullptr) {
        const int Alcance = FAlcanceDoBloco(R);
        if (Alcance <= 0)
            return LeRegistroDoArquivo(R);
        if (FBlocoDaConsulta.Le(FArquivo, HeaderSize, TamReg, R, Alcance))
            Bytes = FBlocoDaConsulta.Registro(R);
    }
    if (Bytes == nullptr)
        return false;
    std::memcpy(FBuffer, Bytes, static_cast<std::size_t>(TamReg));
    return true;
}

TDararix::TLeituraEmBlocos::TLeituraEmBlocos(TDararix& D, std::function<int(int)> Alcance)
    : FD(D), FAnterior(std::exchange(D.FAlcanceDoBloco, std::move(Alcance))) {
    FD.FBlocoDaConsulta.Descarta();
}

// A query run by a handler inside another one leaves the outer query to read its next block.
TDararix::TLeituraEmBlocos::~TLeituraEmBlocos() {
    FD.FAlcanceDoBloco = std::move(FAnterior);
    if (FD.FAlcanceDoBloco)
        FD.FBlocoDaConsulta.Descarta();
    else
        FD.FBlocoDaConsulta.Libera();
}

void TDararix::GravaSimples() {
    if (ModoINM || FBuffer == nullptr)
        return;
    const TVezDeEscrever Vez(*this);
    if (!Vez || !EscreveNoArquivo(HeaderSize + static_cast<std::int64_t>(Posicao) * TamReg, FBuffer, TamReg)) {
        MensagemDeDisco("ERRO: Disco cheio ou protegido. Banco danificado.");
        Falha(ErroGravar);
        return;
    }
    if (Posicao == Registros)
        ++Registros;
}

// The records held for reading (the read cache's, a query's block) are stale once this object
// writes, closes or reopens the file.
void TDararix::DescartaCache() {
    FCache.clear();
    FProximoSlot = 0;
    FBlocoDaConsulta.Descarta();
}

// A miss fills the ring with the records from Posicao on (up to 64 KiB of them) in one
// read: a scan then costs one system call per block instead of one per record. The cache
// serves what it holds until the next write or close, as it always did; the records read
// ahead are as fresh as the one asked for.
void TDararix::LeComCache() {
    if (const TCacheSlot* Slot = SlotDoCache(Posicao)) {
        std::memcpy(FBuffer, Slot->Bytes.data(), Slot->Bytes.size());
        return;
    }
    const int Bloco = std::clamp(BytesLidosAdiante / std::max(TamReg, 1), 1, RegistrosNoCache);
    FLido.resize(static_cast<std::size_t>(Bloco) * static_cast<std::size_t>(TamReg));
    const int Lidos = FArquivo < 0 || FBuffer == nullptr || Posicao < 0
                          ? 0
                          : LeAte(FArquivo, HeaderSize + static_cast<std::int64_t>(Posicao) * TamReg, FLido.data(),
                                  static_cast<int>(FLido.size())) / TamReg;
    if (Lidos <= 0) {
        FErro = ErroLer;
        return;
    }
    std::memcpy(FBuffer, FLido.data(), static_cast<std::size_t>(TamReg));
    // Never two slots for one record: the slots that hold records of this block are freed in
    // one pass, and the block then takes slots round the ring without looking each one up.
    for (TCacheSlot& S : FCache)
        if (S.Registro >= Posicao && S.Registro < Posicao + Lidos)
            S.Registro = -1;
    for (int I = 0; I < Lidos; ++I) {
        const std::uint8_t* Registro = FLido.data() + static_cast<std::size_t>(I) * TamReg;
        if (FCache.size() < static_cast<std::size_t>(RegistrosNoCache))
            FCache.emplace_back();
        if (I == 0)
            FUltimoSlot = static_cast<std::size_t>(FProximoSlot); // the scan's next record is in the next slot
        TCacheSlot* Slot = &FCache[static_cast<std::size_t>(FProximoSlot)];
        FProximoSlot = (FProximoSlot + 1) % RegistrosNoCache;
        Slot->Registro = Posicao + I;
        Slot->Bytes.assign(Registro, Registro + TamReg);
    }
}

// A scan asks for the record after the last one found, which the block put in the next slot:
// that slot is looked at first.
TDararix::TCacheSlot* TDararix::SlotDoCache(int R) {
    if (!FCache.empty()) {
        const std::size_t Proximo = (FUltimoSlot + 1) % FCache.size();
        if (FCache[Proximo].Registro == R) {
            FUltimoSlot = Proximo;
            return &FCache[Proximo];
        }
    }
    for (std::size_t I = 0; I < FCache.size(); ++I)
        if (FCache[I].Registro == R) {
            FUltimoSlot = I;
            return &FCache[I];
        }
    return nullptr;
}

void TDararix::Le() {
    if (Posicao == -1)
        return;
    if (OnAntesLe)
        OnAntesLe(this, Posicao);
    FErro = 0;
    FLeuRegistro = false;
    try {
        if (emmemoria) {
            LeDaMemoria();
            return;
        }
        if (!Aberto())
            Abre();
        if (AcessoPorCampo())
            EsqueceCamposLidos(); // the fields come from the file as they are used
        else if (CacheDeLeitura)
            LeComCache();
        else
            LeSimples();
        if (FErro != 0) {
            // A record that is not in the file: the buffer keeps what it held.
            ultimoregistrolido = -1;
            if (OnDepoisLe)
                OnDepoisLe(this, Posicao);
            Falha(ErroLer);
            return;
        }
        ultimoregistrolido = Posicao;
        FLeuRegistro = true;
        // With field-level access the buffer does not hold the record after Le: nothing to
        // compare the entries with.
        if (manterindiceporcodigo && !AcessoPorCampo() && ChecaCodigosNaLeitura)
            ConfereCodigosNaLeitura();
        if (FazForm)
            banco2form(Owner());
        if (OnDepoisLe)
            OnDepoisLe(this, Posicao);
    } catch (...) {
        if (OnDepoisLe)
            OnDepoisLe(this, Posicao);
        Falha(ErroLer);
    }
}

void TDararix::Grava() {
    try {
        if (dbf) {
            if (const int A = IndicedoCampo("A000X"); A > 0)
                FBuffer[FCampos[static_cast<std::size_t>(A - 1)].Deslocamento] = ' ';
        }
        if (OnAntesGrava)
            OnAntesGrava(this, Posicao);
        DescartaCache();
        if (Remoto) {
            GravaRemoto();
        } else {
            // A write to the file brings the arrays up to date inside the writers' turn; one
            // to the in-memory copy does it here.
            if (AutoAtualizaCodigos && emmemoria)
                atualizaindiceporcodigos();
            if (!emmemoria || !GravaNaMemoria())
                TerminaGravacao(GravaNoArquivo());
        }
    } catch (...) {
        TerminaGravacao(ErroGravar);
    }
}

int TDararix::GravaNoArquivo() {
    if (!Aberto())
        Abre();
    // A form that did not go whole into the buffer is not written (gravaform's rule).
    const bool Pronto = Aberto() && FBuffer != nullptr && TamReg > 0 && (!FazForm || FormParaRegistro(Owner()));
    // Beyond the records this object knows of is an append, wherever the end lies now; so is
    // an Adiciona whose count the open just made grew past.
    return Pronto ? GravaNaVez(FAdicionando || Posicao >= Registros) : ErroGravar;
}

void TDararix::TerminaGravacao(int Falhou) {
    if (Falhou == ErroDiscoCheio) {
        Falha(ErroDiscoCheio);
        if (FErro == ErroDiscoCheio && ChecaDiscoCheioMSG)
            MensagemDeDisco("ERRO: Não foi possível gravar. Disco cheio ou protegido."_a);
    }
    if (OnDepoisGrava)
        OnDepoisGrava(this, Posicao);
    if (Falhou != 0 && Falhou != ErroDiscoCheio)
        Falha(Falhou);
}

// The record goes down inside the writers' turn: an append at the end the file has now (one
// status call and one positioned write), and with it the code-index entries and the dBase
// count, so no other program's append or shift comes between.
int TDararix::GravaNaVez(bool Acrescimo) {
    const TVezDeEscrever Vez(*this);
    if (!Vez) {
        MensagemDeDisco("ERRO: Disco cheio ou protegido. Banco danificado. " + std::to_string(GetLastError()));
        return ErroGravar;
    }
    // Another program's records that came before this turn go into the arrays before this one's.
    if (AutoAtualizaCodigos && !emmemoria)
        atualizaindiceporcodigos();
    std::int64_t Onde = HeaderSize + static_cast<std::int64_t>(Posicao) * TamReg;
    if (Acrescimo && GravaNoFim && ModoINM) {
        Posicao = static_cast<int>(std::min<std::int64_t>(FTamanhoNaVez / std::max(FColunas.front().Tamanho, 1), INT32_MAX));
    } else if (Acrescimo && GravaNoFim) {
        const std::int64_t Dados = std::max<std::int64_t>(0, FTamanhoNaVez - HeaderSize);
        std::int64_t Inteiros = Dados / TamReg;
        const std::int64_t Parcial = Dados % TamReg;
        // The append lands on a record boundary: a partial record left by a torn write is
        // completed with zeros (CompletaRegistro) or written over, never shifts what follows.
        if (Parcial > 0 && CompletaRegistro) {
            if (!AcrescentaZeros(FArquivo, TamReg - Parcial)) {
                MensagemDeDisco("ERRO: Disco cheio ou protegido. Banco danificado. "_a + std::to_string(GetLastError()));
                return ErroGravar;
            }
            ++Inteiros;
        }
        Registros = static_cast<int>(Inteiros);
        Posicao = Registros;
        Onde = HeaderSize + Inteiros * TamReg;
    }
    if (ChecaDiscoCheio && DiskFree(FNome) < 2 * static_cast<std::int64_t>(TamReg))
        return ErroDiscoCheio;
    if (ModoINM) {
        if (!GravaColunas(Acrescimo))
            return ErroGravar;
        if (manterindiceporcodigo)
            GravaCodigosDoRegistro();
        return 0;
    }
    // Field-level access writes back only the fields used; an append writes the record.
    const bool Escrito = CamposParciais && !Acrescimo ? GravaCamposUsados(HeaderSize + static_cast<std::int64_t>(Posicao) * TamReg)
                                                      : EscreveNaPosicao(FArquivo, Onde, FBuffer, TamReg);
    if (!Escrito) {
        MensagemDeDisco("ERRO: Disco cheio ou protegido. Banco danificado. " + std::to_string(GetLastError()));
        return ErroGravar;
    }
    FTamanhoNaVez = std::max(FTamanhoNaVez, Onde + TamReg);
    if (Acrescimo || dbf) {
        // The turn knows the file's size: no other program changed it meanwhile.
        Registros = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(0, FTamanhoNaVez - HeaderSize) / TamReg, INT32_MAX));
        Tamanho = static_cast<std::int64_t>(Registros) * TamReg;
    }
    DataLongint = FileDateNow();
    if (dbf)
        AtualizaCabecalhoDBF();
    if (manterindiceporcodigo)
        GravaCodigosDoRegistro();
    return 0;
}

void TDararix::aLe() {
    const TDararixAberto Abertura(*this, false);
    Le();
}

void TDararix::aGrava() {
    const TDararixAberto Abertura(*this, false);
    Grava();
}

std::uint8_t* TDararix::RegPonteiro() {
    ultimoregistrolido = -1;
    return FBuffer;
}

void TDararix::Associa(void* Endereco) {
    FBuffer = static_cast<std::uint8_t*>(Endereco);
    ultimoregistrolido = -1;
}

void TDararix::copiaregistro(TDararix& Outro) {
    if (Outro.TamReg == TamReg && FBuffer && Outro.FBuffer)
        std::memcpy(FBuffer, Outro.FBuffer, static_cast<std::size_t>(TamReg));
}

// ---- Field table.

// Programs name the same few fields record after record: the names found last are kept as
// they were written, for the field table they were found in.
int TDararix::IndicedoCampo(std::string_view Nome) {
    // Looked at from the one after the last found: the names usually come in the same order.
    if (FVersaoNomesVistos == FVersaoCampos)
        for (std::size_t I = 0, K = FPalpiteNomeVisto; I < FNomesVistos.size(); ++I, K = (K + 1) % FNomesVistos.size())
            if (const TNomeVisto& V = FNomesVistos[K]; V.Numero > 0 && V.Nome == Nome) {
                FPalpiteNomeVisto = (K + 1) % FNomesVistos.size();
                return V.Numero;
            }
    const AnsiString N = NomeNormalizado(Nome);
    for (std::size_t I = 0; I < FCampos.size(); ++I)
        if (FCampos[I].Nome == N) {
            if (FVersaoNomesVistos != FVersaoCampos) {
                FNomesVistos = {};
                FVersaoNomesVistos = FVersaoCampos;
            }
            TNomeVisto& V = FNomesVistos[FProximoNomeVisto];
            FProximoNomeVisto = (FProximoNomeVisto + 1) % FNomesVistos.size();
            V.Nome.assign(Nome);
            V.Numero = static_cast<int>(I) + 1;
            return V.Numero;
        }
    Falha(ErroCampoInexistente);
    return 0;
}

std::uint8_t* TDararix::Ponteirow(int Numero) {
    ultimoregistrolido = -1;
    if (Numero < 1 || Numero > NumeroDeCampos() || FBuffer == nullptr)
        return nullptr;
    if (AcessoPorCampo() && !CampoJaUsado(Numero) && !LeCampoDoArquivo(Numero))
        Falha(ErroLer);
    return FBuffer + FCampos[static_cast<std::size_t>(Numero - 1)].Deslocamento;
}

std::uint8_t* TDararix::Ponteiro(std::string_view Nome) { return Ponteirow(IndicedoCampo(Nome)); }

int TDararix::CampoPos(std::string_view Nome) {
    ultimoregistrolido = -1;
    const int N = IndicedoCampo(Nome);
    return N > 0 ? FCampos[static_cast<std::size_t>(N - 1)].Deslocamento : 0;
}

int TDararix::CampoLen(std::string_view Nome) {
    ultimoregistrolido = -1;
    if (Trim(Nome).empty())
        return 0;
    const int N = IndicedoCampo(Nome);
    return N > 0 ? FCampos[static_cast<std::size_t>(N - 1)].Tamanho : 0;
}

int TDararix::CampoTamanho(int Numero) {
    ultimoregistrolido = -1;
    return Numero >= 1 && Numero <= NumeroDeCampos() ? FCampos[static_cast<std::size_t>(Numero - 1)].Tamanho : 0;
}

int TDararix::dimstring(std::string_view Nome) {
    const int A = FNomes.IndexOf(NomeNormalizado(Nome));
    if (A < 0 || A >= FVariaveis.Count())
        return 0;
    const int N = IndicedoCampo(Nome);
    if (N == 0)
        return 0;
    const auto T = FCampos[static_cast<std::size_t>(N - 1)].Tipo;
    if (T != tcString && T != tcStrig && T != tcStrig0)
        return 0;
    const AnsiString Linha = FVariaveis[A];
    const std::size_t P = Linha.find(';'), Q = Linha.find(']');
    if (P == AnsiString::npos || Q == AnsiString::npos || Q <= P + 1)
        return 0;
    return Inteiro(Linha.substr(P + 2, Q - P - 2));
}

int TDararix::dimcampo(std::string_view Nome) {
    const AnsiString N = NomeNormalizado(Nome);
    for (int I = 0; I < FVariaveis.Count(); ++I) {
        const AnsiString Linha = FVariaveis[I];
        const std::size_t D = Linha.find(':');
        if (NomeNormalizado(Linha.substr(0, D == AnsiString::npos ? 0 : D)) != N)
            continue;
        const std::size_t A = Linha.find('('), F = Linha.find(')');
        if (A == AnsiString::npos)
            return 1;
        if (F == AnsiString::npos || F < A)
            return 0;
        return Inteiro(Linha.substr(A + 1, F - A - 1));
    }
    return 0;
}
