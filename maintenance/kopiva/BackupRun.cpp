// BackupRun: the files of the day, then the copies or the archive.
#include "maintenance/kopiva/BackupRun.h"

#include "maintenance/backup/KVZip.h"
#include "maintenance/backup/ZIPUNIT.h"
#include "maintenance/kopiva/BackupConfig.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileFind.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"

#include <cmath>
#include <set>
#include <string>

namespace {

AnsiString PastaDe(const AnsiString& Pasta) {
    return ExtractFilePath(Pasta);
}

// The name the file takes below the destination: its path below the source folder. A mask
// line that climbs out of the source folder ("..\x\*") gives none: its files would land
// outside the destination.
bool NomeRelativo(const AnsiString& Origem, const AnsiString& Arquivo, AnsiString& Nome) {
    Nome = ExtractRelativePath(PastaDe(Origem), Arquivo);
    if (Nome.empty() || IsPathDelimiter(Nome[0]) || Nome.find(':') != AnsiString::npos)
        return false;
    std::size_t Inicio = 0;
    for (;;) {
        std::size_t Fim = Inicio;
        while (Fim < Nome.size() && !IsPathDelimiter(Nome[Fim]))
            ++Fim;
        if (Nome.compare(Inicio, Fim - Inicio, "..") == 0)
            return false;
        if (Fim == Nome.size())
            return true;
        Inicio = Fim + 1;
    }
}

// One spelling per file on disk: the name the system resolves it to.
std::string Chave(const AnsiString& Arquivo) {
    std::string Host;
    if (!TryHostPath(ExpandFileName(Arquivo), Host))
        return Arquivo;
    return Host;
}

AnsiString UltimoErro(const AnsiString& Texto, const AnsiString& Arquivo) {
    return Texto + Arquivo + ": " + SysErrorMessage(GetLastError());
}

class TRun {
public:
    TRun(const TBackupSettings& Config, TDateTime Agora) : FConfig(Config) {
        FResult.Inicio = Agora;
        FDia = Agora;
    }

    TBackupResult Execute() {
        try {
            // The folder part of Destino, made with its parents; an empty one raises as the
            // class library's ForceDirectories does.
            const AnsiString Destino = PastaDe(FConfig.Destino);
            if (!ForceDirectories(Destino))
                throw EInOutError(UltimoErro("Unable to create directory ", Destino),
                                  static_cast<int>(GetLastError()));
            if (FConfig.Compactar)
                Compacta();
            else
                Copia();
        } catch (const Exception& E) {
            FResult.Erro = E.Message();
        }
        return FResult;
    }

private:
    void Antes(const AnsiString& Arquivo) {
        if (FConfig.AntesDoArquivo)
            FConfig.AntesDoArquivo(Arquivo);
    }

    // Every file of the day, but never the archive the run is writing or the one it replaces.
    std::vector<AnsiString> Arquivos(const std::vector<AnsiString>& Excluidos) {
        std::set<std::string> Fora;
        for (const AnsiString& E : Excluidos)
            Fora.insert(Chave(E));
        std::vector<AnsiString> Lista;
        for (const AnsiString& A : ArquivosDoDia(FConfig, FDia))
            if (!Fora.count(Chave(A)))
                Lista.push_back(A);
        return Lista;
    }

    void Compacta() {
        const AnsiString Final = NomeArquivoZip(FConfig.Destino, FDia);
        const AnsiString Parcial = ArquivoParcial(Final);
        FResult.Arquivo = Final;
        const AnsiString Base = PastaDe(FConfig.Origem);
        const std::vector<AnsiString> Lista = Arquivos({Final, Parcial});
        ArchiveCreate(Parcial, Base);
        try {
            for (const AnsiString& A : Lista)
                Empacota(A, Parcial, Base);
        } catch (const Exception& E) {
            // Only the archive itself fails this way: what was written still gets its
            // directory, but it does not replace the day's earlier archive.
            FResult.Erro = E.Message();
            try {
                ArchiveFinish();
            } catch (const Exception&) {
            }
            DeleteFile(Parcial);
            return;
        }
        try {
            ArchiveFinish();
        } catch (const Exception& E) {
            FResult.Erro = E.Message();
            DeleteFile(Parcial); // the writer removes it; a file left over is no archive
            return;
        }
        if (!RenameFileReplacing(Parcial, Final)) {
            FResult.Erro = UltimoErro("Falha ao gravar ", Final);
            DeleteFile(Parcial);
        }
    }

    void Empacota(const AnsiString& Arquivo, const AnsiString& Parcial, const AnsiString& Base) {
        Antes(Arquivo);
        AnsiString Nome;
        if (!NomeRelativo(FConfig.Origem, Arquivo, Nome)) {
            FResult.Falhas.push_back("Fora da pasta de origem: " + Arquivo);
            return;
        }
        if (!FileExists(Arquivo)) {
            FResult.Falhas.push_back("Arquivo não encontrado: "_a + Arquivo);
            return;
        }
        try {
            ArchiveAdd(Arquivo, Parcial, Base, 1);
            ++FResult.Feitos;
        } catch (const EGZipError& E) {
            // The entry left the archive as it was; the next file goes on.
            FResult.Falhas.push_back(E.Message());
        } catch (const EInOutError& E) {
            FResult.Falhas.push_back(E.Message());
        }
    }

    void Copia() {
        const AnsiString Destino = PastaDe(FConfig.Destino);
        for (const AnsiString& A : Arquivos({})) {
            Antes(A);
            AnsiString Nome;
            if (!NomeRelativo(FConfig.Origem, A, Nome)) {
                FResult.Falhas.push_back("Fora da pasta de origem: " + A);
                continue;
            }
            const AnsiString Alvo = Destino + Nome;
            if (Chave(Alvo) == Chave(A))
                continue; // the destination is the source: the file is already there
            if (!ForceDirectories(ExtractFilePath(Alvo)) || !CopyFile(A, Alvo, false)) {
                FResult.Falhas.push_back(UltimoErro("Falha ao copiar ", A));
                continue;
            }
            ++FResult.Feitos;
        }
    }

    const TBackupSettings& FConfig;
    TDateTime FDia = 0;
    TBackupResult FResult;
};

} // namespace

AnsiString ArquivoParcial(const AnsiString& Arquivo) {
    return Arquivo + ".parcial";
}

std::vector<AnsiString> ArquivosDoDia(const TBackupSettings& Config, TDateTime Dia) {
    const double Hoje = std::floor(Dia);
    std::vector<AnsiString> Lista;
    std::set<std::string> Vistos;
    for (const AnsiString& Linha : Config.Mascaras) {
        const AnsiString Mascara = Trim(Linha);
        if (Mascara.empty())
            continue;
        const AnsiString Padrao = PastaDe(Config.Origem) + Mascara;
        // The file is in the folder the line names, which may be a sub-folder of the source.
        const AnsiString Pasta = ExtractFilePath(Padrao);
        TSearchRec F;
        for (int R = FindFirst(Padrao, faAnyFile, F); R == 0; R = FindNext(F)) {
            if (F.Attr & (faDirectory | faVolumeID))
                continue;
            if (std::floor(FileDateToDateTime(F.Time)) != Hoje)
                continue;
            const AnsiString Arquivo = Pasta + F.Name;
            if (Vistos.insert(Chave(Arquivo)).second)
                Lista.push_back(Arquivo);
        }
        FindClose(F);
    }
    return Lista;
}

TBackupResult ExecutaBackup(const TBackupSettings& Config, TDateTime Agora) {
    return TRun(Config, Agora).Execute();
}
