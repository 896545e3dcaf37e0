// The text editor's find and replace: a case-blind search forward from the cursor to the end
// of the text, anywhere in a line or as a whole name, without wrapping around.
#include "foundation/AFormula.h"
#include "foundation/controls/Acha.h"
#include "foundation/controls/LREdit.h"
#include "platform/gui/Edit.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/TextCompare.h"

namespace {

// Only the first names of a line are looked at, as the editor always did.
constexpr int NomesPorLinha = 100;

class TFreeAtEnd {
public:
    explicit TFreeAtEnd(TComponent* C) : FC(C) {}
    ~TFreeAtEnd() { FC->Free(); }
    TFreeAtEnd(const TFreeAtEnd&) = delete;
    TFreeAtEnd& operator=(const TFreeAtEnd&) = delete;

private:
    TComponent* FC;
};

} // namespace

bool TLREdit::FindNext(const AnsiString& S, TLRPos& Found) {
    if (S.empty())
        return false;
    const int Count = Lines().Count();
    for (int L = std::max(LinhaCursor, 0); L < Count; ++L) {
        const AnsiString Line = AnsiUpperCase(Lines()[L]);
        const bool CursorLine = L == LinhaCursor;
        if (FPalavraInteira) {
            AnsiString Nome;
            for (int N = 1; N <= NomesPorLinha; ++N) {
                PegaNome(N, Line, Nome);
                if (Nome.empty())
                    break;
                const int P = InicioUltimoNome;
                if (CursorLine && P <= ColunaCursor)
                    continue;
                if (Nome == S) {
                    Found = {P - 1, L};
                    return true;
                }
            }
            continue;
        }
        // One character after the cursor, as the editor always searched (so the text under a
        // cursor at a line's start is passed over); right at the cursor when the cursor stands
        // where the last find left it, so an occurrence that follows it at once is found.
        int From = 1;
        if (CursorLine)
            From = (TLRPos{ColunaCursor, LinhaCursor} == FFimAchado) ? ColunaCursor + 1 : ColunaCursor + 2;
        const int P = PosAPartirDe(From, S, Line);
        if (P > 0) {
            Found = {P - 1, L};
            return true;
        }
    }
    return false;
}

void TLREdit::Acha(bool ComDialogo) {
    FEstendendo = false;
    if (ComDialogo) {
        auto* Dialogo = new TF_Acha(this);
        TFreeAtEnd Guard(Dialogo);
        Dialogo->EL->SetText(FProcura);
        Dialogo->ES->SetText(FSubstitui);
        Dialogo->ShowModal();
        if (Dialogo->Resultado == 0)
            return;
        FPalavraInteira = Dialogo->PalavraInteira;
        FModoProcura = Dialogo->Resultado;
        FSubstitui = Dialogo->ES->Text();
        FProcura = Dialogo->EL->Text();
    } else if (FProcura.empty() || FModoProcura == 0) {
        return;
    }
    ClampCursor();
    const AnsiString S = AnsiUpperCase(FProcura);
    TLRPos Found;
    if (!FindNext(S, Found)) {
        ShowMessageBox("Expressão não encontrada"_a, "AVISO", MB_OK | MB_ICONWARNING);
        return;
    }
    SetCursor(Found.Coluna, Found.Linha);
    ScrollToCursor();
    FSelIni = Found;
    FSelFim = {Found.Coluna + static_cast<int>(S.size()), Found.Linha};
    FSelAtiva = true;
    ColunaCursor = FSelFim.Coluna;
    RepaintAll();
    if (FModoProcura == 2) {
        // A replacement is an edit like any other: Ctrl+Z takes back just this one.
        const TOwnEdit Edit(*this);
        SaveUndo();
        DeleteSelection();
        AnsiString Line = Lines()[LinhaCursor];
        Line.insert(static_cast<std::size_t>(ColunaCursor), FSubstitui);
        Lines().SetStrings(LinhaCursor, Line);
        ColunaCursor += static_cast<int>(FSubstitui.size());
        FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
        RepaintAll();
    }
    FFimAchado = {ColunaCursor, LinhaCursor};
}
