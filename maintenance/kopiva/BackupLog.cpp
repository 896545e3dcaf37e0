// BackupLog: one summary line per run, then its failures, appended in Windows-1252 with CR LF.
#include "maintenance/kopiva/BackupLog.h"

#include "maintenance/kopiva/BackupConfig.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Streams.h"

#include <memory>

namespace {

// Mantido replaces the archive name, and an empty Arquivo (copy mode) gives " copiado(s)". Erro
// takes the place of "incompleto". For example, 3 packed and 1 failure give "Backup: 3 arquivo(s)
// em <zip>, 1 falha(s), incompleto".
AnsiString Resumo(const TBackupResult& R) {
    AnsiString Texto = "Backup: " + IntToStr(R.Feitos) + " arquivo(s)";
    if (R.Mantido)
        Texto += ", mantido " + R.Arquivo;
    else
        Texto += R.Arquivo.empty() ? AnsiString(" copiado(s)") : " em " + R.Arquivo;
    if (!R.Anteriores.empty())
        Texto += ", " + IntToStr(static_cast<int>(R.Anteriores.size())) + " mantido(s) do arquivo anterior";
    if (!R.Perdidos.empty())
        Texto += ", " + IntToStr(static_cast<int>(R.Perdidos.size())) + " perdido(s)";
    if (!R.Falhas.empty())
        Texto += ", " + IntToStr(static_cast<int>(R.Falhas.size())) + " falha(s)";
    if (!R.Erro.empty())
        Texto += ", interrompido: " + R.Erro;
    else if (!R.Falhas.empty())
        Texto += ", incompleto";
    return Texto;
}

} // namespace

bool RegistraBackup(const AnsiString& LogFile, const TBackupResult& R) {
    // Every line of the run carries R.Inicio, the run's start rather than the time of writing, so
    // one run's lines share one stamp.
    const AnsiString Quando = FormatDateTime("dd/mm/yyyy hh:nn:ss", R.Inicio) + " ";
    AnsiString Texto = Quando + Resumo(R) + "\r\n";
    // The lines follow in this order: the summary, then the failures, then the files kept from the
    // earlier archive, then the lost ones.
    for (const AnsiString& Falha : R.Falhas)
        Texto += Quando + "Falha: " + Falha + "\r\n";
    for (const AnsiString& Arquivo : R.Anteriores)
        Texto += Quando + "Mantido do arquivo anterior: " + Arquivo + "\r\n";
    for (const AnsiString& Arquivo : R.Perdidos)
        Texto += Quando + "Perdido nesta execução: "_a + Arquivo + "\r\n";
    try {
        // An existing log is opened read-write with other writers shut out and appended to at its
        // end; a missing one is created. Any Exception, such as a failed open, gives false, and so
        // does a short write.
        const bool Existe = FileExists(LogFile);
        TFileStream Log(LogFile, Existe ? fmOpenReadWrite | fmShareDenyWrite : fmCreate);
        Log.Seek(0, soEnd);
        return Log.Write(Texto.data(), static_cast<std::int32_t>(Texto.size())) ==
               static_cast<std::int32_t>(Texto.size());
    } catch (const Exception&) {
        return false;
    }
}

// Erro is checked before failures, so an interrupted run never shows a file count.
AnsiString DicaDoBackup(const TBackupResult& R) {
    const AnsiString Quando = "Backup " + FormatDateTime("dd/mm hh:nn", R.Inicio) + ": ";
    if (!R.Erro.empty())
        return Quando + "interrompido, ver " + BackupLog;
    if (!R.Falhas.empty())
        return Quando + "incompleto, " + IntToStr(static_cast<int>(R.Falhas.size())) + " falha(s), ver " + BackupLog;
    return Quando + IntToStr(R.Feitos) + " arquivo(s)";
}

// Erro is returned alone, with nothing added. A run with neither error nor failures gives an empty
// text. The kept-files part names R.Arquivo, the day's archive.
AnsiString AvisoDoBackup(const TBackupResult& R) {
    if (!R.Erro.empty())
        return R.Erro;
    if (R.Falhas.empty())
        return {};
    AnsiString Texto = "Backup incompleto: " + IntToStr(static_cast<int>(R.Falhas.size())) +
                       " arquivo(s) não foram salvos nesta execução"_a;
    if (!R.Anteriores.empty())
        Texto += "; " + IntToStr(static_cast<int>(R.Anteriores.size())) +
                 " mantido(s) como estavam em " + R.Arquivo;
    if (!R.Perdidos.empty())
        Texto += "; " + IntToStr(static_cast<int>(R.Perdidos.size())) + " perdido(s)";
    return Texto + ". Ver " + BackupLog + ".";
}
