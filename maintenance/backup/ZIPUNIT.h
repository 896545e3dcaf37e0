// ZIPUNIT: the front end the programs call: create an archive, add one file or every file
// a mask finds, finish; and the report routine of the progress window and install log.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TIniFile;

// ArchiveCreate and ArchiveFinish are KVZip's ZipCreate and ZipFinish.
void ArchiveCreate(const AnsiString& ArchivePath, const AnsiString& BaseFolder, bool OnlyNew = false);
void ArchiveFinish();

// Adds File (a name, or a mask with "*") to the archive; a File without a folder is looked
// for in the archive's folder, else in the base folder's. Mode 0 makes a whole archive of
// it (create, add, finish); mode 1 adds to the open archive; any other mode adds a mask's
// files to the open archive and makes a whole archive of a single file. A mask skips the
// files it cannot add; a single file's error reaches the caller, after an archive this call
// created has been finished. The archive itself is never added to itself.
void ArchiveAdd(const AnsiString& File, const AnsiString& ArchivePath,
                const AnsiString& BaseFolder, int Mode);

// What a report carries: a file path as zero-terminated text and a byte total.
#pragma pack(push, 1)
struct TArchiveReportRecord {
    char FileName[260] = {};
    std::uint8_t Reserved[4] = {};
    std::int32_t Total = 0;
};
#pragma pack(pop)
static_assert(sizeof(TArchiveReportRecord) == 268);
static_assert(offsetof(TArchiveReportRecord, Total) == 264);

constexpr int ArchiveReportStart = -1004;
constexpr int ArchiveReportEnd = -1005;
constexpr int ArchiveReportFile = -1000;

// Start, end, one file (logged to the install log when it is open), or a count of bytes done.
void ArchiveReport(int Code, const TArchiveReportRecord& Record);

using TArchiveReportProc = void (*)(int Code, const TArchiveReportRecord& Record);

// The unit's state. No operation of the suite turns the progress switch on or sets the log
// folder; the progress window itself is not part of this library.
struct TZipUnit {
    TZipUnit();
    ~TZipUnit();

    bool Progress = false;
    bool ReportOn = true;
    AnsiString LogFolder;
    TArchiveReportProc Report = nullptr; // installed by ArchiveAdd when Progress is on

    // What the window would show: its text and the percentage done (0..100).
    AnsiString ReportText;
    int Percent = 0;
    std::int64_t Done = 0;
    std::int32_t Total = 0;
    int LogCount = 0;
    std::unique_ptr<TIniFile> Log; // LogFolder + "UNINST.INI", open from start to end
};
TZipUnit& ZipUnit();
