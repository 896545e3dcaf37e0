// kopiva1: TFB. The INI-bound controls all load before any handler is attached, so no click
// that a load causes can save a control that has not loaded yet.
#include "apps/kopiva/kopiva1.h"

#include "foundation/MensagemDeErro.h"
#include "foundation/aleph.h"
#include "foundation/controls/stdctrl2.h"
#include "maintenance/controls/AtlCheckBox.h"
#include "maintenance/controls/Lini.h"
#include "maintenance/kopiva/BackupConfig.h"
#include "maintenance/kopiva/BackupLog.h"
#include "maintenance/kopiva/KopivaIcon.h"
#include "maintenance/picker/folderBrowse.h"
#include "maintenance/registry/AutoStartEntry.h"
#include "maintenance/registry/regutil.h"
#include "opcserver/tray/SysTray.h"
#include "platform/gui/Application.h"
#include "platform/gui/Builders.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Memo.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Folders.h"

const AnsiString KopivaAutoStartName = "Backup Histórico"_a;

namespace {

void Liga(TAtlIniBinding& Control, const AnsiString& Chave, bool AutoSave) {
    Control.IniFile = BackupIni;
    Control.IniCampo = BackupSecao;
    Control.IniVariavel = Chave;
    Control.IniAutoload = true;
    Control.IniAutoSave = AutoSave;
}

int SegundosDoDia(TDateTime Agora) {
    int H = 0, M = 0, S = 0, Ms = 0;
    DecodeTime(Agora, H, M, S, Ms);
    return H * 3600 + M * 60 + S;
}

} // namespace

TFB::TFB(TComponent* AOwner) : TForm(AOwner), Relogio([] { return Now(); }) {
    Build();
    // The form has been read: every bound control loads now, none of them saves anything.
    for (TComponent* C : {static_cast<TComponent*>(Compactar), static_cast<TComponent*>(EDesde),
                          static_cast<TComponent*>(EAte), static_cast<TComponent*>(CAuto),
                          static_cast<TComponent*>(EOrigem), static_cast<TComponent*>(EDestino)})
        C->Loaded();
    Timer1->OnTimer = [this](TObject*) { Timer1Timer(); };
    Button1->OnClick = [this](TObject*) { Button1Click(); };
    Button2->OnClick = [this](TObject*) { Button2Click(); };
    Button3->OnClick = [this](TObject*) { Button3Click(); };
    Button4->OnClick = [this](TObject*) { Button4Click(); };
    Button5->OnClick = [this](TObject*) { Button5Click(); };
    CAuto->OnClick = [this](TObject*) { CAutoClick(); };
    CIniciar->OnClick = [this](TObject*) { CIniciarClick(); };
    tray->OnMouseUp = [this](TObject*, TMouseButton) { trayMouseUp(); };
    OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = true; };
    FormCreate();
}

