// BackupRun: the files of the day, then the copies or the archive.
#include "maintenance/kopiva/BackupRun.h"

#include "maintenance/backup/KVZip.h"
#include "maintenance/backup/ZIPUNIT.h"
#include "maintenance/backup/ZipDirectory.h"
#include "maintenance/backup/ZipEntryName.h"
#include "foundation/MensagemDeErro.h"
#include "maintenance/kopiva/BackupConfig.h"
#include "platform/rtl/CopyBatch.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileFind.h"
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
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

// The writer's messages (the archive format's own, in English) as the log shows them.
AnsiString EmPortugues(const AnsiString& Mensagem) {
    static const std::pair<const char*, AnsiString> Prefixos[] = {
        {"Error opening ", "Não foi possível abrir "_a},
        {"Error reading from ", "Não foi possível ler "_a},
        {"Error writing to ", "Não foi possível gravar "_a},
        {"Error closing ", "Não foi possível fechar "_a},
        {"Archive would reach 2 GB: ", "O arquivo compactado passaria de 2 GB: "},
        {"File too large for the archive: ", "Arquivo grande demais para o arquivo compactado: "},
        {"Too many entries for one archive: ", "Arquivos demais para um arquivo compactado: "},
        {"Entry name longer than 255 characters: ", "Nome com mais de 255 caracteres: "},
        {"Entry name outside the base folder: ", "Nome fora da pasta de origem: "},
        {"An archive cannot hold itself: ", "Um arquivo compactado não pode conter a si mesmo: "_a},
        {"Damaged entry in ", "Entrada danificada em "},
    };
    for (const auto& [De, Para] : Prefixos)
        if (Mensagem.starts_with(De))
            return Para + Mensagem.substr(std::string_view(De).size());
    return Mensagem;
}

// A folder's "file not found" is its own.
std::uint32_t CodigoDaPasta(std::uint32_t Codigo) {
    return Codigo == 2 ? 3 : Codigo;
}

class TRun {
public:
    TRun(const TBackupSettings& Config, TDateTime Agora) : FConfig(Config) {
        FResult.Inicio = Agora;
        FDia = Agora;
    }

