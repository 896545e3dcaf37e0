// TF_OPC_Tavrix: the components, the settings file, the table (new, load, save, export), the
// menus, the server tick and the window's life between the notification area and the screen.
#include "apps/opcTavrixMODBUS/Main.h"

#include "apps/opcTavrixMODBUS/ItensDaGrade.h"
#include "apps/opcTavrixMODBUS/adrivers1.h"
#include "data/grid/GEX.h"
#include "foundation/MensagemDeErro.h"
#include "foundation/aleph.h"
#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/acquisition/LeitorModbus.h"
#include "opcserver/tray/SysTray.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/Builders.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

#include <vector>

namespace {

constexpr const char* Titulo = "OPC Tavrix Servidor";
constexpr const char* FiltroPlanilha = "Planilha OPC Tavrix Servidor (*.ols)|*.ols|Todos os Arquivos (*.*)|*.*";
constexpr const char* ConfigPadrao = "1:9600,N,8,1";
constexpr const char* TipoPadrao = "5 - Double";
// Posted to itself at creation: the form hides once the message loop runs.
constexpr std::uint32_t WM_ESCONDE = 0x0400 + 200;

// The notification-area icon: a green lamp on a grey case, drawn here so the program needs no
// picture file of its own.
TIcon IconeDoServidor() {
    TBitmap Desenho(16, 16);
    TCanvas& C = Desenho.Canvas();
    C.Brush().SetColor(RGB(192, 192, 192));
    C.FillRect(Rect(0, 0, 16, 16));
    C.Pen().SetColor(RGB(0, 96, 0));
    C.Brush().SetColor(RGB(0, 200, 0));
    C.Ellipse(2, 2, 14, 14);
    TIcon Icone;
    Icone.LoadFromBytes(Desenho.SaveToBytes());
    return Icone;
}

int TextoParaInteiro(const AnsiString& Texto, int Padrao) { return StrToIntDef(Trim(Texto), Padrao); }

} // namespace

TF_OPC_Tavrix::TF_OPC_Tavrix(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_OPC_Tavrix");
    SetCaption(Titulo);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 900, 560);
    SetWindowState(wsMaximized);
    CriaComponentes();
    CriaMenus();
    CriaGrade();
    OnCloseQuery = [this](TObject* S, bool& CanClose) { FormCloseQuery(S, CanClose); };
    OnResize = [this](TObject* S) { FormResize(S); };
    OnShow = [this](TObject* S) { FormResize(S); };

    // FormCreate.
    ErroLeitura = false;
    if (Application)
        Application->OnMinimize = [this](TObject* S) { AplicacaoMinimizada(S); };
    OpenDialog1->InitialDir = ProgramFolder();
    SaveDialog1->InitialDir = ProgramFolder();
    systray1->SetEnabled(true);
    FNomeArquivo.clear();
    CItem->poenivellinha(0, 0); // makes the row level table
    // The reading: one copy of the program folder's driver per channel.
    FItens = std::make_unique<TItensDaGrade>(*this);
    FLeitura = std::make_unique<TLeitura>(*FItens, ProgramFolder() + "quarvel.dll");
    IniciaLeitura = [this] { FLeitura->IniciaLeitura(); };
    ParaLeitura = [this] { FLeitura->ParaLeitura(); };
    LeConfiguracao();
    if (IniciaEscondido())
        PostMessage(Handle(), WM_ESCONDE);
}

TF_OPC_Tavrix::~TF_OPC_Tavrix() {
    // The threads first: their last steps still read the table, and the master's answers
    // write it.
    FLeitorModbus.reset();
    FLeitura.reset();
    // The application outlives the form. The form's own components call none of its
    // handlers once it is going.
    if (Application)
        Application->OnMinimize = nullptr;
}

