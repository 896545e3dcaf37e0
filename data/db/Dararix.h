// TDararix: the suite's record database. A flat file of fixed-size records whose fields are
// declared as lines of text ("NOME:STRING;[30]Nome do cliente"), read and written one record
// at a time through a record buffer, with field values as texts, a dBase mode and a remote
// mode that hands every change to the suite's database server.
//
// What a program uses is declared here; the private part is in Dararix_p.h, read at the end
// of the class. The operations are spread over the Dararix*.cpp files by area (docs/dararix.md
// says more of each):
//   Dararix.cpp            declarations and the field table, opening and closing, one record
//                          read and written, the read cache, recounts, errors
//   DararixBloco.cpp       the records a query reads from the data file with one call
//   DararixAcertos.cpp     the hit list as a whole, the walk over matching records, the memory
//                          scan of the local queries, union, grouping, the search event
//   DararixAchado.cpp      a field of the first record whose key field holds a key
//   DararixAchados.cpp     the hit list's primitives (query_*, Posind)
//   DararixBusca.cpp       searches by field value and the multi-key searches
//   DararixCampos.cpp      field values as texts, numbers and dates, by number and by name
//   DararixColunas.cpp     field-level access, column mode and their failure log
//   DararixComparacoes.cpp the byte comparisons of fields with values and search keys
//   DararixConsulta.cpp    the general query engine: SQL compiled once, the record test
//   DararixDBF.cpp         dBase files: their header as declarations, count and date
//   DararixES.cpp          positioned reads and writes of the database's files
//   DararixFiltro.cpp      the fast query form (fazquery2, fazquerySobreQuery2)
//   DararixForm.cpp        form binding: bound controls filled from the record and read back
//   DararixIndices.cpp     the code index: builds, loads, refreshes, largest values, next code
//   DararixLC.cpp          the scrambled form of ".LC" declaration files
//   DararixMemoria.cpp     the whole-file copy in memory and the memo copies of the record
//   DararixNomes.cpp       the names of the files that go with a data file
//   DararixOperacoes.cpp   inserting, deleting, copying, compacting, block reads
//   DararixOrdem.cpp       the sorted copy of a code array for the lookups of one value
//   DararixOrdena.cpp      sorting the hits and keeping distinct rows
//   DararixProgresso.cpp   the progress box of the long runs
//   DararixServidor.cpp    the remote mode (writes, sorts, index requests to the database
//                          server) and the queries' entry points, local or remote
//   DararixTemporarios.cpp temporary code fields, joins and groupings
//   DararixVez.cpp         the writers' turn shared by the programs that write one file
#pragma once

#include "data/db/DararixBloco.h"
#include "data/db/DararixOrdem.h"
#include "foundation/IArqMem.h"
#include "platform/gui/Component.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/WritersLease.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class TCanvas;
class TDararix;
// Named by the private part.
class TCampoLigado;
class TStream;
namespace DararixConsulta {
struct TConsulta;
struct TLinha;
struct TClausula;
struct TOperando;
struct TExpressao;
} // namespace DararixConsulta

// Error numbers of Erro.
enum : int {
    ErroAbrir = 1, ErroGravar = 2, ErroLer = 3, ErroFechar = 4, ErroInserirApagar = 5,
    ErroCopiar = 10, ErroCampoInexistente = 29, ErroTipoDesconhecido = 30, ErroConversao = 31,
    ErroCabecalhoDBF = 32, ErroDiscoCheio = 33,
};

// Type codes of the field table.
enum : std::uint16_t {
    tcString = 0, tcLongint = 1, tcSmallint = 2, tcInteger = 3, tcWord = 4, tcDouble = 5,
    tcSingle = 6, tcBoolean = 7, tcByte = 8, tcChar = 9, tcReal = 10, tcDesconhecido = 11,
    tcStrig = 12, tcStrig0 = 13, tcDataDBF = 14, tcExtended = 15,
};

