// kopiva1: TFB, the backup program's only form: the settings, the three buttons, the folder
// picker, the tray icon and the timer that runs the day's backup inside its window.
#pragma once

#include "maintenance/kopiva/BackupRun.h"
#include "maintenance/kopiva/BackupSchedule.h"
#include "platform/gui/Form.h"

#include <functional>

class TAtlEdit;
class TAtlCheckBox;
class TBrowseForFolder;
class TButton;
class TCheckBox;
class TGroupBox;
class TLabel;
class TMemo;
class TSystemTrayIcon;
class TTimer;

// The name of the program's auto-start entry.
extern const AnsiString KopivaAutoStartName; // "Backup Histórico"

class TFB : public TForm {
public:
    explicit TFB(TComponent* AOwner);

    // The clock of the scheduler and of the runs; tests set their own.
    std::function<TDateTime()> Relogio;

    // Handlers.
    void FormCreate();
    void Timer1Timer();
    void Button3Click(); // one backup run
    void Button2Click(); // Sair
    void Button4Click(); // Minimizar
    void Button1Click(); // Destino's folder
    void Button5Click(); // Origem's folder
    void CAutoClick();
    void CIniciarClick();
    void trayMouseUp();
    void WndProc(TMessage& Message) override;

    // Saves "Filtro", "Origem" and "Destino", then every INI-bound control; raises the first
    // failure, in the words of every failed save ("Não foi possível gravar <file>: <cause>.").
    void SalvaConfiguracao();
    // SalvaConfiguracao with its failure shown in the warning box, once; never raises.
    void GuardaConfiguracao();
    // The settings of a run as the form holds them now.
    TBackupSettings Configuracao() const;
    // The form brought to the front from the tray icon or another start of the program.
    void Mostra();
    // Hidden again, the tray icon shown.
    void Esconde();

    const TBackupSchedule& Agenda() const { return FAgenda; }
    const TBackupResult& UltimoBackup() const { return FUltimo; }

    TGroupBox* GroupBox1;
    TLabel* Label1;
    TAtlEdit* EOrigem;
    TButton* Button5;
    TLabel* Label2;
    TMemo* EArquivos;
    TLabel* Label3;
    TAtlEdit* EDestino;
    TButton* Button1;
    TAtlCheckBox* Compactar;
    TGroupBox* GroupBox2;
    TLabel* Label4;
    TAtlEdit* EDesde;
    TLabel* Label5;
    TAtlEdit* EAte;
    TAtlCheckBox* CAuto;
    TCheckBox* CIniciar;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TBrowseForFolder* bf;
    TSystemTrayIcon* tray;
    TTimer* Timer1;

private:
    void Build();
    void Escolhe(TAtlEdit& Edit);
    void SalvaPastas();
    AnsiString FazBackup();
    void ContaBackup(const AnsiString& FalhaDaConfiguracao);

    TBackupSchedule FAgenda;
    TBackupResult FUltimo;
};