void TF_OPC_Tavrix::CriaComponentes() {
    auto* Topo = new TPanel(this);
    Topo->SetAlign(alTop);
    Topo->SetHeight(54);
    Topo->SetBevelOuter(bvNone);
    Topo->SetParent(this);

    auto Marca = [&](const char* Nome, const AnsiString& Texto, int X, int Y, int W, bool Visivel) {
        auto* C = NewControl<TCheckBox>(this, Topo, Bounds(X, Y, W, 20), Nome);
        C->SetCaption(Texto);
        C->SetVisible(Visivel);
        return C;
    };
    auto Campo = [&](const char* Nome, const AnsiString& Texto, int X, int Y, int W, bool Visivel) {
        auto* E = NewControl<TEdit>(this, Topo, Bounds(X, Y, W, 21), Nome);
        E->SetText(Texto);
        E->SetVisible(Visivel);
        return E;
    };
    auto Botao = [&](const char* Nome, const AnsiString& Texto, TNotifyEvent Clique) {
        auto* B = new TButton(this);
        B->SetName(Nome);
        B->SetCaption(Texto);
        B->SetVisible(false);
        B->OnClick = std::move(Clique);
        B->SetParent(Topo);
        return B;
    };

    // First line: reading, the counters, the status light and the timing; the labels sit 3
    // pixels below the boxes.
    Lendo = Marca("Lendo", "Leitura", 8, 4, 70, true);
    Lendo->OnClick = [this](TObject* S) { LendoClick(S); };
    NewLabel(this, Topo, "Clientes:", 86, 7);
    ClientConLbl = NewLabel(this, Topo, "0", 140, 7);
    NewLabel(this, Topo, "Grupos: ", 170, 7);
    GrpCountLbl = NewLabel(this, Topo, "0", 220, 7);
    PLed = NewControl<TPanel>(this, Topo, Bounds(250, 6, 16, 16), "PLed");
    NewLabel(this, Topo, "Intervalo: ", 282, 7);
    EIntervalo = Campo("EIntervalo", "5", 340, 4, 40, true);
    NewLabel(this, Topo, "OPC: ", 392, 7);
    EOPCTimer1 = Campo("EOPCTimer1", "100", 424, 4, 40, true);
    // Second line: the options of the servers and of the reading.
    CAssincrono = Marca("CAssincrono", "Assincrono", 8, 28, 90, true);
    CTempoUpdate = Marca("CTempoUpdate", "\"Update rate\"", 104, 28, 100, true);
    CSeletivo = Marca("CSeletivo", "Seletivo", 210, 28, 76, true);
    CErroLogo1 = Marca("CErroLogo1", "Avisar erro", 292, 28, 90, true);
    CSetPointBuffer = Marca("CSetPointBuffer", "\"set buffer\"", 388, 28, 100, true);
    CManter1 = Marca("CManter1", "Último valor"_a, 494, 28, 100, false);

    EServidor = Campo("EServidor", "ZENT.Tavrix.3", 0, 0, 100, false);
    EServidor->SetReadOnly(true);
    ETempo = Campo("ETempo", "1000", 0, 0, 40, false);
    ETimeOut = Campo("ETimeOut", "100", 0, 0, 40, false);
    ERI = Campo("ERI", "5", 0, 0, 40, false);
    EReset = Campo("EReset", "60000", 0, 0, 40, false);
    ETentativas = Campo("ETentativas", "1", 0, 0, 40, false);
    EBatelada = Campo("EBatelada", "12", 0, 0, 40, false);
    CAvailable = Marca("CAvailable", "\"QAP\"", 0, 0, 60, false);
    CNumberodeBytes = Marca("CNumberodeBytes", "Número de bytes"_a, 0, 0, 100, false);
    CPurge = Marca("CPurge", "Purge", 0, 0, 60, false);
    CRepete = Marca("CRepete", "Eco", 0, 0, 60, false);

    Button1 = Botao("Button1", "Realiza leitura", [this](TObject* S) { Button1Click(S); });
    SDButton = Botao("SDButton", "Shutdown Request", [this](TObject* S) { SDButtonClick(S); });
    SDButton->SetEnabled(false);
    Button2 = Botao("Button2", "Minimizar", [this](TObject* S) { Button2Click(S); });
    Button5 = Botao("Button5", "< Aplicar", [this](TObject*) { GravaConfiguracao(); });
    Button6 = Botao("Button6", "", [this](TObject* S) { Button6Click(S); });

    PulseTimer = new TTimer(this);
    PulseTimer->SetInterval(100);
    PulseTimer->OnTimer = [this](TObject* S) { PulseTimerTimer(S); };

    systray1 = new TSystemTrayIcon(this);
    systray1->SetEnabled(false);
    systray1->SetHint(Titulo);
    systray1->SetIcon(IconeDoServidor());
    systray1->OnMouseDown = [this](TObject*, TMouseButton) { MostraForm(); };

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = FiltroPlanilha;
    OpenDialog1->DefaultExt = "OLS";
    OpenDialog1->Title = "Abrir planilha";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = FiltroPlanilha;
    SaveDialog1->DefaultExt = "OLS";
    SaveDialog1->Title = "Salvar planilha";
    ExportDialog = new TSaveDialog(this);
    ExportDialog->Filter = "*.txt|*.txt|*.*|*.*";
    ExportDialog->DefaultExt = "TXT";
    ExportDialog->Title = "Exportar";
    ExportDialog->Options.Include(ofOverwritePrompt);
}

