// Main: TF_OPC_Tavrix, the OPC server's main form. It holds the item table (the grid CItem,
// which is the server's address space), keeps the settings in TavrixServidorOPC.ini, makes,
// loads, saves and exports the table, ticks the servers with its timer, lives in the
// notification area, and takes values and item names from the suite's other programs by
// window messages. The editing aids of the table are in MainItens.cpp, the messages in
// MainMensagens.cpp.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/grid/GridTypes.h"
#include "platform/rtl/DateTime.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class TButton;
class TCheckBox;
class TEdit;
class TF_Driver_Tavrix;
class TGEX;
class TItensDaGrade;
class TLeitura;
class TLeitorModbus;
class TLabel;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPopupMenu;
class TSaveDialog;
class TSystemTrayIcon;
class TTimer;

// Columns of the item table.
enum : int {
    colNome = 0, colTipo = 1, colValor = 2, colParametro = 3, colNo = 4, colSeletivo = 5,
    colParam2 = 6, colDriver = 7, colConfig = 8, ColunasItens = 9,
};

// The messages other programs send (WM_USER + 105) and its two requests.
constexpr std::uint32_t WM_ITEMATOM = 0x0400 + 105;
constexpr std::uintptr_t ItemAtomAcrescenta = 771;
constexpr std::uintptr_t ItemAtomProcura = 773;
// Posted to itself when a reader thread stopped by a failure.
constexpr std::uint32_t WM_FALHALEITURA = 0x0400 + 201;

// Rows of a new table, and the most the table grows to: the acquisition keeps one value per
// row for rows 1 to 6000.
constexpr int LinhasNovaTabela = 5000;
constexpr int MaxLinhasItens = 6000;

constexpr const char* NomeConfiguracao = "TavrixServidorOPC.ini";
constexpr const char* SecaoConfiguracao = "OPC Servidor";
// The MODBUS master's port: its number and, when the layer's mapping of "COM<n>" is not the
// device, the device's path. Read only: the user sets them in the file.
constexpr const char* SecaoModbus = "MODBUS";

// Slots of the servers' table (one per client).
constexpr int SlotsServidores = 11;

class TF_OPC_Tavrix : public TForm {
public:
    explicit TF_OPC_Tavrix(TComponent* AOwner);
    ~TF_OPC_Tavrix() override;

    // Settings ---------------------------------------------------------------------------
    void LeConfiguracao();
    // Raises EIniFileException in the words of every failed save when a key cannot be written.
    void GravaConfiguracao();
    AnsiString ArquivoConfiguracao() const;

    // The table ----------------------------------------------------------------------------
    void NovaTabela();
    void CarregaTabela(const AnsiString& Arquivo);
    void SalvaTabela(const AnsiString& Arquivo);
    void ExportaLista(const AnsiString& Arquivo);
    // N: the last row whose "Driver" is not blank (0 when none).
    void CalculaN();
    int N() const { return FN; }
    const AnsiString& NomeArquivo() const { return FNomeArquivo; }

    // The server tick and the counters ---------------------------------------------------
    void PulseTimerTimer(TObject* Sender);
    void Button1Click(TObject* Sender);
    void AtualizaContadores(int Clientes, int Grupos);
    void LendoClick(TObject* Sender);

    // Options the timer copies from the check boxes for the servers, on at program start
    // until the first copy where the settings say so.
    struct TOpcoes {
        bool Assincrono = true;
        bool Propriedades = true;
        bool NumeroDeBytes = false;
        bool Purge = false;
        bool TempoUpdate = false;
        bool Eco = false;
        int Batelada = 12;
    };
    const TOpcoes& Opcoes() const { return FOpcoes; }

    // Where the servers plug in: their tick (each server's TicServidor, an error of one not
    // stopping the others).
    std::function<void(TDateTime Agora)> TicServidores;
    // The reader threads' start and stop; the form's reading (Leitura()) unless replaced.
    std::function<void()> IniciaLeitura;
    std::function<void()> ParaLeitura;

    // The values the reader threads publish, by table row (1 to 6000), zero at start; the
    // error flag of the last driver read, as the last publication showed it.
    std::array<double, MaxLinhasItens + 1> ValoresLidos{};
    bool ErroLeitura = false;

