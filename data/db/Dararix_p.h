// The private part of TDararix (data/db/Dararix.h): the helpers the Dararix*.cpp files share
// and the object's state. It is read inside the class's declaration, at its end; nothing else
// includes it, and a program that uses the database never needs it.

    bool AbreArquivo();
    std::uint8_t* CampoParaGravar(int Numero);
    void FechaArquivo();
    // The file the writers' turn lives on (its handle), -1 when it cannot be opened.
    int ArquivoDaVez();
    // The records the file holds while the turn is held (the size taken with it).
    int RegistrosNaVez() const;
    // A new file took the data file's name while the turn was held on the old one (Antigo, now
    // closed): the turn goes on with the new file.
    void PassaVezAoNovoArquivo(int Antigo);
    // Grava's write to the file (opened when closed): 0, or the error to report.
    int GravaNoArquivo();
    // Grava's work on the file, inside the writers' turn: 0, or the error to report.
    int GravaNaVez(bool Acrescimo);
    // The end of a write to the file, done or failed: OnDepoisGrava, with a full disk reported
    // (and its message shown) before it and any other failure after it.
    void TerminaGravacao(int Falhou);
    bool CriaArquivoOndeNaoHa();
    bool LeRegistroDoArquivo(int R);
    bool EscreveNoArquivo(std::int64_t Onde, const std::uint8_t* Bytes, int N);
    std::int64_t TamanhoDoArquivo();
    void LeComCache();
    void DescartaCache();
    void AlocaBuffer();
    void MensagemDeDisco(const AnsiString& Texto);
    bool DeclaraLinha(const AnsiString& Linha);
    void GravaRemoto();
    // form2banco's walk: false when some control's value did not reach the record buffer, so
    // no write takes a record the form is only half in.
    bool FormParaRegistro(TComponent* Form);
    // The control's field can be read (Leitura) or written: a declared field, or a computed
    // one; the record number "@IND" only reads. A missing field is reported once per control.
    bool CampoDoControle(TCampoLigado& Controle, bool Leitura);
    // gravaform's check that the buffer is the whole record of Posicao: leform read it, and the
    // file still reaches it (another program may have cut the file meanwhile).
    bool RegistroInteiroParaGravar();
    int FPosicaoNaoLida = -1; // the position of leform's last failed read

    // Field-level access and column mode (DararixColunas.cpp). Column mode always goes field
    // by field: its record is spread over one file per variable.
    struct TVariavelColuna {
        AnsiString Nome;       // the variable's name (a whole array is one variable)
        int Primeiro = 0;      // its first field, 1-based
        int Quantos = 0;       // fields (array elements) it has
        int Deslocamento = 0;  // its offset in the record buffer
        int Tamanho = 0;       // bytes of one entry of its file
        int Arquivo = -1;      // FileOpen handle of its file, -1 while closed
    };
    bool AcessoPorCampo() const { return CamposParciais || ModoINM; }
    void MontaVariaveisColuna();
    int VariavelDoCampo(int Numero) const;
    void EsqueceCamposLidos();
    void UsaCampo(int Numero);
    bool CampoJaUsado(int Numero) const {
        return static_cast<std::size_t>(Numero) <= FCampoUsado.size() && FCampoUsado[static_cast<std::size_t>(Numero - 1)] != 0;
    }
    bool LeCampoDoArquivo(int Numero);
    bool GravaCamposUsados(std::int64_t Onde);
    bool GravaColunas(bool Acrescimo);
    int AbreColuna(TVariavelColuna& V, bool Criar);
    void AbreColunas();
    void FechaColunas();
    void RecontaColunas();
    void RegistraFalha(const AnsiString& Mensagem);
    // The code index (DararixIndices.cpp).
    int NumeroDeCodigos() const { return std::min(FCampoCodigos.Count(), MaximoIndicesPorCodigo); }
    int PosicaoDoCodigo(std::string_view Campo) const;
    TIArqMem& MatrizDoCodigo(int N);
    AnsiString NomeArquivoDoCodigo(int N) const;
    bool ConstroiCodigos(const std::vector<int>& Ns, bool ApagaArquivos);
    bool IndiceNoDiscoConfere(int N);
    void DataCodigosPelosDados(const std::vector<int>& Salvos, const std::optional<TFileStamp>& Lidos);
    void ConfereCodigosNaLeitura();
    void GravaCodigosDoRegistro(); // the record just written into its entries
    int CampoSemErro(std::string_view Nome) const; // IndicedoCampo without error 29
    // Searches (DararixBusca.cpp).
    AnsiString TextoDoCodigo(int K, int Numero, int R);
    TIArqMem* MatrizSeHouver(std::string_view Campo);
    // MatrizSeHouver, read again first when its file changed since it was read or written.
    TIArqMem* MatrizAtualizada(std::string_view Campo);
    int VarreRegistros(int Inicio, int Passo, const std::function<bool()>& Teste, bool RestauraNoAchado);
    int BuscaGenerica(int Inicio, int Passo, std::string_view Campo, int Tipo, const void* Chave);
    std::vector<std::uint8_t> ChaveDoTexto(int Numero, std::string_view Texto);
    int AchaPorChaves(const std::vector<AnsiString>& Campos, const std::vector<std::vector<std::uint8_t>>& Chaves);
    // The fast query form (DararixFiltro.cpp); Saida is the line's prepared condition.
    bool PreparaCondicao(const AnsiString& Linha, void* Saida);
    // Sorting and distinct rows (DararixOrdena.cpp).
    AnsiString TextoDaChave(const AnsiString& Chave, int R);
    bool RegistroMaior(int A, int B);
    bool OrdenacaoRapidaServe();
    // Temporary code fields (DararixTemporarios.cpp).
    int NovoCodigoTemporario(std::string_view Nome);
    void PreencheCodigoTemporario(std::string_view Nome, bool Hits);
    // The in-memory copy (DararixMemoria.cpp).
    void LeDaMemoria();
    bool GravaNaMemoria();
    // Record shifting, copies and compaction (DararixOperacoes.cpp): records moved as raw bytes
    // in the data file or in every column file, the code arrays kept in step beside them.
    bool LeRegistroBruto(int R, std::vector<std::uint8_t>& Bytes);
    bool GravaRegistroBruto(int R, const std::vector<std::uint8_t>& Bytes);
    bool MoveRegistro(int De, int Para);
    bool CortaRegistros(int N);
    void DesfazDescida(int P, int Feitos, const std::vector<std::uint8_t>& Salvo);
    void AbreEntradaNosCodigos(int P);
    void ApagaEntradasDosCodigos(int P, int N);
    void SalvaCodigos();
    bool TrocaArquivoDeDados(const std::function<bool(TStream&)>& Escreve, std::string_view Velho);
    void Compacta(int N, bool ComoTexto);
    // Copia and CopiaNREG: Quantos bytes of the data file from Deslocamento (no count: the
    // whole file) into NomeCopia, TamanhoPedaco at a time, appended when Acrescenta and the
    // file is there; error 10 when the copy fails.
    void CopiaBytes(std::string_view NomeCopia, std::int64_t Deslocamento, std::optional<std::int64_t> Quantos,
                    bool Acrescenta, int TamanhoPedaco);
    int PosicaoLivre(int N, int Forma);
    // The lookups' keeping of the current record (DararixAchado.cpp).
    struct TRegistroGuardado;
    TRegistroGuardado GuardaRegistro();
    void DevolveRegistro(const TRegistroGuardado& G);
    AnsiString CampoDoAchado(std::string_view Campo, const std::function<int()>& Achar);
    AnsiString TextoNoCampo(int Numero, std::string_view Texto);
    // The query engine (DararixConsulta.cpp).
    const DararixConsulta::TConsulta& Consulta();
    bool PassaLinha(const DararixConsulta::TLinha& L, bool& Mudou);
    int PassaClausula(const DararixConsulta::TClausula& C, bool& Mudou);
    bool PassaCampo(const DararixConsulta::TClausula& C);
    bool PassaData(const DararixConsulta::TClausula& C, bool& Mudou);
    bool PassaRelacao(const DararixConsulta::TClausula& C);
    bool PassaExpressao(const DararixConsulta::TExpressao& E);
    bool NomeGravavel(const AnsiString& Nome);
    bool Condicao(std::string_view Valor, std::uint8_t Codigo, int TipoCampo, const DararixConsulta::TOperando& W);
    bool ExcluidoDaVarredura(int R);
    // Hit list scans (DararixAcertos.cpp).
    bool CopiaCodigosDoIndice(int R);
    bool TestaRegistro(bool& Para);
    void FazQueryLocal(TIArqMem* Lista);

    // The server's requests of the remote mode (DararixServidor.cpp).
    void OrdenaNoServidor();       // ORDENARAPIDO
    bool PedeIndicesAoServidor();  // LEINDICEPORCODIGOS, once per object
    void MontaIndicesNoServidor(); // MONTAINDICEPORCODIGOSTOTAL

    // The object's state.
    AnsiString FNome;
    TStringList FVariaveis, FSQL, FCamposVirtuais, FTitulos, FNomes, FCampoCodigos, FOrdenacao;
    int FErro = 0;
    int FPosind = 0;
    std::vector<TCampoDararix> FCampos;
    // The last declarations FazLista read were refused: the file is not opened nor counted
    // with a record size they do not give, until declarations are read that it takes.
    bool FDeclaracoesRecusadas = false;
    std::vector<std::uint8_t> FBufferProprio; // TamReg + 5 bytes while this object owns it
    std::uint8_t* FBuffer = nullptr;          // the record buffer (own or associated)
    int FTamBuffer = 0;
    std::vector<std::uint8_t> FLido; // a record as read, before it replaces the buffer
    int FArquivo = -1; // FileOpen handle of the data file
    int FVezes = 0;    // writers' turns taken and not given back
    std::int64_t FTamanhoNaVez = -1; // the turn's file's size while it is held
    // The write under way is an append (Adiciona): it goes at the end the file has at the turn,
    // even when the file is opened again for it and has more records than Posicao counted.
    bool FAdicionando = false;
    // The lease on the turn (platform/rtl/WritersLease.h): it keeps the turn for a moment after
    // it was given back, so that a run of writes takes it once.
    TWritersLease FVez;
    // The turn taken on the handle just opened while this object holds it (a file opened again
    // inside the turn); false when it could not be, and the turn is then lost.
    bool TomaNoArquivoAberto();
    bool FPreparado = false;
    bool FSnAberto = false;
    int FSnPosicao = 0;
    TIArqMem FIndice; // the hit list
    struct TCacheSlot { std::int32_t Registro = -1; std::vector<std::uint8_t> Bytes; };
    TCacheSlot* SlotDoCache(int R);
    std::vector<TCacheSlot> FCache;
    int FProximoSlot = 0;
    std::size_t FUltimoSlot = 0;
    // A query's reads in blocks (DararixBloco.h). TLeituraEmBlocos turns them on for the
    // query's length: FAlcanceDoBloco then tells, for a record about to be read, how many
    // records from it on the query takes next (0: it is not the walk's record), and LeSimples
    // reads them with it in one call.
    // Stale at any write, close or reopening by this object (DescartaCache, FechaArquivo) and
    // at the query's end; other programs' writes are seen as of the block's read.
    class TLeituraEmBlocos {
    public:
        TLeituraEmBlocos(TDararix& D, std::function<int(int)> Alcance);
        ~TLeituraEmBlocos();
        TLeituraEmBlocos(const TLeituraEmBlocos&) = delete;
        TLeituraEmBlocos& operator=(const TLeituraEmBlocos&) = delete;

    private:
        TDararix& FD;
        std::function<int(int)> FAnterior; // the query this one runs inside, if any
    };
    bool LeRegistroDoBloco(int R);
    TBlocoDeLeitura FBlocoDaConsulta;
    std::function<int(int)> FAlcanceDoBloco; // empty while no query reads in blocks
    bool FLeuRegistro = false; // the last Le put its record into the buffer
    std::vector<TVariavelColuna> FColunas;
    std::array<TOrdemDeCodigos, MaximoIndicesPorCodigo> FOrdens; // sorted copies of the code arrays
    std::vector<std::uint8_t> FCampoUsado; // per field: read or written since the last Le
    bool FColunasAbertas = false;
    bool FIndicesPedidosAoServidor = false;
    TIArqMem FMemoria;                     // the whole file's records, for emmemoria
    std::vector<std::uint8_t> FMemo1, FMemo2;
    std::vector<std::uint8_t> FBloco; // AbreBloco's records
    int FBlocoRegistros = 0;
    int FContadorBloco = 0;
    TIArqMem FIndiceSalvo; // bkupindice's copy of the hit list
    int FAchadosSalvos = 0;
    bool FIndiceSalvoFlag = false;
    int FCursorMemoria = -1;   // the memory scan's index
    bool FViaIndice = false;   // the scan takes the tested fields from the code arrays
    struct TCodigoViaIndice {
        int K = 0; // the code field's position
        std::uint16_t Deslocamento = 0, Tamanho = 0;
    };
    std::vector<TCodigoViaIndice> FCodigosViaIndice; // the code fields it takes then
    std::shared_ptr<DararixConsulta::TConsulta> FConsulta; // SQL compiled, see Consulta()
    std::uint64_t FVersaoSQL = 1;    // grows with every change of SQL
    std::uint64_t FVersaoCampos = 1; // grows with every new field table
    struct TNomeVisto { AnsiString Nome; int Numero = 0; };
    std::array<TNomeVisto, 16> FNomesVistos; // IndicedoCampo's last names found, as written
    std::uint64_t FVersaoNomesVistos = 0;    // the field table they were found in
    std::size_t FProximoNomeVisto = 0;
    std::size_t FPalpiteNomeVisto = 0;       // where the next name is looked for first
    bool FParaConsulta = false;      // the record test's stop request
    int FTestando = 0;               // record tests under way (a handler may run another)
    std::vector<std::shared_ptr<DararixConsulta::TConsulta>> FConsultasEmUso; // replaced meanwhile
    std::vector<std::uint8_t> FExcluidos; // ListaExcluidos as one flag per record
    bool FExcluidosCarregados = false;