void TF_OPC_Tavrix::CriaMenus() {
    MainMenu1 = new TMainMenu(this);
    TMenuItem* Arquivo = NewMenuItem(this, MainMenu1->Items(), "&Arquivo");
    Novo1 = NewMenuItem(this, Arquivo, "Novo...", 0, [this](TObject* S) { Novo1Click(S); });
    Abrir1 = NewMenuItem(this, Arquivo, "&Abrir...", 0, [this](TObject* S) { Abrir1Click(S); });
    Salvar1 = NewMenuItem(this, Arquivo, "Salvar", ShortCut('S', {ssCtrl}), [this](TObject* S) { Salvar1Click(S); });
    Salvarcomo1 = NewMenuItem(this, Arquivo, "Salvar como...", 0, [this](TObject* S) { Salvarcomo1Click(S); });
    NewMenuItem(this, Arquivo, "-");
    // Registration of the COM server comes with the server objects (LigaRegistro); until then
    // the commands are there but cannot be chosen.
    Registrar1 = NewMenuItem(this, Arquivo, "&Registrar Servidor OPC", 0, [this](TObject*) {
        if (FRegistra)
            FRegistra(EServidor->Text());
    });
    Registrar1->SetEnabled(false);
    Desregistrar1 = NewMenuItem(this, Arquivo, "&Desregistrar Servidor OPC", 0, [this](TObject*) {
        if (FDesregistra)
            FDesregistra(EServidor->Text());
    });
    Desregistrar1->SetEnabled(false);
    NewMenuItem(this, Arquivo, "-");
    Sair1 = NewMenuItem(this, Arquivo, "&Sair...", 0, [this](TObject*) { Close(); });
    TMenuItem* Editar = NewMenuItem(this, MainMenu1->Items(), "&Editar");
    Copiar1 = NewMenuItem(this, Editar, "Co&piar", ShortCut('C', {ssCtrl}), [this](TObject*) { CItem->copia(); });
    Colar1 = NewMenuItem(this, Editar, "Co&lar", ShortCut('V', {ssCtrl}), [this](TObject*) { CItem->cola(); });
    Avancar1 = NewMenuItem(this, Editar, "Avançar (indentação)"_a, ShortCut('L', {ssCtrl}),
                           [this](TObject* S) { Avancar1Click(S); });
    Retornar1 = NewMenuItem(this, Editar, "Retornar (indentação)"_a, ShortCut('K', {ssCtrl}),
                            [this](TObject* S) { Retornar1Click(S); });
    TMenuItem* Ajuda = NewMenuItem(this, MainMenu1->Items(), "&?");
    Sobre1 = NewMenuItem(this, Ajuda, "Sobre...");
    SetMenu(MainMenu1);

    PopupMenu1 = new TPopupMenu(this);
    Editar2 = NewMenuItem(this, PopupMenu1->Items(), "Editar...", 0, [this](TObject*) { MostraForm(); });
    Exportar1 = NewMenuItem(this, PopupMenu1->Items(), "Exportar...", 0, [this](TObject* S) { Exportar1Click(S); });
    Sair2 = NewMenuItem(this, PopupMenu1->Items(), "&Sair...", 0, [this](TObject*) { Close(); });
}