void TFB::Build() {
    SetName("FB");
    SetCaption("BACKUP Histórico Diário"_a);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(384);
    SetClientHeight(318);

    GroupBox1 = NewControl<TGroupBox>(this, this, Bounds(8, 4, 368, 196), "GroupBox1");
    GroupBox1->SetCaption(" Arquivos ");
    Label1 = NewLabel(this, GroupBox1, "Origem: ", 12, 24, "Label1");
    EOrigem = NewControl<TAtlEdit>(this, GroupBox1, Bounds(70, 20, 260, 21), "EOrigem");
    EOrigem->SetReadOnly(true);
    Button5 = NewControl<TButton>(this, GroupBox1, Bounds(334, 20, 24, 21), "Button5");
    Button5->SetCaption("...");
    Label2 = NewLabel(this, GroupBox1, "Filtro: ", 12, 52, "Label2");
    EArquivos = NewControl<TMemo>(this, GroupBox1, Bounds(70, 48, 288, 84), "EArquivos");
    Label3 = NewLabel(this, GroupBox1, "Destino:   ", 12, 144, "Label3");
    EDestino = NewControl<TAtlEdit>(this, GroupBox1, Bounds(70, 140, 260, 21), "EDestino");
    EDestino->SetReadOnly(true);
    Button1 = NewControl<TButton>(this, GroupBox1, Bounds(334, 140, 24, 21), "Button1");
    Button1->SetCaption("...");
    Compactar = NewControl<TAtlCheckBox>(this, GroupBox1, Bounds(70, 170, 120, 17), "Compactar");
    Compactar->SetCaption("Compactar");
    Compactar->SetChecked(true);
    Liga(*Compactar, "Compactar", true);

    GroupBox2 = NewControl<TGroupBox>(this, this, Bounds(8, 204, 368, 50), "GroupBox2");
    Label4 = NewLabel(this, GroupBox2, "Hora:  ", 12, 22, "Label4");
    EDesde = NewControl<TAtlEdit>(this, GroupBox2, Bounds(70, 18, 60, 21), "EDesde");
    Liga(*EDesde, "Desde", true);
    EDesde->IniDefault = "23:00";
    EDesde->SetText("23:00");
    Label5 = NewLabel(this, GroupBox2, "até "_a, 136, 22, "Label5");
    Label5->SetVisible(false);
    EAte = NewControl<TAtlEdit>(this, GroupBox2, Bounds(160, 18, 60, 21), "EAte");
    Liga(*EAte, "Até"_a, true);
    EAte->IniDefault = "23:59";
    EAte->SetText("23:59");
    EAte->SetVisible(false);
    CAuto = NewControl<TAtlCheckBox>(this, GroupBox2, Bounds(150, 20, 120, 17), "CAuto");
    CAuto->SetCaption(" Automático"_a);
    CAuto->SetChecked(true);
    Liga(*CAuto, "Auto", false);

    CIniciar = NewControl<TCheckBox>(this, this, Bounds(16, 260, 220, 17), "CIniciar");
    CIniciar->SetCaption(" Auto iniciar no Windows");

    Button2 = NewControl<TButton>(this, this, Bounds(8, 284, 88, 25), "Button2");
    Button2->SetCaption("&Sair");
    Button2->Cancel = true;
    Button3 = NewControl<TButton>(this, this, Bounds(148, 284, 88, 25), "Button3");
    Button3->SetCaption("&Backup");
    Button4 = NewControl<TButton>(this, this, Bounds(288, 284, 88, 25), "Button4");
    Button4->SetCaption("&Minimizar");

    bf = new TBrowseForFolder(this);
    bf->SetName("bf");
    bf->SetFlags({bf_statustext});
    bf->StatusText = "Selecione o diretório"_a;
    bf->Caption = "Select Folder";

    tray = new TSystemTrayIcon(this);
    tray->SetName("tray");
    tray->SetEnabled(false);
    tray->SetIcon(KopivaIcon());
    tray->SetHint(Caption());

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(TBackupSchedule::FirstInterval);
}

void TFB::FormCreate() {
    tray->SetEnabled(true);
    try {
        CIniciar->SetChecked(IsAutoStart(KopivaAutoStartName));
    } catch (const Exception&) {
    }
    AnsiString Valor;
    try {
        LeIni(BackupIni, BackupSecao, "Filtro", Valor, "*.tvx");
        FiltroDoIni(Valor, EArquivos->Lines());
    } catch (const Exception&) {
    }
    try {
        LeIni(BackupIni, BackupSecao, "Origem", Valor, ProgramFolder());
        EOrigem->SetText(Valor);
    } catch (const Exception&) {
    }
    try {
        LeIni(BackupIni, BackupSecao, "Destino", Valor, PastaComDelimitador(ProgramFolder() + "Bkup"));
        EDestino->SetText(Valor);
    } catch (const Exception&) {
    }
    Timer1->SetInterval(TBackupSchedule::FirstInterval);
    Timer1->SetEnabled(true);
}

void TFB::Timer1Timer() {
    const TBackupTick Tick =
        FAgenda.Tick(CAuto->Checked(), EDesde->Text(), EAte->Text(), SegundosDoDia(Relogio()));
    if (Tick.HideForm)
        Hide();
    if (!Tick.RunBackup) {
        Timer1->SetInterval(Tick.Interval);
        return;
    }
    AnsiString Falha;
    {
        // Whatever the run does, even raise, the timer runs on for the next day.
        struct TRearma {
            TTimer* Timer;
            std::uint32_t Interval;
            ~TRearma() {
                Timer->SetInterval(Interval);
                Timer->SetEnabled(true);
            }
        } Rearma{Timer1, Tick.Interval};
        Timer1->SetEnabled(false);
        Falha = FazBackup();
    }
    // Told with the timer running: a box nobody answers until the next day costs no run.
    ContaBackup(Falha);
}