// The fewest bytes a field of the type can hold its value in: STRING its length byte, STRIG
// and STRIG0 nothing (they are as wide as declared), every other type its own size.
constexpr int TamanhoMinimo(std::uint16_t Tipo) {
    constexpr int Minimos[] = {1, 4, 2, 2, 2, 8, 4, 1, 1, 1, 6, 0, 0, 0, 8, 10};
    return Tipo < std::size(Minimos) ? Minimos[Tipo] : 0;
}
static_assert(TamanhoMinimo(tcDouble) == 8 && TamanhoMinimo(tcDataDBF) == 8 && TamanhoMinimo(tcExtended) == 10);

struct TCampoDararix {
    AnsiString Nome;            // upper case, at most 63 characters, subscripts in brackets
    std::uint16_t Tipo = 0;
    std::uint16_t Tamanho = 0;
    std::uint16_t Deslocamento = 0;
};

constexpr int MaximoCampos = 3000;
constexpr int MaximoNomeCampo = 63;
constexpr int MaximoIndicesPorCodigo = 13;
constexpr int RegistrosNoCache = 200;

enum TAutoMontagemItem : std::uint8_t { PorExistencia, PorTamanho, PorData };

using TDararixProcessoEvent =
    std::function<void(TObject* Sender, int Tipo, int Ps, int Mx, bool& Cancela)>;
using TDararixPosicaoEvent = std::function<void(TObject* Sender, int& AlPosicao)>;
using TDararixCancelaEvent = std::function<void(TObject* Sender, bool& Cancela)>;
using TDararixPesquisaEvent =
    std::function<void(TObject* Sender, TDararix* Lb, void* P, int Tipo, bool& Ok)>;
using TDararixLeVirtualEvent =
    std::function<void(TObject* Sender, const AnsiString& Campo, AnsiString& Valor, int& Largura,
                       bool& Valido, int PosicaoAtual)>;
using TDararixEscreveVirtualEvent =
    std::function<void(TObject* Sender, const AnsiString& Campo, const AnsiString& Valor,
                       bool& Valido, int PosicaoAtual)>;

class TDararix : public TComponent {
public:
    explicit TDararix(TComponent* AOwner);
    ~TDararix() override;

    void Loaded() override;
    // The per-step hook of the record loops, for descendants; empty here.
    virtual void Passo(int Tipo, int Posicao, bool& Cancela, int Maximo);

    // ---- Published properties (Nome, Variaveis and the lists through their setters). Those
    // marked "not read" are kept for the program; the database itself never reads them.
    AnsiString DataFormato = "dd/mm/yyyy"; // not read
    bool FazPrepara = false;
    bool FazProcessoMesmo = true;
    bool PorIndice = true;
    int Achados = 0;
    const AnsiString& Nome() const { return FNome; }
    void SetNome(std::string_view Value);
    AnsiString NomeHistorico, NomeNormal; // not read
    bool SemCabecalho = false;
    TStringList& Variaveis() { return FVariaveis; }
    void SetVariaveis(const TStrings& Value);
    int Registro = 0; // not read
    int TamReg = 1;
    TStringList& SQL() { return FSQL; }
    void SetSQL(const TStrings& Value) { FSQL.Assign(Value); ++FVersaoSQL; }
    int Erro() const { return FErro; }
    void SetErro(int Value) { FErro = Value; }
    int Posicao = 0;
    int ultimoregistrolido = -1;
    int Tipo = 66; // not read
    bool Fim = false; // not read
    bool dbf = false;
    int Posind() const { return FPosind; }
    void SetPosind(int Value); // Posicao becomes hit Value's record when the hit list has it
    int Registros = 0;
    TDateTime Data = 0;
    std::int32_t DataLongint = 0;
    AnsiString Diretorio; // not read
    std::int64_t Tamanho = 0;
    TStringList& CamposVirtuais() { return FCamposVirtuais; }
    void SetCamposVirtuais(const TStrings& Value) { FCamposVirtuais.Assign(Value); }
    TStringList& Titulos() { return FTitulos; }
    void SetTitulos(const TStrings& Value) { FTitulos.Assign(Value); }
    TStringList& Nomes() { return FNomes; }
    void SetNomes(const TStrings& Value) { FNomes.Assign(Value); }
    int HeaderSize = 0;
    int QPonteiro = 0; // not read
    bool FazForm = false;
    bool AtualizaDatas = false; // not read
    bool AtualizaAbrir = true;
    bool AutoAtualizaCodigos = true;
    bool EmFalhaRefazCodigos = false;
    bool AutoAtualizaBanco = false;
    TNotifyEvent OnQueryNaoPassado, OnQueryIgnora; // not fired
    TNotifyEvent OnBancoAutoAtualizou, OnBancoAutoAntesAtualiza, OnErro;
    TNotifyEvent OnForm2Banco, OnBanco2Form;
    TDararixPesquisaEvent OnPesquisa;
    TDararixProcessoEvent OnProcesso;
    TDararixCancelaEvent OnAntesMontaIndice, OnDepoisMontaIndice; // not fired
    TDararixPosicaoEvent OnAntesGrava, OnDepoisGrava, OnAntesLe, OnDepoisLe;
    TDararixLeVirtualEvent OnLeCampoVirtual;
    TDararixEscreveVirtualEvent OnEscreveCampoVirtual;
    bool emmemoria = false;
    bool manterindiceporcodigo = false;
    TSet<TAutoMontagemItem> AutoMontagem{PorExistencia};
    bool puxarparamemoria = false;
    AnsiString campocodigo; // not read
    TStringList& campocodigos() { return FCampoCodigos; }
    void Setcampocodigos(const TStrings& Value); // upper-cased and trimmed
    bool MontagemTotal = false;
    bool LiberaTroca = false;
    TStringList& Ordenacao() { return FOrdenacao; }
    void SetOrdenacao(const TStrings& Value) { FOrdenacao.Assign(Value); }
    bool ChecaDiscoCheio = false;
    bool ChecaDiscoCheioMSG = false;
    bool AdicionarPesq = false; // not read
    bool FechaMudaNome = true;