void TF_OPC_Tavrix::CriaGrade() {
    CItem = new TGEX(this);
    CItem->SetName("CItem");
    CItem->SetAlign(alClient);
    CItem->SetColCount(ColunasItens);
    CItem->SetRowCount(LinhasNovaTabela + 1);
    CItem->SetFixedCols(0);
    CItem->SetFixedRows(1);
    const int Larguras[ColunasItens] = {63, 60, 55, 59, 30, 26, 52, 62, 79};
    for (int C = 0; C < ColunasItens; ++C)
        CItem->SetColWidths(C, Larguras[C]);
    CItem->SetParent(this);
    CItem->OnKeyPressGEX = [this](TObject* S, char& Key) { CItemKeyPress(S, Key); };
    CItem->OnSelectCell = [this](TObject* S, int C, int R, bool& Pode) { CItemSelectCell(S, C, R, Pode); };
    CItem->OnSaidoTexto = [this](TObject* S) { CItemSaidoTexto(S); };
    CItem->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        CItemMouseDown(S, B, Sh, X, Y);
    };
    CItem->OnMouseMove = [this](TObject* S, TShiftState Sh, int X, int Y) { CItemMouseMove(S, Sh, X, Y); };
    CItem->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        CItemMouseUp(S, B, Sh, X, Y);
    };
    CItem->OnDblClick = [this](TObject* S) { CItemDblClick(S); };
    CItem->OnAtributo = [this](TObject* S, TColor& Cor, TRect R, TCanvas* Cnv, double& H1, int C, int L,
                               const AnsiString& T) { CItemAtributo(S, Cor, R, Cnv, H1, C, L, T); };
    CItem->OnTexto = [this](TObject* S, AnsiString& T, int C, int R) { CItemTexto(S, T, C, R); };
    CItem->OnDrawCell = [this](TObject* S, int C, int R, TRect Rc, TGridDrawState St) {
        CItemDrawCell(S, C, R, Rc, St);
    };
    CItem->Loaded();
    CItem->SetCol(colNome);
    F_Driver_Tavrix = new TF_Driver_Tavrix(this);
}

// Settings ---------------------------------------------------------------------------------

AnsiString TF_OPC_Tavrix::ArquivoConfiguracao() const { return ProgramFolder() + NomeConfiguracao; }

