// TF_OPC_Tavrix's messages from the suite's other programs: values and names in WM_COPYDATA,
// and item names in global atoms with WM_USER + 105. Every size and row is checked against
// what the payload holds and the table has; the answers are defined for every input.
#include "apps/opcTavrixMODBUS/Main.h"

#include "data/grid/GEX.h"
#include "platform/rtl/Atoms.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <cstring>

namespace {

constexpr std::size_t TamanhoNome = 32;

double Dobro(const void* Dados, std::size_t Indice) {
    double D = 0;
    std::memcpy(&D, static_cast<const char*>(Dados) + Indice * sizeof(double), sizeof(double));
    return D;
}

// The name of an atom as its sender made it ("#" and the number for an integer atom), ""
// for none.
AnsiString NomeDoAtomo(std::intptr_t LParam) {
    if (LParam < 1 || LParam > 0xFFFF)
        return AnsiString();
    char Buffer[MaxAtomName + 1];
    const unsigned N = GlobalGetAtomName(static_cast<ATOM>(LParam), Buffer, sizeof Buffer);
    return AnsiString(Buffer, N);
}

} // namespace

// Result: 1 when the data went into the table, 0 when the message was ignored.
void TF_OPC_Tavrix::WMCopyData(TMessage& Message) {
    Message.Result = 0;
    const auto* Copia = reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam);
    // Fewer than 8 bytes hold no first double to tell what follows.
    if (!Copia || !Copia->lpData || Copia->cbData < sizeof(double))
        return;
    const std::size_t Dobros = Copia->cbData / sizeof(double);
    const double Tipo = Dobro(Copia->lpData, 0);
    if (Tipo == 1.0) {
        // Values of rows 1.. in order, taken only when every one of them names an item.
        if (FN < static_cast<int>(Dobros) || Copia->cbData <= 15)
            return;
        for (std::size_t I = 1; I < Dobros; ++I)
            CItem->SetCells(colValor, static_cast<int>(I), FloatToStr(Dobro(Copia->lpData, I)));
        Message.Result = 1;
    } else if (Tipo == 3.0) {
        // Names of rows 1.. in order, 32 bytes each after the first double; the table's last
        // row is the last one a name can go to.
        const std::size_t Nomes = (Copia->cbData - sizeof(double)) / TamanhoNome;
        const auto* Bytes = static_cast<const char*>(Copia->lpData) + sizeof(double);
        for (std::size_t J = 1; J <= Nomes && static_cast<int>(J) < CItem->RowCount(); ++J) {
            AnsiString Nome = Trim(std::string_view(Bytes + (J - 1) * TamanhoNome, TamanhoNome));
            if (const std::size_t Zero = Nome.find('\0'); Zero != AnsiString::npos)
                Nome.erase(Zero);
            const int Linha = static_cast<int>(J);
            CItem->SetCells(colNome, Linha, Nome);
            CItem->SetCells(colTipo, Linha, "5 - Double");
            CItem->SetCells(colValor, Linha, "0");
            Message.Result = 1;
        }
    }
}

// 771 ("NAME=VALUE"): the row holding NAME, appended when no row holds it yet; 0 when the
// atom holds no "=", no name before it, or the table is full. 773 (a name): a new atom of the name as sent when a
// row holds it (the sender owns that atom and deletes it), else 0.
void TF_OPC_Tavrix::WMItemAtom(TMessage& Message) {
    Message.Result = 0;
    if (Message.WParam != ItemAtomAcrescenta && Message.WParam != ItemAtomProcura)
        return;
    const AnsiString Texto = NomeDoAtomo(Message.LParam);
    if (Texto.empty())
        return;
    auto Procura = [this](const AnsiString& Maiusculo) {
        for (int R = 1; R < CItem->RowCount(); ++R)
            if (AnsiUpperCase(CItem->Cells(colNome, R)) == Maiusculo)
                return R;
        return 0;
    };
    if (Message.WParam == ItemAtomProcura) {
        if (Procura(AnsiUpperCase(Texto)) > 0)
            Message.Result = GlobalAddAtom(Texto);
        return;
    }
    const std::size_t Igual = Texto.find('=');
    if (Igual == AnsiString::npos)
        return;
    const AnsiString Nome = AnsiUpperCase(Texto.substr(0, Igual));
    if (Nome.empty())
        return;
    // Every row is searched, so the same message sent twice adds one row only.
    if (const int Linha = Procura(Nome); Linha > 0) {
        Message.Result = Linha;
        return;
    }
    if (CItem->RowCount() > MaxLinhasItens)
        return;
    const int Linha = CItem->RowCount();
    CItem->SetRowCount(Linha + 1);
    CItem->SetCells(colNome, Linha, Nome);
    CItem->SetCells(colValor, Linha, Texto.substr(Igual + 1));
    CItem->SetCells(colTipo, Linha, "5 - Double");
    Message.Result = Linha;
}
