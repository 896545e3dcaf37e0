// TPrinter: the class library's printer object over Qt's print support. A document goes to a
// PDF file by default (the program names it), or to a printer the user chooses in the print
// dialog where the system has one. Its canvas draws on the current page in device pixels at
// the printer's resolution, texts as real text, so a PDF reader can find them.
#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

ZENT_DECLARE_EXCEPTION(EPrinter, Exception);

enum TPrinterOrientation : std::uint8_t { poPortrait, poLandscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The PDF file a document goes to while no printer is chosen.
    const AnsiString& FileName() const { return FFileName; }
    void SetFileName(const AnsiString& Value) { FFileName = Value; }
    AnsiString Title;

    // Whether the system has a printer to choose.
    bool HasPrinters() const;
    // The print dialog, when the system has a printer: true when the user chose one (the
    // documents go to it from then on). Without printers the PDF file stays: true.
    bool Setup();
    bool ToFile() const;

    // Page size in millimetres (A4 until set), orientation, and resolution in dots per inch;
    // they take effect at the next BeginDoc.
    void SetPageSizeMM(double Width, double Height);
    void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
    TPrinterOrientation Orientation() const { return FOrientation; }
    void SetResolution(int Dpi);
    int XPixelsPerInch() const { return FResolution; }
    int YPixelsPerInch() const { return FResolution; }

    // The page in device pixels.
    int PageWidth() const;
    int PageHeight() const;

    // BeginDoc raises EPrinter while a document is open, or when the output cannot start;
    // EndDoc and NewPage raise EPrinter without one. A PDF is written whole at EndDoc through
    // the save helper, so a failed document leaves no half file; Abort drops it.
    void BeginDoc();
    void EndDoc();
    void NewPage();
    void Abort();
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    int PageNumber() const { return FPageNumber; }

    // Draws on the current page while printing, nowhere otherwise.
    TCanvas& Canvas();

    struct Impl;

private:
    std::unique_ptr<Impl> FImpl;
    AnsiString FFileName = "impressao.pdf";
    TPrinterOrientation FOrientation = poPortrait;
    int FResolution = 300;
    double FPageWidthMM = 210, FPageHeightMM = 297;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
};

// The class library's Printer function: the one printer object.
TPrinter* Printer();