void TF_OPC_Tavrix::LeConfiguracao() {
    const TIniFile Ini(ArquivoConfiguracao());
    const char* S = SecaoConfiguracao;
    EServidor->SetText(Ini.ReadString(S, "ProgID", "ZENT.Tavrix.3"));
    EIntervalo->SetText(Ini.ReadString(S, "Intervalo", "0"));
    ERI->SetText(Ini.ReadString(S, "RI", "5"));
    ETimeOut->SetText(Ini.ReadString(S, "TimeOut", "100"));
    EReset->SetText(Ini.ReadString(S, "Reset", "60000"));
    const AnsiString Arquivo = Ini.ReadString(S, "Arquivo", "");
    CTempoUpdate->SetChecked(Ini.ReadBool(S, "TempoUpdate", false));
    CSeletivo->SetChecked(Ini.ReadBool(S, "Seletivo", true));
    CSetPointBuffer->SetChecked(Ini.ReadBool(S, "Buffer do SetPoint", false));
    CManter1->SetChecked(Ini.ReadBool(S, "Manter último valor"_a, true));
    CErroLogo1->SetChecked(Ini.ReadBool(S, "Avisar erro logo", false));
    ETempo->SetText(Ini.ReadString(S, "Tempo", "1000"));
    ETentativas->SetText(Ini.ReadString(S, "Tentativas", "1"));
    EOPCTimer1->SetText(Ini.ReadString(S, "OPC", "100"));
    CAssincrono->SetChecked(Ini.ReadBool(S, "Assincrono", false));
    CAvailable->SetChecked(Ini.ReadBool(S, "QAP", true));
    CNumberodeBytes->SetChecked(Ini.ReadBool(S, "Número de bytes"_a, false));
    CPurge->SetChecked(Ini.ReadBool(S, "Purge", false));
    CRepete->SetChecked(Ini.ReadBool(S, "Eco", false));
    EBatelada->SetText(Ini.ReadString(S, "Batelada", "12"));
    const int Itens = Ini.ReadInteger(S, "Itens", 0);
    const bool LendoIni = Ini.ReadBool(S, "Lendo", true);

    for (int R = 0; R < CItem->RowCount(); ++R) {
        CItem->SetCells(colNome, R, AnsiString());
        CItem->SetCells(colTipo, R, AnsiString());
    }
    const AnsiString Titulos[ColunasItens] = {"Nome", "Tipo", "Valor", "Parâmetro"_a, "Nó"_a, "#", "Param 2", "Driver", "Config."};
    for (int C = 0; C < ColunasItens; ++C)
        CItem->SetCells(C, 0, Titulos[C]);
    CItem->SetRowCount(Itens < 1 ? LinhasNovaTabela + 1 : std::min(Itens, MaxLinhasItens) + 1);
    // Lendo's click handler must not start the reading before the table is there.
    const TNotifyEvent Clique = std::move(Lendo->OnClick);
    Lendo->OnClick = nullptr;
    Lendo->SetChecked(LendoIni);
    Lendo->OnClick = Clique;
    NovaTabela();
    if (!Arquivo.empty()) {
        // A bare name is the program folder's, as the sample settings name their table.
        const bool TemPasta = !ExtractFilePath(Arquivo).empty();
        try {
            CarregaTabela(TemPasta ? Arquivo : ProgramFolder() + Arquivo);
        } catch (const Exception& E) {
            // The server starts all the same, on the new table, and says why; the file is
            // forgotten so that "Salvar" cannot write the new table over it.
            NovaTabela();
            FNomeArquivo.clear();
            FArquivoNaoLido = Arquivo;
            Aviso(E.Message());
        }
    }
    LeConfiguracaoModbus();
    LendoClick(Lendo);
}

// A key that cannot be written is said as every failed save is, with its cause.
void TF_OPC_Tavrix::GravaConfiguracao() {
    GravaNoIni([this] { GravaChaves(); });
}

void TF_OPC_Tavrix::GravaChaves() {
    TIniFile Ini(ArquivoConfiguracao());
    const char* S = SecaoConfiguracao;
    Ini.WriteString(S, "ProgID", EServidor->Text());
    Ini.WriteInteger(S, "Itens", CItem->RowCount() - 1);
    Ini.WriteString(S, "Arquivo", FNomeArquivo.empty() ? FArquivoNaoLido : FNomeArquivo);
    Ini.WriteBool(S, "Lendo", Lendo->Checked());
    Ini.WriteString(S, "Tempo", ETempo->Text());
    Ini.WriteString(S, "Intervalo", EIntervalo->Text());
    Ini.WriteString(S, "RI", ERI->Text());
    Ini.WriteString(S, "TimeOut", ETimeOut->Text());
    Ini.WriteString(S, "Reset", EReset->Text());
    Ini.WriteBool(S, "Seletivo", CSeletivo->Checked());
    Ini.WriteBool(S, "Avisar erro logo", CErroLogo1->Checked());
    Ini.WriteBool(S, "Buffer do SetPoint", CSetPointBuffer->Checked());
    Ini.WriteBool(S, "TempoUpdate", CTempoUpdate->Checked());
    Ini.WriteBool(S, "Manter último valor"_a, CManter1->Checked());
    Ini.WriteString(S, "Tentativas", ETentativas->Text());
    Ini.WriteString(S, "OPC", EOPCTimer1->Text());
    Ini.WriteBool(S, "Assincrono", CAssincrono->Checked());
    Ini.WriteBool(S, "QAP", CAvailable->Checked());
    Ini.WriteBool(S, "Número de bytes"_a, CNumberodeBytes->Checked());
    Ini.WriteBool(S, "Purge", CPurge->Checked());
    Ini.WriteBool(S, "Eco", CRepete->Checked());
    Ini.WriteInteger(S, "Batelada", TextoParaInteiro(EBatelada->Text(), 12));
}