    // Reading (MainLeitura.cpp) ------------------------------------------------------------
    // The value of item Indice (table row Indice + 1) for the servers: a 32-bit integer for
    // types "2" and "3", a double for "4" and "5", else the "Valor" text; the integer 0 when
    // the row cannot give one.
    using TValorDoItem = std::variant<std::int32_t, double, AnsiString>;
    void ValorDoItem(int Indice, TValorDoItem& Valor);
    // A client's write of Texto to item Indice through its channel's thread: Resposta runs on
    // the main thread (at once when no device is written), false when nothing went to the
    // device (not a number, or the channel's thread never came to it).
    void EscreveItem(int Indice, const AnsiString& Texto, std::function<void(bool)> Resposta);
    // Item Indice read again by the MODBUS master, on the master's thread: Resposta runs on
    // the main thread with the value, after the row's "Valor" cell took it (never inside this
    // call; a row outside the table answers the no-value marker).
    void LeituraSincrona(int Indice, std::function<void(double)> Resposta);
    // After each publication of the reader threads: the values in view, the status light.
    void MostraValores(bool Erro);
    TLeitura& Leitura() { return *FLeitura; }
    TLeitorModbus& LeitorModbus() { return *FLeitorModbus; }
    // The master's "COM<n>" and the device it opens.
    int PortaModbus() const { return FPortaModbus; }

    // Shutdown request (ShutDown.cpp) -----------------------------------------------------
    // What asking a slot's client to shut down gave.
    enum class TPedidoShutdown { SemCallback, Pedido, NaoSuporta };
    // Where the servers plug in: whether slot 0..10 holds a server, and the request itself.
    std::function<bool(int Slot)> ServidorNoSlot;
    std::function<TPedidoShutdown(int Slot)> PedeShutdown;
    void SDButtonClick(TObject* Sender);

    // Registration of the COM server, given by the server objects: "&Registrar Servidor OPC"
    // and "&Desregistrar Servidor OPC" call them with the ProgID of EServidor, and can be
    // chosen once they are given.
    using TRegistro = std::function<void(const AnsiString& ProgID)>;
    void LigaRegistro(TRegistro Registra, TRegistro Desregistra);

    // Window and tray ------------------------------------------------------------------------
    void MostraForm();
    void Button2Click(TObject* Sender);
    // The form reachable without a notification area: shown at start when there is none.
    bool IniciaEscondido() const;

    // Editing of the table (MainItens.cpp) -------------------------------------------------
    void CItemKeyPress(TObject* Sender, char& Key);
    void CItemSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void CItemSaidoTexto(TObject* Sender);
    void CItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CItemMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void CItemMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CItemDblClick(TObject* Sender);
    void CItemAtributo(TObject* Sender, TColor& Cor, TRect Rct, TCanvas* Cnv, double& H1, int Col, int Lin,
                       const AnsiString& Texto);
    void CItemTexto(TObject* Sender, AnsiString& CellTexto, int ACol, int ARow);
    void CItemDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void Avancar1Click(TObject* Sender);
    void Retornar1Click(TObject* Sender);
    void FormResize(TObject* Sender);
    // The driver chooser shown for the rows Primeira to Ultima; on OK they get its choice.
    void EscolheDriver(int Primeira, int Ultima);
    // The name a row with an empty "Nome" gets.
    AnsiString NomeGerado(int Linha) const;
    // The type text of a key of the "Tipo" column.
    static AnsiString TextoDoTipo(char Key);
    // Whether the row's OPC value is the published value rather than the "Valor" text: the
    // integer and real types.
    static bool TipoNumerico(const AnsiString& Tipo);

    // Messages from other programs (MainMensagens.cpp) -----------------------------------
    void WMCopyData(TMessage& Message);
    void FimDaSessao();
    void WMItemAtom(TMessage& Message);
    void WndProc(TMessage& Message) override;

