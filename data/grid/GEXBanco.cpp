// TGEX bound to a record database, query layout: a row per record of the hit list, a column
// per campos entry, titles from the field titles, edited rows written back.
#include "data/grid/GEX.h"

#include "data/db/Dararix.h"
#include "data/grid/GEXBancoCampos.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <cstring>
#include <exception>

namespace {

constexpr int NovoRegistro = -10; // column 0 of a row to be appended

bool BeginsWith(const AnsiString& S, std::string_view P) { return S.starts_with(P); }

// The field an entry reads: NAME, or NAME! whose "!" marks a column that is not written back.
AnsiString CampoLido(AnsiString Entrada) {
    if (!Entrada.empty() && Entrada.back() == '!')
        Entrada.pop_back();
    return Entrada;
}

} // namespace

int NumeroDoCampo(TDararix& Banco, std::string_view Nome) {
    const AnsiString N = UpperCase(Trim(Nome));
    if (N.empty())
        return 0;
    for (int I = 1; I <= Banco.NumeroDeCampos(); ++I)
        if (Banco.Campo(I).Nome == N)
            return I;
    return 0;
}

void TGEX::Setcampos(const TStrings& Value) {
    FCampos.Assign(Value);
    const int N = FCampos.Count();
    if (N <= 1)
        return;
    if (CamposVerticais)
        SetRowCount(N == RowCount() ? 2 : N);
    else
        SetColCount(N == ColCount() ? 2 : N);
}

AnsiString TGEX::TituloDoCampo(const AnsiString& Entrada) {
    if (BeginsWith(Entrada, "..."))
        return "#";
    try {
        AnsiString Nome = Entrada, Indice;
        if (const std::size_t A = Entrada.find('['); A != AnsiString::npos) {
            Nome = Entrada.substr(0, A);
            if (Entrada.size() >= A + 2)
                Indice = Entrada.substr(A + 1, Entrada.size() - A - 2);
        }
        AnsiString Titulo = DArarix ? DArarix->titulocampo(Nome) : AnsiString();
        if (Titulo.empty())
            Titulo = Entrada;
        return Titulo + Indice;
    } catch (const std::exception&) {
        return Entrada;
    }
}

void TGEX::montacomoquery() {
    SetColCount(FCampos.Count());
    for (int I = 0; I < FCampos.Count() && I < ColCount(); ++I) {
        const bool Dados = FCampostitulo.Count() > 0;
        SetCells(I, 0, Dados ? (I < FCampostitulo.Count() ? FCampostitulo[I] : AnsiString())
                             : TituloDoCampo(FCampos[I]));
    }
    AjustaColunas();
}

void TGEX::lecomoquery() {
    SetColCount(FCampos.Count());
    if (!DArarix)
        return;
    TDararix& B = *DArarix;
    if (B.Achados <= 0) {
        SetRowCount(FixedRows() + 1);
        for (int C = 0; C < ColCount(); ++C)
            SetCells(C, FixedRows(), AnsiString());
        return;
    }
    SetRowCount(B.Achados + FixedRows());
    // The data rows start below the title rows, however many there are.
    for (int R = FixedRows(); R < RowCount(); ++R) {
        B.SetPosind(R - FixedRows());
        B.Le();
        // A hit whose record cannot be read shows an empty row (no number, so it is not
        // written back), not the previous record's values.
        const bool Lido = B.Erro() == 0;
        for (int C = 0; C < ColCount() && C < FCampos.Count(); ++C) {
            const AnsiString E = FCampos[C];
            AnsiString Texto;
            if (!Lido || E.empty() || BeginsWith(E, "!") || (BeginsWith(E, ".") && !BeginsWith(E, "...")))
                Texto.clear();
            else if (BeginsWith(E, "..."))
                Texto = IntToStr(B.Posicao);
            else
                Texto = B.lecampo(CampoLido(E));
            SetCells(C, R, Texto);
        }
    }
    AjustaColunas();
}