// The table --------------------------------------------------------------------------------

void TF_OPC_Tavrix::NovaTabela() {
    SetCaption(Titulo);
    CItem->SetRowCount(LinhasNovaTabela + 1);
    for (int R = 1; R <= LinhasNovaTabela; ++R) {
        CItem->SetCells(colNome, R, "Valor" + IntToStr(R));
        CItem->SetCells(colTipo, R, TipoPadrao);
        CItem->SetCells(colValor, R, "0");
        for (const int C : {colParametro, colNo, colSeletivo, colParam2, colDriver})
            CItem->SetCells(C, R, AnsiString());
        CItem->SetCells(colConfig, R, ConfigPadrao);
    }
    // Rows past the new table's end hold nothing of an earlier one: loading looks there for
    // the rows a longer table brings.
    for (int R = LinhasNovaTabela + 1; R <= MaxLinhasItens; ++R)
        for (int C = 0; C < ColunasItens; ++C)
            CItem->SetCells(C, R, AnsiString());
    FN = 0;
    CItem->Repaint();
}

// The rows after N are drawn darker: when N moves, rows whose texts stayed change their look.
void TF_OPC_Tavrix::CalculaN() {
    const int Antes = FN;
    FN = CItem->ultimalinha(colDriver);
    if (FN != Antes)
        CItem->Invalidate();
}

void TF_OPC_Tavrix::CarregaTabela(const AnsiString& Arquivo) {
    FNomeArquivo = Arquivo;
    FArquivoNaoLido.clear();
    CItem->SetRowCount(LinhasNovaTabela + 1);
    CItem->LeArquivoXY(Arquivo, 0, 1);
    // A table that grew past the new table's rows (names other programs added) comes back
    // whole: the rows the file brought beyond them are shown again.
    for (int R = MaxLinhasItens; R > LinhasNovaTabela; --R) {
        bool Vazia = true;
        for (int C = 0; C < ColunasItens && Vazia; ++C)
            Vazia = CItem->Cells(C, R).empty();
        if (!Vazia) {
            CItem->SetRowCount(R + 1);
            break;
        }
    }
    SetCaption(AnsiString(Titulo) + " - " + ExtractFileName(Arquivo));
    CalculaN();
}

// Every row up to the last one with a driver is written whole, whatever its "Driver" holds,
// and the texts are the cells' own (not the values and indented names shown), so a table
// read back is the table saved. Rows after it hold no item an OPC client can reach.
// The name is the table's only once the table is written there: a save that failed leaves
// the name, the caption and so the settings as they were.
void TF_OPC_Tavrix::SalvaTabela(const AnsiString& Arquivo) {
    CalculaN();
    CItem->GravaArquivo(Arquivo, 0, 1, CItem->ColCount(), FN, -1, false);
    FNomeArquivo = Arquivo;
    FArquivoNaoLido.clear();
    SetCaption(AnsiString(Titulo) + " - " + ExtractFileName(Arquivo));
}

