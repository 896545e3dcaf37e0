// TGEX over the arrays of the current record: an array field as a column (element i in data
// row i), a two-dimensional array as the sheet (element [col + 1, row + 1] in each cell), and
// per-column arrays named by campos. Elements that are not fields are left alone.
#include "data/grid/GEX.h"

#include "data/db/Dararix.h"
#include "data/grid/GEXBancoCampos.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"

#include <algorithm>

namespace {

// Builds the name of one array element: Elemento("X", 3) is "X[3]".
AnsiString Elemento(const AnsiString& Nome, int I) { return Nome + "[" + IntToStr(I) + "]"; }
// Two-index form used for the sheet array, column index first: Elemento("X", 2, 5) is "X[2,5]".
AnsiString Elemento(const AnsiString& Nome, int I, int J) {
    return Nome + "[" + IntToStr(I) + "," + IntToStr(J) + "]";
}

} // namespace

// The trimmed name becomes the title in row 0, even when there is no record or no such array; an
// empty name or a column outside the grid changes nothing.
void TGEX::lecol(int Col, const AnsiString& Nome) {
    const AnsiString N = Trim(Nome);
    if (N.empty() || Col < 0 || Col >= ColCount())
        return;
    SetCells(Col, 0, N);
    // A name whose element 1 is not a field of the record is taken as no array, so only the title
    // is shown.
    if (!DArarix || NumeroDoCampo(*DArarix, Elemento(N, 1)) == 0)
        return;
    const int Dim = DArarix->dimcampo(N);
    // Data row R takes element R - FixedRows() + 1 up to the grid's end or the array's size: with
    // one fixed row, ten rows and dimcampo 4, rows 1 to 4 get N[1] to N[4] and rows 5 to 9 keep
    // their text.
    for (int R = FixedRows(); R < RowCount() && R - FixedRows() < Dim; ++R)
        SetCells(Col, R, DArarix->lecampo(Elemento(N, R - FixedRows() + 1)));
}

// Stores the same cells into the same elements lecol reads; the title cell is not written back.
void TGEX::poecol(int Col, const AnsiString& Nome) {
    const AnsiString N = Trim(Nome);
    if (N.empty() || Col < 0 || Col >= ColCount() || !DArarix || NumeroDoCampo(*DArarix, Elemento(N, 1)) == 0)
        return;
    const int Dim = DArarix->dimcampo(N);
    for (int R = FixedRows(); R < RowCount() && R - FixedRows() < Dim; ++R)
        DArarix->gravacampo(Elemento(N, R - FixedRows() + 1), Cells(Col, R));
}

// Only when initcols is set, the grid gets one column per FVarcol name, even without a record; a
// one-element field fills the first data row, an array goes through lecol, any other dimension
// leaves the column as it is.
void TGEX::lecols() {
    if (!initcols)
        return;
    SetColCount(FVarcol.Count());
    if (!DArarix)
        return;
    for (int I = 0; I < FVarcol.Count() && I < ColCount(); ++I) {
        const AnsiString N = Trim(FVarcol[I]);
        if (N.empty())
            continue;
        const int Dim = DArarix->dimcampo(N);
        if (Dim == 1 && FixedRows() < RowCount())
            SetCells(I, FixedRows(), DArarix->lecampo(N));
        else if (Dim > 1)
            lecol(I, N);
    }
}

// Saves by the same dimension rules as lecols, but without the initcols check and without changing
// the column count.
void TGEX::poecols() {
    if (!DArarix)
        return;
    for (int I = 0; I < FVarcol.Count() && I < ColCount(); ++I) {
        const AnsiString N = Trim(FVarcol[I]);
        if (N.empty())
            continue;
        const int Dim = DArarix->dimcampo(N);
        if (Dim == 1 && FixedRows() < RowCount())
            DArarix->gravacampo(N, Cells(I, FixedRows()));
        else if (Dim > 1)
            poecol(I, N);
    }
}

