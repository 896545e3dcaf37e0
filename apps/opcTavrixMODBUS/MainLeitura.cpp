// TF_OPC_Tavrix's reading: the reader threads over the item table, their publications shown
// in the table and the status light, the items' values for the servers, a client's write
// to an item, and the MODBUS master's read of one row.
#include "apps/opcTavrixMODBUS/Main.h"

#include "apps/opcTavrixMODBUS/ItensDaGrade.h"
#include "data/grid/GEX.h"
#include "foundation/aleph.h"
#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/acquisition/LeitorModbus.h"
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/acquisition/ocomnt.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Thread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

void TF_OPC_Tavrix::MostraValores(bool Erro) {
    ErroLeitura = Erro;
    if (WindowState() != wsMinimized) {
        // The rows in view and the one just below them; only the rows whose value is the
        // published one: a text row's "Valor" is its value and stays.
        const int Ultima = std::min({CItem->TopRow() + CItem->VisibleRowCount(), CItem->RowCount() - 1, MaxLinhasItens});
        // A cell that already shows its value is not written, so not painted again.
        for (int R = std::max(CItem->TopRow(), 1); R <= Ultima; ++R)
            if (TipoNumerico(CItem->Cells(colTipo, R))) {
                const AnsiString Texto = FloatToStr(ValoresLidos[static_cast<std::size_t>(R)]);
                if (CItem->Cells(colValor, R) != Texto)
                    CItem->SetCells(colValor, R, Texto);
            }
    }
    // Every channel publishes after each pass (hundreds of times a second for channels that
    // read nothing): the light blinks at a pace the eye follows, and a failure, or its end,
    // shows at once.
    // The blink keeps its own pace: channels that publish a failure and a success in turn
    // (one failing row, one good channel) must not toggle it in step with them, which would
    // leave it on one colour between the red.
    const auto Agora = std::chrono::steady_clock::now();
    const bool Passo = Agora - FLedTrocado >= PassoDoLed;
    if (Erro == FLedErro && !Passo)
        return;
    FLedErro = Erro;
    if (Passo) {
        FLedTrocado = Agora;
        FLedAceso = !FLedAceso;
    }
    const TColor Cor = Erro ? PaletteRGB(192, 0, 0) : FLedAceso ? RGB(0, 255, 0) : clBtnFace;
    if (PLed->Color() == Cor)
        return;
    PLed->SetColor(Cor);
    PLed->Repaint();
}

void TF_OPC_Tavrix::ValorDoItem(int Indice, TValorDoItem& Valor) {
    Valor = std::int32_t{0};
    const int Linha = Indice + 1;
    if (Linha < 1 || Linha >= CItem->RowCount())
        return;
    const AnsiString Tipo = CItem->Cells(colTipo, Linha);
    if (Tipo.empty())
        return;
    const bool Erro = ErroLeitura && CErroLogo1->Checked();
    const bool Publicado = Linha <= MaxLinhasItens;
    const double Lido = Publicado ? ValoresLidos[static_cast<std::size_t>(Linha)] : 0.0;
    switch (Tipo[0]) {
    case '2':
    case '3':
        if (Erro) {
            Valor = Tipo[0] == '2' ? std::int32_t{-32768} : std::int32_t{-2147483647};
        } else {
            if (!Publicado || !std::isfinite(Lido) || std::fabs(Lido) > 4.0e9)
                return;
            const std::int64_t Inteiro = Round(Lido);
            if (Inteiro < std::numeric_limits<std::int32_t>::min() || Inteiro > std::numeric_limits<std::int32_t>::max())
                return;
            Valor = static_cast<std::int32_t>(Inteiro);
        }
        break;
    case '4':
    case '5':
        if (!Publicado)
            return;
        Valor = Erro ? MarcadorSemValor : Lido;
        break;
    default:
        Valor = CItem->Cells(colValor, Linha);
        return;
    }
    // Asked for: read in selective mode. The integer rows too, else they would never be read.
    if (CSeletivo->Checked())
        CItem->SetCells(colSeletivo, Linha, "X");
}

bool TF_OPC_Tavrix::EscreveItem(int Indice, const AnsiString& Texto) {
    const int Linha = Indice + 1;
    if (Linha < 1 || Linha >= CItem->RowCount() || Linha > MaxLinhasItens)
        return false;
    return FLeitura->EscreveItem(Linha, Texto);
}

void TF_OPC_Tavrix::LeituraSincrona(int Indice, std::function<void(double)> Resposta) {
    const int Linha = Indice + 1;
    if (Linha < 1 || Linha >= CItem->RowCount()) {
        QueueOnMainThread([R = std::move(Resposta)] {
            if (R)
                R(MarcadorSemValor);
        });
        return;
    }
    const int Parametro = StrToIntDef(CItem->Cells(colParametro, Linha), 1);
    const int Node = StrToIntDef(CItem->Cells(colNo, Linha), 2);
    // The reader goes before the grid (the form's destructor), and its answers with it.
    FLeitorModbus->Le(Node, Parametro, [this, Linha, R = std::move(Resposta)](double X) {
        if (Linha < CItem->RowCount())
            CItem->SetCells(colValor, Linha, FloatToStr(X));
        if (R)
            R(X);
    });
}

// The master's port number (1 when not a number) and its device (the layer's mapping of
// "COM<n>" when none is given). A new master: the old one's port, cache and thread go with it
// (first, so no read of its thread meets the change of the device).
void TF_OPC_Tavrix::LeConfiguracaoModbus() {
    FLeitorModbus.reset();
    const TIniFile Ini(ArquivoConfiguracao());
    if (FPortaModbus >= 1)
        DefineDispositivoCom(FPortaModbus, "");
    FPortaModbus = StrToIntDef(Ini.ReadString(SecaoModbus, "Porta", "1"), 1);
    const AnsiString Dispositivo = Ini.ReadString(SecaoModbus, "Dispositivo", "");
    if (FPortaModbus >= 1 && !Dispositivo.empty())
        DefineDispositivoCom(FPortaModbus, Dispositivo);
    TConfigModbus Config;
    Config.Porta = FPortaModbus;
    FLeitorModbus = std::make_unique<TLeitorModbus>(Config);
}

// A thread's failure reaches the user once the thread has let go: the message box waits
// for the message loop, not inside the thread's synchronised call.
void TF_OPC_Tavrix::FalhaNaLeitura(const AnsiString& Texto) {
    FFalhas.push_back(Texto);
    PostMessage(Handle(), WM_FALHALEITURA);
}

void TF_OPC_Tavrix::MostraFalhas() {
    std::vector<AnsiString> Falhas;
    Falhas.swap(FFalhas);
    for (const AnsiString& F : Falhas)
        Aviso(F);
}