    // ---- Public settings.
    bool Remoto = false;
    AnsiString EnderecoServidor = "127.0.0.1"; // the deployment's server; see docs/dararix.md
    AnsiString PortaServidor = "1234";
    int TempoLimiteServidor = 5; // seconds each blocking call to the server may take
    bool ModoINM = false;
    AnsiString PastaINM;
    bool CamposParciais = false;
    bool CodigosEmMemoria = false;
    bool RefazCodigos = false;
    bool CacheDeLeitura = false;
    bool ChecaCodigosNaLeitura = true;
    bool GravaNoFim = true;
    bool CompletaRegistro = false;
    bool RelerLC = false;
    bool VazioNaN = false;
    bool FaixaLigada = false;
    int FaixaInicio = 0;
    int FaixaFim = -1; // not read
    double DeslocamentoDatas = 0; // date offset of lecampo; see docs/dararix.md

    // ---- Life and declarations.
    void FazLista();
    void Prepara();
    bool LeCabecalhoSeTiver();
    void TrocaDArari(std::string_view NovoNome);
    void copiadarari(TDararix& Outro);
    void DesligaaForca();

    // ---- Files and records.
    void Abre();
    void Fecha();
    bool Aberto() const { return FArquivo >= 0 || FColunasAbertas; }
    void AtualizaArquivo();
    void sn_abre();
    void sn_fecha();
    void Le();
    void Grava();
    void aLe();
    void aGrava();
    void LeSimples();
    void GravaSimples();
    std::uint8_t* RegPonteiro();
    void Associa(void* Endereco);
    void copiaregistro(TDararix& Outro);
    void Reconta();
    void AtualizacaoAutomatica();
    // The writers' turn of the data file (in column mode, of the first variable's file): every
    // operation that reads the file's size or a record's place and writes by it holds it, so
    // programs sharing the file never write over each other's records. A program that looks a
    // record up and then inserts, deletes or writes by its place holds it around both
    // (TVezDeEscrever). The take waits while another program, or another object on the same
    // file, holds the turn; takes nest. False when the file cannot be opened for writing.
    bool TomaVezDeEscrever();
    void DevolveVezDeEscrever();