    // Components -----------------------------------------------------------------------------
    TCheckBox* Lendo = nullptr;
    TLabel* ClientConLbl = nullptr;
    TLabel* GrpCountLbl = nullptr;
    TPanel* PLed = nullptr;
    TEdit* EServidor = nullptr;
    TGEX* CItem = nullptr;
    TCheckBox* CAssincrono = nullptr;
    TCheckBox* CTempoUpdate = nullptr;
    TCheckBox* CSeletivo = nullptr;
    TCheckBox* CManter1 = nullptr;
    TEdit* EIntervalo = nullptr;
    TEdit* EOPCTimer1 = nullptr;
    TCheckBox* CErroLogo1 = nullptr;
    TCheckBox* CSetPointBuffer = nullptr;
    TEdit* ETempo = nullptr;
    TEdit* ETimeOut = nullptr;
    TEdit* ERI = nullptr;
    TEdit* EReset = nullptr;
    TEdit* ETentativas = nullptr;
    TEdit* EBatelada = nullptr;
    TCheckBox* CAvailable = nullptr;
    TCheckBox* CNumberodeBytes = nullptr;
    TCheckBox* CPurge = nullptr;
    TCheckBox* CRepete = nullptr;
    TButton* Button1 = nullptr;
    TButton* SDButton = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button6 = nullptr;
    TTimer* PulseTimer = nullptr;
    TSystemTrayIcon* systray1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TSaveDialog* ExportDialog = nullptr;
    TF_Driver_Tavrix* F_Driver_Tavrix = nullptr;

    TMenuItem* Novo1 = nullptr;
    TMenuItem* Abrir1 = nullptr;
    TMenuItem* Salvar1 = nullptr;
    TMenuItem* Salvarcomo1 = nullptr;
    TMenuItem* Registrar1 = nullptr;
    TMenuItem* Desregistrar1 = nullptr;
    TMenuItem* Sair1 = nullptr;
    TMenuItem* Copiar1 = nullptr;
    TMenuItem* Colar1 = nullptr;
    TMenuItem* Avancar1 = nullptr;
    TMenuItem* Retornar1 = nullptr;
    TMenuItem* Sobre1 = nullptr;
    TMenuItem* Editar2 = nullptr;
    TMenuItem* Exportar1 = nullptr;
    TMenuItem* Sair2 = nullptr;

    // The drag in the "Driver" column.
    bool Arrastando() const { return FArrastando; }

private:
    void GravaChaves();
    void GuardaConfiguracaoAoSair();
    friend class TItensDaGrade;
    void CriaComponentes();
    void CriaMenus();
    void CriaGrade();
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Novo1Click(TObject* Sender);
    void Abrir1Click(TObject* Sender);
    void Salvar1Click(TObject* Sender);
    void Salvarcomo1Click(TObject* Sender);
    void Exportar1Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void AplicacaoMinimizada(TObject* Sender);
    // Redraws the "Driver" cells of the rows in view (the drag's pressed range).
    void RedesenhaDrivers();
    int LinhaDoMouse(int X, int Y) const;
    void CelulaLevantada(TCanvas& Cnv, int ACol, int ARow, TRect Rect);
    void CelulaAfundada(TCanvas& Cnv, int ACol, int ARow, TRect Rect);

    void LeConfiguracaoModbus();
    void FalhaNaLeitura(const AnsiString& Texto);
    void MostraFalhas();

    AnsiString FNomeArquivo;
    // The settings' table that could not be read at start: it stays the settings' "Arquivo"
    // until another table is opened or saved, so a damaged or missing table is not forgotten.
    AnsiString FArquivoNaoLido;
    int FN = 0;
    std::unique_ptr<TItensDaGrade> FItens;
    std::unique_ptr<TLeitura> FLeitura;
    std::unique_ptr<TLeitorModbus> FLeitorModbus;
    int FPortaModbus = 1;
    std::vector<AnsiString> FFalhas;
    bool FLedAceso = false;
    bool FLedErro = false;
    std::chrono::steady_clock::time_point FLedTrocado{};
    static constexpr std::chrono::milliseconds PassoDoLed{250};
    TRegistro FRegistra, FDesregistra;
    int FClientes = 0;
    TOpcoes FOpcoes;
    bool FArrastando = false;
    int FLinhaInicio = 0;
    int FLinhaAtual = 0;
};