TBackupSettings TFB::Configuracao() const {
    TBackupSettings Config;
    Config.Origem = EOrigem->Text();
    Config.Destino = EDestino->Text();
    for (int I = 0; I < EArquivos->Lines().Count(); ++I)
        Config.Mascaras.push_back(EArquivos->Lines()[I]);
    Config.Compactar = Compactar->Checked();
    return Config;
}

// The run takes the day's files even when the settings cannot be written; that failure is
// given back, to be told once the run is over.
AnsiString TFB::FazBackup() {
    AnsiString Falha;
    try {
        SalvaConfiguracao();
    } catch (const Exception& E) {
        Falha = E.Message();
    }
    {
        THourGlass Ampulheta;
        FUltimo = ExecutaBackup(Configuracao(), Relogio());
    }
    RegistraBackup(ProgramFolder() + BackupLog, FUltimo);
    tray->SetHint(DicaDoBackup(FUltimo));
    Esconde();
    return Falha;
}

void TFB::ContaBackup(const AnsiString& FalhaDaConfiguracao) {
    if (!FalhaDaConfiguracao.empty())
        Aviso(FalhaDaConfiguracao);
    // An interrupted run and one that left files out are both the user's to know.
    if (const AnsiString Incompleto = AvisoDoBackup(FUltimo); !Incompleto.empty())
        throw Exception(Incompleto);
}

void TFB::Button3Click() {
    ContaBackup(FazBackup());
}

void TFB::Button2Click() {
    if (!Confirma("Deseja mesmo sair e desligar totalmente o backup diário?"_a))
        return;
    GuardaConfiguracao();
    Close();
}

void TFB::Button4Click() {
    Esconde();
    GuardaConfiguracao();
}

void TFB::Escolhe(TAtlEdit& Edit) {
    bf->FolderName = Edit.Text();
    if (!bf->Execute())
        return;
    // The folder is the settings' only once written: a save that fails (told as every failed
    // save is) leaves the box with the folder the settings hold.
    const AnsiString Antes = Edit.Text();
    Edit.SetText(PastaComDelimitador(bf->FolderName));
    try {
        SalvaPastas();
        SalvaIniForm(*this);
    } catch (...) {
        Edit.SetText(Antes);
        throw;
    }
}

void TFB::Button1Click() {
    Escolhe(*EDestino);
}

void TFB::Button5Click() {
    Escolhe(*EOrigem);
}

void TFB::CAutoClick() {
    SalvaIniForm(*this);
}

void TFB::CIniciarClick() {
    RegFree();
    try {
        SetAutoStart(KopivaAutoStartName, CIniciar->Checked());
    } catch (const EStreamError& E) {
        // The entry could not be written: said as every save failure is.
        throw EInOutError(FalhaAoSalvar(AutoStartFileName(), E), static_cast<int>(E.ErrorCode));
    }
}

void TFB::Mostra() {
    tray->SetEnabled(false);
    Show();
    Application->Restore();
    SetWindowState(wsNormal);
    BringToFront();
    if (CanFocus())
        SetFocus();
}

void TFB::trayMouseUp() {
    Mostra();
}

void TFB::Esconde() {
    Hide();
    tray->SetEnabled(true);
}

// The folders have no INI file of their own: the form writes them.
void TFB::SalvaPastas() {
    GravaIni(BackupIni, BackupSecao, "Origem", EOrigem->Text());
    GravaIni(BackupIni, BackupSecao, "Destino", EDestino->Text());
}

// The first key that cannot be written ends the save: the others would fail for the same cause.
void TFB::SalvaConfiguracao() {
    GravaIni(BackupIni, BackupSecao, "Filtro", FiltroParaIni(EArquivos->Lines()));
    SalvaPastas();
    SalvaIniForm(*this);
}

// Settings that cannot be kept are said, and what the user asked for goes on: a disk that
// stays read-only must not keep the form from hiding or the program from ending.
void TFB::GuardaConfiguracao() {
    try {
        SalvaConfiguracao();
    } catch (const Exception& E) {
        Aviso(E.Message());
    }
}

void TFB::WndProc(TMessage& Message) {
    if (Message.Msg != WM_ENDSESSION) {
        TForm::WndProc(Message);
        return;
    }
    Message.Result = -1;
    TForm::WndProc(Message);
    // The session is ending: the settings are kept, the chosen folders among them.
    GuardaConfiguracao();
    Close();
}