    // ---- Field table.
    int NumeroDeCampos() const { return static_cast<int>(FCampos.size()); }
    const TCampoDararix& Campo(int Numero) const { return FCampos.at(static_cast<std::size_t>(Numero - 1)); }
    int IndicedoCampo(std::string_view Nome);
    std::uint8_t* Ponteiro(std::string_view Nome);
    std::uint8_t* Ponteirow(int Numero);
    int CampoPos(std::string_view Nome);
    int CampoLen(std::string_view Nome);
    int CampoTamanho(int Numero);
    // The length in brackets of a text field's declaration (0 for other types), and the
    // dimension in parentheses of a field's (1 when it has none, 0 when there is no such field).
    int dimstring(std::string_view Nome);
    int dimcampo(std::string_view Nome);

    // ---- Field values.
    AnsiString lecampon(int Numero);
    void gravacampon(int Numero, std::string_view Texto);
    AnsiString lecampo(std::string_view Nome);
    void gravacampo(std::string_view Nome, std::string_view Texto);
    double lecampofloat(std::string_view Nome);
    void gravacampofloat(std::string_view Nome, double Valor);
    std::int32_t lecampointeiro(std::string_view Nome);
    void gravacampointeiro(std::string_view Nome, std::int32_t Valor);
    bool lecampobool(std::string_view Nome);
    void gravacampobool(std::string_view Nome, bool Valor);
    static void BoolToStr(bool Valor, AnsiString& Texto);
    int tipocampo(std::string_view Nome);
    bool campodata(std::string_view Nome);
    bool campomatriz(std::string_view Nome);
    void dimensoesmatriz(std::string_view Nome, int& D1, int& D2);
    int tamanhomatriz(std::string_view Nome);
    AnsiString titulocampo(std::string_view Nome);
    int larguracampo(TCanvas& Canvas, std::string_view Nome);
    bool campovirtual(std::string_view Nome);
    bool campobusca(std::string_view Nome);
    void lecampobusca(std::string_view Nome, int Registro, AnsiString& Texto);
    AnsiString levirtual(std::string_view Nome);
    void lecampostring(std::string_view Campo, int Registro, AnsiString& Texto);
    void gravacampostring(std::string_view Campo, std::string_view Texto, int Registro);
    // Field Campo of the first record, from record 0, whose CampoChave holds Chave; empty
    // when none (DararixAchado.cpp). The current record is left as it was.
    void lecampoachado(std::string_view Campo, std::string_view CampoChave, AnsiString& Texto,
                       std::string_view Chave);
    void lecampoachado2(std::string_view Campo, std::string_view CampoChave, AnsiString& Texto,
                        std::string_view Chave);
    void lecampoachado3(std::string_view CampoChave, std::string_view CampoResultado,
                        AnsiString& Texto, std::string_view Chave);
    void limpacampos();

    // ---- dBase files.
    void ledbf();
    void criadbf();
    void AtualizaCabecalhoDBF();