int TGEX::gravacomoquery() {
    if (!DArarix)
        return 0;
    TDararix& B = *DArarix;
    // The rows are written against the file as it is now: other programs share it, so the
    // count is taken again and no record comes from the read cache.
    if (B.Aberto())
        B.AtualizaArquivo();
    B.Reconta();
    const int Colunas = std::min(ColCount(), FCampos.Count());
    int Recusadas = 0, PrimeiroErro = 0;
    const auto Recusa = [&](int Erro) {
        ++Recusadas;
        if (PrimeiroErro == 0)
            PrimeiroErro = Erro != 0 ? Erro : ErroGravar;
    };
    for (int R = FixedRows(); R < RowCount(); ++R) {
        int Numero = StrToIntDef(Trim(Cells(0, R)), -1);
        const bool Novo = Numero == NovoRegistro;
        if (Numero < 0 && !Novo)
            continue;
        if (!Novo && Numero >= B.Registros) {
            Recusa(ErroGravar); // names no record: writing it would append a stray record
            continue;
        }
        if (Novo) {
            B.Posicao = B.Registros;
            // The buffer still holds the last record read: none of it goes into the new one.
            if (std::uint8_t* P = B.RegPonteiro(); P && B.TamReg > 0)
                std::memset(P, 0, static_cast<std::size_t>(B.TamReg));
            for (int N = 1; N <= B.NumeroDeCampos(); ++N)
                B.gravacampon(N, "");
        } else {
            B.Posicao = Numero;
            B.Le();
            if (B.Erro() != 0) {
                Recusa(B.Erro());
                continue;
            }
        }
        B.SetErro(0);
        for (int C = FixedCols(); C < Colunas; ++C) {
            const AnsiString E = FCampos[C];
            // Only fields are written: "...", "!" and "." columns and NAME! are shown only.
            if (NumeroDoCampo(B, E) != 0 || B.OnEscreveCampoVirtual)
                B.gravacampo(E, Cells(C, R));
        }
        if (B.Erro() != 0 && B.Erro() != ErroCampoInexistente) {
            Recusa(B.Erro()); // a cell the field cannot hold: the record stays as it was
            continue;
        }
        B.SetErro(0); // a name that is no field is not a failed write
        // A new row is an append: at the end the file has then, even when another program
        // appended since the count above (the file closed, the write opens and counts it).
        if (Novo)
            B.Adiciona();
        else
            B.Grava();
        if (B.Erro() != 0) {
            Recusa(B.Erro());
            continue;
        }
        // The new record has its number now; saving again writes it, not another copy.
        if (Novo)
            SetCells(0, R, IntToStr(B.Posicao));
    }
    // The later rows' reads clear Erro: the caller still sees that a row was not written.
    if (PrimeiroErro != 0)
        B.SetErro(PrimeiroErro);
    return Recusadas;
}

void TGEX::AjustaColunas() {
    if (!DArarix)
        return;
    try {
        TCanvas& Cnv = Canvas();
        Cnv.Font().Assign(Font());
        const int W = Cnv.TextWidth("W");
        for (int I = 0; I < FCampos.Count() && I < ColCount(); ++I) {
            const AnsiString E = FCampos[I];
            int Largura = 0;
            if (BeginsWith(E, ".") || BeginsWith(E, "!")) {
                Largura = static_cast<int>(E.size()) * W;
            } else {
                const int Titulo =
                    FCampostitulo.Count() == 0
                        ? 0
                        : Cnv.TextWidth((I < FCampostitulo.Count() ? FCampostitulo[I] : AnsiString()) + "W");
                Largura = std::max(DArarix->larguracampo(Cnv, CampoLido(E)), Titulo);
            }
            if (Largura != ColWidths(I))
                SetColWidths(I, Largura);
        }
    } catch (const std::exception&) {
        // Widths are a nicety: a failure leaves them as they were.
    }
}