    TBackupResult Execute() {
        try {
            // The folder part of Destino, made with its parents; an empty one raises the class
            // library's own error, as its ForceDirectories does.
            const AnsiString Destino = PastaDe(FConfig.Destino);
            if (!ForceDirectories(Destino))
                throw EInOutError(FalhaNoArquivo("criar a pasta de destino", Destino, GetLastError()),
                                  static_cast<int>(GetLastError()));
            VerificaOrigem();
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
        if (Excluidos.empty())
            return ArquivosDoDia(FConfig, FDia);
        std::set<std::string> Fora;
        for (const AnsiString& E : Excluidos)
            Fora.insert(Chave(E));
        std::vector<AnsiString> Lista;
        for (const AnsiString& A : ArquivosDoDia(FConfig, FDia))
            if (!Fora.count(Chave(A)))
                Lista.push_back(A);
        return Lista;
    }

    // A source folder that is gone (renamed, a drive unplugged) or cannot be listed ends the
    // run before anything of the destination changes: an empty run would replace the day's
    // archive with an empty one.
    void VerificaOrigem() {
        const AnsiString Origem = PastaDe(FConfig.Origem);
        TSearchRec F;
        const int R = FindFirst((Origem.empty() ? AnsiString(".") + PathDelim : Origem) + "*", faAnyFile, F);
        const std::uint32_t Codigo = GetLastError();
        FindClose(F);
        if (R == 3)
            throw EInOutError(FalhaNoArquivo("ler a pasta de origem", Origem, CodigoDaPasta(Codigo)),
                              static_cast<int>(Codigo));
    }

    void Compacta() {
        const AnsiString Final = NomeArquivoZip(FConfig.Destino, FDia);
        const AnsiString Parcial = ArquivoParcial(Final);
        FResult.Arquivo = Final;
        const AnsiString Base = PastaDe(FConfig.Origem);
        const std::vector<AnsiString> Lista = Arquivos({Final, Parcial});
        // Nothing of today to pack: an archive the day already has stays as it is.
        if (Lista.empty() && FileExists(Final)) {
            FResult.Mantido = true;
            return;
        }
        LeAnterior(Final);
        // A killed run's partial archive, or whatever else took its name, is not written through:
        // it goes, and the new one is made only where nothing has the name, so a link planted
        // there meanwhile fails the run's archive instead of being followed.
        DeleteFile(Parcial);
        std::optional<TFileIdentity> Feito;
        try {
            ArchiveCreate(Parcial, Base, true);
            Feito = KVZip().ArchiveIdentity();
        } catch (const EInOutError& E) {
            throw EInOutError(FalhaNoArquivo("criar o arquivo compactado", Final, static_cast<std::uint32_t>(E.ErrorCode)),
                              E.ErrorCode);
        }
        try {
            for (const AnsiString& A : Lista)
                Empacota(A, Base);
            // A source folder gone during the run: what the new archive lacks of the run's list.
            if (!OrigemLegivel())
                MantemOsQueFaltam(Lista, Base);
        } catch (const Exception& E) {
            // The archive itself could not be written: it is not whole, so it replaces nothing.
            FResult.Erro = E.Message();
            AbandonaParcial(Parcial, Final);
            return;
        }
        try {
            ArchiveFinish();
        } catch (const EInOutError& E) {
            FResult.Erro = FalhaNoArquivo("gravar o arquivo compactado", Final, static_cast<std::uint32_t>(E.ErrorCode));
            AbandonaParcial(Parcial, Final);
            return;
        } catch (const Exception& E) {
            FResult.Erro = EmPortugues(E.Message());
            AbandonaParcial(Parcial, Final); // the writer removes it; a file left over is no archive
            return;
        }
        // Every file of the day failed: the day's earlier archive is worth more than an empty one.
        if (FResult.Feitos == 0 && !Lista.empty() && FileExists(Final)) {
            DeleteFile(Parcial);
            FResult.Mantido = true;
            FResult.Anteriores.clear();
            FResult.Perdidos.clear();
            return;
        }
        // Only the archive this run made takes the day's name, not a file put in its place.
        if (FileIdentity(Parcial) != Feito) {
            FResult.Erro = FalhaNoArquivo("gravar", Final, 2);
            AbandonaParcial(Parcial, Final);
            return;
        }
        if (!RenameFileReplacing(Parcial, Final)) {
            FResult.Erro = FalhaNoArquivo("gravar", Final, GetLastError());
            AbandonaParcial(Parcial, Final);
        }
    }

    // The partial archive goes; the day's earlier one, when there is one, is what stays.
    void AbandonaParcial(const AnsiString& Parcial, const AnsiString& Final) {
        try {
            ArchiveFinish();
        } catch (const Exception&) {
        }
        DeleteFile(Parcial);
        FResult.Feitos = 0;
        FResult.Anteriores.clear();
        FResult.Perdidos.clear();
        FResult.Mantido = FileExists(Final);
    }

    // The entries of the day's earlier archive, for the files this run cannot read. An archive
    // that is not one this writer made whole gives none.
    void LeAnterior(const AnsiString& Final) {
        FAnterior.reset();
        FEntradas.clear();
        FPorNome.clear();
        if (!FileExists(Final))
            return;
        try {
            FAnterior = std::make_unique<TZipStoredArchive>(Final);
        } catch (const Exception&) {
            return;
        }
        if (!ReadZipDirectory(*FAnterior, FEntradas)) {
            FEntradas.clear();
            FAnterior.reset();
            return;
        }
        for (std::size_t I = 0; I < FEntradas.size(); ++I)
            FPorNome.emplace(FEntradas[I].Entry.Name, I);
    }

    bool OrigemLegivel() {
        const AnsiString Origem = PastaDe(FConfig.Origem);
        TSearchRec F;
        const int R = FindFirst((Origem.empty() ? AnsiString(".") + PathDelim : Origem) + "*", faAnyFile, F);
        FindClose(F);
        return R != 3;
    }

    // A file that could not be read keeps the entry the day's earlier archive has for it, so
    // the new archive never holds less of the day than the one it replaces. The entry is found
    // by the name the writer gives the file, so only a name it would give is ever taken.
    void MantemAnterior(const AnsiString& Arquivo, const AnsiString& Base) {
        if (!FAnterior)
            return;
        std::string Nome;
        try {
            Nome = ZipEntryName(Arquivo, Base);
        } catch (const Exception&) {
            return;
        }
        const auto Achada = FPorNome.find(Nome);
        if (Achada == FPorNome.end() || !FTentadas.insert(Nome).second)
            return;
        Copia(FEntradas[Achada->second], Arquivo);
    }

    // The source folder gone by the end of the run: each file of the run's list that the new
    // archive lacks keeps its earlier entry. An entry of the earlier archive that names no file
    // of the list is not this run's to keep.
    void MantemOsQueFaltam(const std::vector<AnsiString>& Lista, const AnsiString& Base) {
        if (!FAnterior)
            return;
        std::set<std::string> Feitas;
        for (const TZipListEntry& E : KVZip().Entries())
            Feitas.insert(E.Name);
        for (const AnsiString& A : Lista) {
            std::string Nome;
            try {
                Nome = ZipEntryName(A, Base);
            } catch (const Exception&) {
                continue;
            }
            if (!Feitas.count(Nome))
                MantemAnterior(A, Base);
        }
    }

    void Copia(const TZipStoredEntry& Entrada, const AnsiString& Arquivo) {
        try {
            KVZip().ZipCopyEntry(*FAnterior, Entrada);
        } catch (const EGZipError& E) {
            if (E.Fault == TZipFault::Source)
                throw EInOutError(FalhaNoArquivo("ler o arquivo compactado anterior", FAnterior->Path(),
                                                 static_cast<std::uint32_t>(E.ErrorCode)),
                                  E.ErrorCode);
            if (E.Fault == TZipFault::Archive)
                throw EInOutError(FalhaAoCompactar(Arquivo, E), E.ErrorCode);
            // Damaged, a name the writer would not give, or a limit of the format: the file is
            // in neither archive's form after this run.
            FResult.Perdidos.push_back(Arquivo + " (" + EmPortugues(E.Message()) + ")");
            return;
        }
        FResult.Anteriores.push_back(Arquivo);
    }

    AnsiString FalhaAoCompactar(const AnsiString& Arquivo, const EGZipError& E) const {
        return "Falha ao compactar " + Arquivo + " em " + FResult.Arquivo + ": " +
               DescricaoDoErro(static_cast<std::uint32_t>(E.ErrorCode)) + ".";
    }

    void Empacota(const AnsiString& Arquivo, const AnsiString& Base) {
        Antes(Arquivo);
        AnsiString Nome;
        if (!NomeRelativo(FConfig.Origem, Arquivo, Nome)) {
            FResult.Falhas.push_back("Fora da pasta de origem: " + Arquivo);
            return;
        }
        if (!FileExists(Arquivo)) {
            FResult.Falhas.push_back(FalhaNoArquivo("ler", Arquivo, 2));
            MantemAnterior(Arquivo, Base);
            return;
        }
        try {
            ArchiveAdd(Arquivo, ArquivoParcial(FResult.Arquivo), Base, 1);
            ++FResult.Feitos;
        } catch (const EGZipError& E) {
            // The entry left the archive as it was.
            if (E.Fault == TZipFault::Archive)
                throw EInOutError(FalhaAoCompactar(Arquivo, E), E.ErrorCode);
            if (E.Fault == TZipFault::Source) {
                FResult.Falhas.push_back(FalhaNoArquivo("ler", Arquivo, static_cast<std::uint32_t>(E.ErrorCode)));
                MantemAnterior(Arquivo, Base);
                return;
            }
            FResult.Falhas.push_back(EmPortugues(E.Message()));
        } catch (const EInOutError& E) {
            FResult.Falhas.push_back(FalhaNoArquivo("ler", Arquivo, static_cast<std::uint32_t>(E.ErrorCode)));
            MantemAnterior(Arquivo, Base);
        }
    }

    // Each copy replaces its target in one step (written beside it, then renamed); the run is
    // made durable once, at its end, not file by file.
    void Copia() {
        const AnsiString Destino = PastaDe(FConfig.Destino);
        TCopyBatch Lote;
        AnsiString PastaFeita;
        // Each file's name below the destination is its name below the source.
        const bool MesmaPasta = Chave(Destino) == Chave(PastaDe(FConfig.Origem));
        for (const AnsiString& A : Arquivos({})) {
            Antes(A);
            AnsiString Nome;
            if (!NomeRelativo(FConfig.Origem, A, Nome)) {
                FResult.Falhas.push_back("Fora da pasta de origem: " + A);
                continue;
            }
            if (MesmaPasta)
                continue; // the destination is the source: the file is already there
            const AnsiString Alvo = Destino + Nome;
            const AnsiString Pasta = ExtractFilePath(Alvo);
            if (Pasta != PastaFeita) {
                if (!ForceDirectories(Pasta)) {
                    FResult.Falhas.push_back(FalhaNoArquivo("criar a pasta", Pasta, GetLastError()));
                    continue;
                }
                PastaFeita = Pasta;
            }
            if (!Lote.Copy(A, Alvo)) {
                FResult.Falhas.push_back("Falha ao copiar " + A + " para " + Alvo + ": " +
                                         DescricaoDoErro(GetLastError()) + ".");
                continue;
            }
            ++FResult.Feitos;
        }
        if (!Lote.Finish())
            FResult.Erro = FalhaNoArquivo("gravar no disco as cópias em"_a, Destino, GetLastError());
    }

    const TBackupSettings& FConfig;
    TDateTime FDia = 0;
    TBackupResult FResult;
    // The day's earlier archive while the new one is written.
    std::unique_ptr<TZipStoredArchive> FAnterior;
    std::vector<TZipStoredEntry> FEntradas;
    std::map<std::string, std::size_t> FPorNome;
    std::set<std::string> FTentadas; // names whose earlier entry was copied or found unfit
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
        // The folder resolved once: a file's spelling on disk is then the folder's and the
        // name the listing gave, with no look at each file (a name that did not convert
        // cleanly is resolved on its own).
        std::string ChavePasta = Pasta.empty() ? std::string() : Chave(Pasta);
        if (ChavePasta.empty() || ChavePasta.back() != '/')
            ChavePasta.clear();
        TSearchRec F;
        for (int R = FindFirst(Padrao, faAnyFile, F); R == 0; R = FindNext(F)) {
            if (F.Attr & (faDirectory | faVolumeID))
                continue;
            if (std::floor(FileDateToDateTime(F.Time)) != Hoje)
                continue;
            const AnsiString Arquivo = Pasta + F.Name;
            const bool Limpo = !ChavePasta.empty() && F.Name.find_first_of("?*") == AnsiString::npos;
            if (Vistos.insert(Limpo ? ChavePasta + Cp1252::ToUtf8(F.Name) : Chave(Arquivo)).second)
                Lista.push_back(Arquivo);
        }
        FindClose(F);
    }
    return Lista;
}

TBackupResult ExecutaBackup(const TBackupSettings& Config, TDateTime Agora) {
    return TRun(Config, Agora).Execute();
}