    // ---- Code index, searches by value, temporary code fields, general index arrays.
    void montaindiceporcodigo(int N);
    void montaindiceporcodigos();
    void montaindiceporcodigototal();
    void montaindiceporcodigosMap();
    void INM_montaindiceporcodigototal();
    void leindiceporcodigo(int N);
    void leindiceporcodigos();
    void atualizaindiceporcodigos();
    void atualizaIPCpeloBanco();
    void gravaindiceporcodigo(int N);
    void gravaindiceporcodigos();
    bool indiceporcodigosmodificado();
    bool precisalercodigos();
    bool EliminaIndices();
    void* ponteirodocodigo(int N, int R);
    void* ponteirodocodigo2(std::string_view Campo, int R);
    void leindicestring(int N, int R, AnsiString& Texto);
    void leindicestringparacampo(int N, int R);
    void leindicesparacampo(int R);
    void lestringindice(std::string_view Matriz, std::string_view Campo, AnsiString& Texto, int R);
    void lestringindicew(int N, int NumeroCampo, AnsiString& Texto, int R);
    double MaiorDouble(std::string_view Campo);
    std::int32_t MaiorLongint(std::string_view Campo);
    std::int16_t MaiorInteger(std::string_view Campo);
    std::int32_t MaiorNumeroTexto(std::string_view Campo);
    std::int32_t proximoindice(int Tipo, int N, std::int32_t Inicio);
    int achacampo(std::string_view Campo, std::string_view Valor, int Tipo);
    int achacampogenerico(int Inicio, std::string_view Campo, int Tipo, const void* Chave);
    int achaultcampogenerico(int Inicio, std::string_view Campo, int Tipo, const void* Chave);
    int achacampogenericoquery(int Inicio, std::string_view Campo, int Tipo, const void* Chave);
    int achaim(TIArqMem* Lista, int Inicio, std::string_view Campo, std::string_view Valor, int Tipo);
    int achaindice(std::string_view Campo, std::string_view Valor, int Tipo);
    int achacodigo(const std::vector<const void*>& Chaves, int Ultima);
    int achanomecodigo(const std::vector<AnsiString>& Campos, const std::vector<const void*>& Chaves, int Ultima);
    int achacodigostr(const std::vector<AnsiString>& Chaves, int Ultima);
    int achanomecodigostr(const std::vector<AnsiString>& Campos, const std::vector<AnsiString>& Chaves, int Ultima);
    void criacodigotemporario(std::string_view Nome, int TamanhoEntrada);
    void abrecodigotemporario(std::string_view Nome);
    void abrecodigotemporarioGERAL(std::string_view Nome);
    void fechacodigotemporario();
    void joincampotemporario(std::string_view Temporario, std::string_view CampoLocal, TDararix& Outro,
                             std::string_view CampoResultado, std::string_view CampoChave);
    void groupcampotemporario(std::string_view Temporario, std::string_view CampoGrupo, bool Contando,
                              std::string_view CampoSoma);
    void criaindice(std::string_view Nome, TIArqMem& Matriz, int N);
    bool abreindice(std::string_view Nome, TIArqMem& Matriz);
    void fechaindice(TIArqMem& Matriz);
    void poevalorindice(TIArqMem& Matriz, int I, std::int32_t Valor);
    std::int32_t levalorindice(TIArqMem& Matriz, int I);

    // ---- Inserting, deleting, copying and compacting records, blocks, the in-memory copy.
    void Insere();
    void Adiciona();
    void Apaga();
    void ApagaMonte2Novo(int N, bool MantemVelho);
    void ApagaArquivo();
    void Copia(std::string_view NomeCopia);
    void CopiaNREG(std::string_view NomeCopia, std::int64_t Deslocamento, bool Acrescenta,
                   int TamanhoPedaco, std::int64_t Quantos);
    bool GeraArquivodoQuery(std::string_view NomeNovo);
    void m100_apaga(int N);
    int m100_posicao(int N);
    int m100_posicaodouble(int N);
    int m100_posicaostring(int N);
    void m100_compacta(int N);
    void m100_compactastring(int N);
    int Blocos(int N);
    int AbreBloco(int Primeiro, int Ultimo);
    int AbreBlocoDX(int N);
    void LeBloco(int I);
    void FechaBloco();
    void letudoparamemoria();
    void gravatudodamemoria();
    void memostore();
    void memorecall();
    void memoclear();
    void memostore1();
    void memorecall1();
    void memoclear1();
    bool memoigual();

