// ZIPUNIT: modes and masks over KVZip's three phases.
#include "maintenance/backup/ZIPUNIT.h"

#include "maintenance/backup/KVZip.h"
#include "maintenance/backup/ZipFile.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Paths.h"

#include <algorithm>
#include <cmath>

namespace {

// A mode that makes a whole archive of a single file: 0, and anything but 1.
bool MakesWholeArchive(int Mode) {
    return Mode != 1;
}

void StartProgress() {
    TZipUnit& Unit = ZipUnit();
    if (!Unit.Progress || !Unit.ReportOn)
        return;
    // The progress window would be created, throttled (500 ms), emptied, set to type 4 and
    // shown here; it is not part of this library, so only the routine is installed.
    Unit.Report = ArchiveReport;
}

void AddMask(const AnsiString& Mask, const AnsiString& ArchivePath, const AnsiString& BaseFolder,
             int Mode) {
    if (Mode == 0)
        ZipCreate(ArchivePath, BaseFolder);
    const AnsiString Folder = ExtractFilePath(Mask);
    for (const AnsiString& Name : ZipFindFiles(Mask)) {
        const AnsiString Source = Folder + Name;
        if (ZipSameFile(Source, ArchivePath))
            continue;
        try {
            ZipAddFile(Source, BaseFolder);
        } catch (const EGZipError&) {
            // A mask takes what it can; the entry left the archive as it was.
        }
    }
    if (Mode == 0)
        ZipFinish();
}

// The caller hears about the entry that failed, not about a finish that failed after it.
void FinishKeepingTheError() {
    try {
        ZipFinish();
    } catch (const Exception&) {
    }
}

void AddSingle(const AnsiString& File, const AnsiString& ArchivePath, const AnsiString& BaseFolder,
               int Mode) {
    const bool Whole = MakesWholeArchive(Mode);
    if (Whole)
        ZipCreate(ArchivePath, BaseFolder);
    // Finishing also when the file is missing or fails: an archive cut off before its end
    // record is one that no tool opens.
    if (ZipFileExists(File) && !ZipSameFile(File, ArchivePath)) {
        try {
            ZipAddFile(File, BaseFolder);
        } catch (const EGZipError&) {
            if (Whole)
                FinishKeepingTheError();
            throw;
        }
    }
    if (Whole)
        ZipFinish();
}

} // namespace

TZipUnit::TZipUnit() = default;
TZipUnit::~TZipUnit() = default;

TZipUnit& ZipUnit() {
    static TZipUnit Unit;
    return Unit;
}

void ArchiveCreate(const AnsiString& ArchivePath, const AnsiString& BaseFolder, bool OnlyNew) {
    ZipCreate(ArchivePath, BaseFolder, OnlyNew);
}

void ArchiveFinish() {
    ZipFinish();
}

void ArchiveAdd(const AnsiString& File, const AnsiString& ArchivePath,
                const AnsiString& BaseFolder, int Mode) {
    AnsiString Name = File;
    if (ExtractFilePath(Name).empty()) {
        const AnsiString ArchiveFolder = ExtractFilePath(ArchivePath);
        Name = (ArchiveFolder.empty() ? ExtractFilePath(BaseFolder) : ArchiveFolder) + Name;
    }
    StartProgress();
    if (Name.find('*') != AnsiString::npos)
        AddMask(Name, ArchivePath, BaseFolder, Mode);
    else
        AddSingle(Name, ArchivePath, BaseFolder, Mode);
    // The progress window would be hidden again here.
}

void ArchiveReport(int Code, const TArchiveReportRecord& Record) {
    TZipUnit& Unit = ZipUnit();
    if (!Unit.ReportOn)
        return;
    switch (Code) {
    case ArchiveReportStart:
        Unit.Done = 0;
        Unit.Total = Record.Total;
        Unit.ReportText = "Instalando...";
        if (!Unit.LogFolder.empty()) {
            Unit.LogCount = 0;
            Unit.Log = std::make_unique<TIniFile>(Unit.LogFolder + "UNINST.INI");
        }
        break;
    case ArchiveReportEnd:
        Unit.Log.reset();
        Unit.ReportText = "Finalizando...";
        Unit.Percent = 100;
        return;
    case ArchiveReportFile:
        if (Unit.Log) {
            const char* End = std::find(Record.FileName, std::end(Record.FileName), '\0');
            ++Unit.LogCount;
            Unit.Log->WriteString("PRINCIPAL", "Arquivo" + IntToStr(Unit.LogCount),
                                  std::string_view(Record.FileName, End - Record.FileName));
            Unit.Log->WriteInteger("PRINCIPAL", "Itens", Unit.LogCount);
        }
        break;
    default:
        if (Code >= 0)
            Unit.Done += Code;
        break;
    }
    if (Unit.Total > 0)
        Unit.Percent = static_cast<int>(
            std::nearbyint(static_cast<double>(Unit.Done) * 100.0 / Unit.Total));
}