// Matrix cells: (col, row) is Variavel[col + 1, row + 1], the grid's own numbering.
namespace {

struct TFaixa {
    int Col1, Lin1, Col2, Lin2;
};

// Start indexes are clamped to 0 and ends to the grid; with EsvaziaAusentes a cell whose element
// is missing is cleared, otherwise it keeps its text. Cell (2, 3) reads Variavel[3,4].
void MatrizLe(TGEX& G, const TFaixa& F, bool EsvaziaAusentes) {
    TDararix* B = G.DArarix;
    if (!B)
        return;
    const AnsiString N = Trim(G.Variavel);
    for (int R = std::max(0, F.Lin1); R <= F.Lin2 && R < G.RowCount(); ++R)
        for (int C = std::max(0, F.Col1); C <= F.Col2 && C < G.ColCount(); ++C) {
            const AnsiString E = Elemento(N, C + 1, R + 1);
            if (NumeroDoCampo(*B, E) != 0)
                G.SetCells(C, R, B->lecampo(E));
            else if (EsvaziaAusentes)
                G.SetCells(C, R, AnsiString());
        }
}

// Only elements the record already has are written; a cell with no element is skipped.
void MatrizGrava(TGEX& G, const TFaixa& F) {
    TDararix* B = G.DArarix;
    if (!B)
        return;
    const AnsiString N = Trim(G.Variavel);
    for (int R = std::max(0, F.Lin1); R <= F.Lin2 && R < G.RowCount(); ++R)
        for (int C = std::max(0, F.Col1); C <= F.Col2 && C < G.ColCount(); ++C) {
            const AnsiString E = Elemento(N, C + 1, R + 1);
            if (NumeroDoCampo(*B, E) != 0)
                B->gravacampo(E, G.Cells(C, R));
        }
}

} // namespace

// The plain forms cover the data cells only, the -tudo forms also the fixed ones, and only
// plsLetudo clears cells that have no element.
void TGEX::plsLe() { MatrizLe(*this, {FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1}, false); }
void TGEX::plsLexy(int Col1, int Lin1, int Col2, int Lin2) { MatrizLe(*this, {Col1, Lin1, Col2, Lin2}, false); }
void TGEX::plsLetudo() { MatrizLe(*this, {0, 0, ColCount() - 1, RowCount() - 1}, true); }
void TGEX::plsGrava() { MatrizGrava(*this, {FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1}); }
void TGEX::plsGravaxy(int Col1, int Lin1, int Col2, int Lin2) { MatrizGrava(*this, {Col1, Lin1, Col2, Lin2}); }
void TGEX::plsGravatudo() { MatrizGrava(*this, {0, 0, ColCount() - 1, RowCount() - 1}); }

// Per-column arrays: (col, row) is campos[col][row + 1], over the data cells.
void TGEX::plsLeCampos() {
    if (!DArarix)
        return;
    // Columns start at FixedCols(), so FCampos entries for fixed columns are unused, and columns
    // past FCampos' count are left alone.
    for (int C = FixedCols(); C < ColCount() && C < FCampos.Count(); ++C) {
        const AnsiString N = Trim(FCampos[C]);
        // Row R reads element R + 1, so with one fixed row the first data row reads N[2], unlike
        // lecol; an empty name skips the column.
        for (int R = FixedRows(); R < RowCount() && !N.empty(); ++R)
            if (const AnsiString E = Elemento(N, R + 1); NumeroDoCampo(*DArarix, E) != 0)
                SetCells(C, R, DArarix->lecampo(E));
    }
}

void TGEX::plsGravaCampos() {
    if (!DArarix)
        return;
    for (int C = FixedCols(); C < ColCount() && C < FCampos.Count(); ++C) {
        const AnsiString N = Trim(FCampos[C]);
        for (int R = FixedRows(); R < RowCount() && !N.empty(); ++R)
            if (const AnsiString E = Elemento(N, R + 1); NumeroDoCampo(*DArarix, E) != 0)
                DArarix->gravacampo(E, Cells(C, R));
    }
}