void TF_OPC_Tavrix::ExportaLista(const AnsiString& Arquivo) {
    TStringList Lista;
    for (int R = 1; R < CItem->RowCount(); ++R)
        Lista.Add(CItem->Cells(colNome, R));
    try {
        Lista.SaveToFile(Arquivo);
    } catch (const EStreamError& E) {
        // Shown by the class library's error box, in the words of every failed save.
        throw EInOutError(FalhaAoSalvar(Arquivo, E), static_cast<int>(E.ErrorCode));
    }
}

// Menus ------------------------------------------------------------------------------------

// A new table has no name, as its caption says: "Salvar" asks for one, and the table that
// was open is not written over.
void TF_OPC_Tavrix::Novo1Click(TObject*) {
    if (!Confirma("Deseja criar nova planilha?"))
        return;
    NovaTabela();
    FNomeArquivo.clear();
}

void TF_OPC_Tavrix::Abrir1Click(TObject*) {
    OpenDialog1->FileName = FNomeArquivo;
    if (!OpenDialog1->Execute())
        return;
    NovaTabela();
    CarregaTabela(OpenDialog1->FileName);
}

void TF_OPC_Tavrix::Salvar1Click(TObject* Sender) {
    if (FNomeArquivo.empty())
        Salvarcomo1Click(Sender);
    else
        SalvaTabela(FNomeArquivo);
}

void TF_OPC_Tavrix::Salvarcomo1Click(TObject*) {
    SaveDialog1->FileName = FNomeArquivo;
    if (SaveDialog1->Execute())
        SalvaTabela(SaveDialog1->FileName);
}

void TF_OPC_Tavrix::Exportar1Click(TObject*) {
    ExportDialog->InitialDir = ProgramFolder();
    ExportDialog->FileName = "opc.txt";
    if (ExportDialog->Execute())
        ExportaLista(ExportDialog->FileName);
}

void TF_OPC_Tavrix::Button6Click(TObject*) {
    for (int R = 1; R <= LinhasNovaTabela && R < CItem->RowCount(); ++R) {
        CItem->SetCells(colNome, R, "Valor" + IntToStr(R));
        CItem->SetCells(colTipo, R, TipoPadrao);
        CItem->SetCells(colValor, R, "0");
        for (const int C : {colParametro, colNo, colSeletivo, colParam2})
            CItem->SetCells(C, R, AnsiString());
        CItem->SetCells(colDriver, R, "SENOIDAL");
        CItem->SetCells(colConfig, R, ConfigPadrao);
    }
}

// The server tick ----------------------------------------------------------------------------

void TF_OPC_Tavrix::PulseTimerTimer(TObject*) {
    PulseTimer->SetEnabled(false);
    try {
        const int Intervalo = TextoParaInteiro(EOPCTimer1->Text(), 100);
        if (Intervalo != static_cast<int>(PulseTimer->Interval()) && Intervalo >= 1 && Intervalo <= 5000)
            PulseTimer->SetInterval(static_cast<std::uint32_t>(Intervalo));
        FOpcoes.Assincrono = CAssincrono->Checked();
        FOpcoes.Propriedades = CAvailable->Checked();
        FOpcoes.NumeroDeBytes = CNumberodeBytes->Checked();
        FOpcoes.Purge = CPurge->Checked();
        FOpcoes.TempoUpdate = CTempoUpdate->Checked();
        TConfigDriver& Driver = FLeitura->Drivers().Config;
        Driver.NumeroDeBytes = FOpcoes.NumeroDeBytes ? 1 : 0;
        Driver.Purge = FOpcoes.Purge ? 1 : 0;
        Button1Click(Button1);
        FOpcoes.Eco = CRepete->Checked();
        FOpcoes.Batelada = TextoParaInteiro(EBatelada->Text(), 12);
        Driver.Eco = FOpcoes.Eco ? 1 : 0;
        Driver.Batelada = FOpcoes.Batelada;
    } catch (...) {
        PulseTimer->SetEnabled(true);
        throw;
    }
    PulseTimer->SetEnabled(true);
}

