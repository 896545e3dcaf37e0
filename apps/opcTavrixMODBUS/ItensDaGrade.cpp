// TItensDaGrade: the grid's cells, the form's edits and check boxes with their defaults.
#include "apps/opcTavrixMODBUS/ItensDaGrade.h"

#include "apps/opcTavrixMODBUS/Main.h"
#include "data/grid/GEX.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"

static_assert(MaxLinhasItens == LinhasLeitura, "the form shows every row the threads publish");

namespace {

// Spaces around the number are trimmed first, and text that does not parse falls back to Padrao: "
// 250 " gives 250, while "" or "abc" gives the default.
int Numero(const TEdit* E, int Padrao) { return StrToIntDef(Trim(E->Text()), Padrao); }

} // namespace

int TItensDaGrade::N() { return FForm.N(); }

AnsiString TItensDaGrade::Celula(int Coluna, int Linha) {
    // A row outside the grid, such as -1 or RowCount(), reads as an empty string instead of
    // reaching past the cells.
    return Linha >= 0 && Linha < FForm.CItem->RowCount() ? FForm.CItem->Cells(Coluna, Linha) : AnsiString();
}

// A cell that holds the text already is left alone: writing it would paint it again (each
// publication empties every "#" cell).
void TItensDaGrade::DefineCelula(int Coluna, int Linha, const AnsiString& Texto) {
    // Rows outside the grid are skipped without error.
    if (Linha >= 0 && Linha < FForm.CItem->RowCount() && FForm.CItem->Cells(Coluna, Linha) != Texto)
        FForm.CItem->SetCells(Coluna, Linha, Texto);
}

TItensLeitura::TOpcoes TItensDaGrade::Opcoes() {
    TOpcoes O;
    O.Seletivo = FForm.CSeletivo->Checked();
    O.ManterUltimo = FForm.CManter1->Checked();
    O.SetPointBuffer = FForm.CSetPointBuffer->Checked();
    // Each default applies only when its box is blank or not a number, so a blank ETempo reads as
    // 1000.
    O.Intervalo = Numero(FForm.EIntervalo, 0);
    O.Tempo = Numero(FForm.ETempo, 1000);
    O.TimeOut = Numero(FForm.ETimeOut, 100);
    O.RI = Numero(FForm.ERI, 5);
    O.Reset = Numero(FForm.EReset, 0);
    O.Tentativas = Numero(FForm.ETentativas, 1);
    return O;
}

// This returns the form's own array, not a copy, so values written here are the ones MostraValores
// shows.
std::array<double, LinhasLeitura + 1>& TItensDaGrade::ValoresLidos() { return FForm.ValoresLidos; }

void TItensDaGrade::MostraValores(bool Erro) { FForm.MostraValores(Erro); }

void TItensDaGrade::Ampulheta(bool Ligada) {
    if (Screen)
        Screen->SetCursor(Ligada ? crHourGlass : crDefault);
}

void TItensDaGrade::FalhaNaLeitura(const AnsiString& Canal, const AnsiString& Mensagem) {
    // Canal "2" yields "Leitura do canal 2 parada: " followed by the message.
    FForm.FalhaNaLeitura("Leitura do canal " + Canal + " parada: " + Mensagem);
}