    // ---- Hit list, navigation, queries and sorts.
    bool leind(int I);
    int leposind(int R);
    int posbanco(bool Flag, int I);
    int indbanco(bool Flag, int R);
    bool procuraindice(int R);
    bool procuraindicememoria(TIArqMem& Lista, int R);
    void montaindicegeral();
    void inverteindice();
    void LimpaQuery();
    void LeIndiceDe(TIArqMem& Lista);
    void CopiaIndicePara(TIArqMem& Lista);
    TIArqMem* CriaMemdoIndice();
    TIArqMem* LeMemIndice() { return &FIndice; }
    void AcrescentaIndice(TIArqMem& Lista);
    void bkupindice(bool Flag);
    bool restauraindice();
    void gravaindice(std::string_view NomeArquivo);
    void leindice(std::string_view NomeArquivo);
    void query_inicia(int N);
    std::int32_t query_le(int I);
    void query_insere(int I, std::int32_t V);
    void query_apaga(int I);
    void query_poe(int I, std::int32_t V);
    void query_fim(int N);
    void Primeiro();
    void Proximo();
    void Anterior();
    void Ultimo();
    void PrimeiroMemoria(TIArqMem* Lista);
    void ProximoMemoria(TIArqMem* Lista);
    void checaqueryviaindice();
    void fazquery();
    void fazquery2();
    // The fast form over all records, or over the current hits in their order.
    void filtra(bool SobreAchados);
    void fazquerySobreQuery2();
    void FazQuerysobreQuery();
    void FazQuerysobreQuerymemoria(TIArqMem& Lista);
    void AcrescentaQuery();
    bool temquery();
    void ordenaindicedoquery();
    void ordenatudo();
    void ordenaindicedamemoria3(TIArqMem& Lista);
    void ordenarapido();
    void forcaordenarapido();
    void ordenatudorapido();
    void linhasdistintas(int N);
    void linhasdistintasdamemoria(TIArqMem& Lista, int N);
    void linhasdistintasespeciais(int N, bool Inverte, int Opcao);
    // The sort and distinct-row algorithms over a list of N record numbers.
    void ordenaregistros(TIArqMem& Lista, int N);
    void ordenarapidoregistros(TIArqMem& Lista, int N);
    void filtralinhasdistintas(TIArqMem& Lista, bool MantemCaixa, bool Inverte, bool TodasChaves);
    int PreencheContagem(TIArqMem& Contagens);
    bool Pesquisa(void* P, int Tipo);
    bool PProximo(int Tipo);

    // ---- The query engine (DararixConsulta.cpp). Operator codes, the condition test of one
    // value against one operand for a field type (errors 20 to 25), and the record test of the
    // current record against SQL (errors 26 to 29; it may assign fields and, with
    // LiberaTroca, write the record).
    static std::uint8_t codigooperador(std::string_view Op);
    bool testacondicao(std::string_view Valor, std::string_view Op, int TipoCampo, std::string_view Operando);
    bool testaregistro();
    // Records the memory scans skip: 32-bit record numbers, taken in at a scan's first step.
    // Empty unless the program fills it.
    TIArqMem ListaExcluidos;

    // ---- Form binding (DararixForm.cpp): the controls of a form that name this database
    // (TCampoLigado) filled from the record buffer and read back into it.
    void AssociaForm(TComponent* Form);
    void form2banco(TComponent* Form);
    void banco2form(TComponent* Form);
    void leform(TComponent* Form);
    void gravaform(TComponent* Form);

    // ---- Remote mode: the hit list replies of the server, checked before they are taken.
    // False (and the hit list untouched) when the result is not a valid reply for this file.
    bool AceitaAchadosDoServidor(const AnsiString& Resultado, bool Ordenacao);

    // The code-index arrays, one per field of campocodigos, null until built or loaded.
    std::array<std::unique_ptr<TIArqMem>, MaximoIndicesPorCodigo> Codigos;

protected:
    // Sets Erro and fires OnErro.
    void Falha(int Numero);
    // Fires OnProcesso (when FazProcessoMesmo) and the per-step hook.
    bool Processo(int Tipo, int Ps, int Mx);

private:
    // The helpers and the state of the Dararix*.cpp files.
#include "data/db/Dararix_p.h"
};

// Holds a database's writers' turn for a scope.
class TVezDeEscrever {
public:
    explicit TVezDeEscrever(TDararix& D) : FD(D), FTem(D.TomaVezDeEscrever()) {}
    ~TVezDeEscrever() {
        if (FTem)
            FD.DevolveVezDeEscrever();
    }
    TVezDeEscrever(const TVezDeEscrever&) = delete;
    TVezDeEscrever& operator=(const TVezDeEscrever&) = delete;
    explicit operator bool() const { return FTem; }

private:
    TDararix& FD;
    bool FTem;
};

// The disk messages of Grava and GravaSimples are shown once per run; tests start afresh.
void ReiniciaMensagensDeDisco();