void TF_OPC_Tavrix::Button1Click(TObject*) {
    if (!TicServidores)
        return;
    try {
        TicServidores(Now());
    } catch (...) {
        // A failing server must not stop the timer; the servers' own loop goes on past it.
    }
}

void TF_OPC_Tavrix::AtualizaContadores(int Clientes, int Grupos) {
    if (Application && Application->Terminated())
        return;
    FClientes = Clientes;
    ClientConLbl->SetCaption(IntToStr(Clientes));
    GrpCountLbl->SetCaption(IntToStr(Grupos));
    SDButton->SetEnabled(Clientes > 0);
}

void TF_OPC_Tavrix::LendoClick(TObject*) {
    if (!Lendo->Checked()) {
        if (ParaLeitura)
            ParaLeitura();
        return;
    }
    try {
        if (ParaLeitura)
            ParaLeitura();
    } catch (...) {
    }
    if (IniciaLeitura)
        IniciaLeitura();
}

void TF_OPC_Tavrix::LigaRegistro(TRegistro Registra, TRegistro Desregistra) {
    FRegistra = std::move(Registra);
    FDesregistra = std::move(Desregistra);
    Registrar1->SetEnabled(static_cast<bool>(FRegistra));
    Desregistrar1->SetEnabled(static_cast<bool>(FDesregistra));
}

// Window and tray --------------------------------------------------------------------------

bool TF_OPC_Tavrix::IniciaEscondido() const { return NotificationAreaAvailable(); }

void TF_OPC_Tavrix::MostraForm() {
    Show();
    if (Application)
        Application->Restore();
    SetWindowState(wsNormal);
    const int Largura = Screen ? Screen->Width() : 0;
    if (Largura > 900)
        SetWidth(900);
    else if (Largura > 700)
        SetWidth(700);
    SetLeft(Largura / 2 - Width() / 2);
}

void TF_OPC_Tavrix::Button2Click(TObject*) { Hide(); }

void TF_OPC_Tavrix::AplicacaoMinimizada(TObject*) {
    // Without a notification area a hidden form could not be brought back.
    if (NotificationAreaAvailable())
        Hide();
}

void TF_OPC_Tavrix::FormCloseQuery(TObject*, bool& CanClose) {
    const AnsiString Pergunta = FClientes == 0 ? "Deseja mesmo sair e desconectar o servidor OPC Tavrix?"
                                               : "Clientes ainda estão conectados. Deseja mesmo sair?"_a;
    CanClose = Confirma(Pergunta);
    if (!CanClose)
        return;
    GuardaConfiguracaoAoSair();
    try {
        if (ParaLeitura)
            ParaLeitura();
    } catch (...) {
    }
}

// The user chose to leave: settings that cannot be kept are said, and the program ends all
// the same (a disk that stays read-only would else never let it end).
void TF_OPC_Tavrix::GuardaConfiguracaoAoSair() {
    try {
        GravaConfiguracao();
    } catch (const Exception& E) {
        Aviso(E.Message());
    }
}

// The session ends: nobody is there to answer the question of closing; the settings are
// kept and the reading stops as on a confirmed close, and the program ends.
void TF_OPC_Tavrix::FimDaSessao() {
    GuardaConfiguracaoAoSair();
    try {
        if (ParaLeitura)
            ParaLeitura();
    } catch (...) {
    }
    if (Application)
        Application->Terminate();
}

void TF_OPC_Tavrix::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ESCONDE:
        Button2Click(Button2);
        return;
    case WM_FALHALEITURA:
        MostraFalhas();
        return;

    case WM_COPYDATA:
        TForm::WndProc(Message);
        WMCopyData(Message);
        return;
    case WM_ENDSESSION:
        TForm::WndProc(Message);
        if (Message.WParam)
            FimDaSessao();
        return;
    case WM_ITEMATOM:
        TForm::WndProc(Message);
        WMItemAtom(Message);
        return;
    default:
        TForm::WndProc(Message);
    }
}
