// TLREdit: the suite's multi-line plain-text editor, drawn by itself on a fixed grid of cells
// as wide as the letter "H". Its owner colours the text through OnEscreveLinha and
// OnEscreveChar, which run before each line and each character is drawn. A caret, mouse and
// Shift selection, the clipboard, a one-step undo that toggles with redo, scroll bars, and
// find and replace (F3, Ctrl+F with the TF_Acha dialog).
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCanvas;

using TEscreveLinhaEvent = std::function<void(TObject* Sender, const AnsiString& Linha, TCanvas& cnv)>;
using TEscreveCharEvent = std::function<void(TObject* Sender, char c, bool& escreve, TCanvas& cnv)>;

// A place in the text: Coluna characters before it on line Linha (both 0-based).
struct TLRPos {
    int Coluna = 0;
    int Linha = 0;
    bool operator==(const TLRPos&) const = default;
};

class TLREdit : public TCustomControl {
public:
    explicit TLREdit(TComponent* AOwner);
    ~TLREdit() override;

    TStringList& Lines() { return *FLines; }
    const TStringList& Lines() const { return *FLines; }
    void SetLines(const TStrings& Value);

    bool Grande() const { return FGrande; }
    void SetGrande(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);

    TEscreveLinhaEvent OnEscreveLinha;
    TEscreveCharEvent OnEscreveChar;
    TNotifyEvent OnChangeLines;

    // The cursor: the line (0-based) and the number of characters before the caret.
    int LinhaCursor = 0;
    int ColunaCursor = 0;
    // Takes the focus when the control can.
    void FocaSePuder();

    // While OnEscreveLinha and OnEscreveChar run: the line index and the character (1-based)
    // being drawn and the cell's corner; all -1 for the reset call before a paint.
    int LinhaDesenho() const { return FLinhaDesenho; }
    int CharDesenho() const { return FCharDesenho; }
    int XDesenho() const { return FXDesenho; }
    int YDesenho() const { return FYDesenho; }

    // The selection, from the earlier to the later place.
    bool SelecaoAtiva() const { return FSelAtiva; }
    TLRPos InicioSelecao() const;
    TLRPos FimSelecao() const;
    AnsiString TextoSelecionado() const;

    // The view: first visible line and column (1-based), lines and columns that fit.
    int PrimeiraLinha() const { return FPrimeiraLinha; }
    int PrimeiraColuna() const { return FPrimeiraColuna; }
    int LinhasVisiveis() const;
    int ColunasVisiveis() const;
    int AlturaLinha() const;
    int LarguraChar() const;
    // The place at a client point, as a click takes it.
    TLRPos PontoParaPosicao(int X, int Y);

    // Find (and replace): with the dialog as Ctrl+F, without it as F3.
    void Acha(bool ComDialogo);
    const AnsiString& TextoProcurado() const { return FProcura; }
    const AnsiString& TextoSubstituto() const { return FSubstitui; }
    int ModoProcura() const { return FModoProcura; }
    bool PalavraInteira() const { return FPalavraInteira; }

    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    std::uint32_t DialogCode() const override;

private:
    struct TMetrics;
    enum class TWalk : std::uint8_t { Tudo, Linha, Caret, Ponto };
    struct TWalkResult {
        bool CaretAchado = false;
        int CaretX = 0, CaretY = 0;
        bool PontoAchado = false;
        TLRPos Ponto;
    };

    TMetrics Measure();
    void Walk(TWalk Mode, int X, int Y, TWalkResult& Result);
    void DrawLine(const TMetrics& M, int Index, int Y);
    void DrawChar(const TMetrics& M, int Index, int P, int X, int TextY, char Ch);
    void DrawMargin(const TMetrics& M, int Index, int Y);
    void DrawMarginOnly(const TMetrics& M, int Index, int Y);
    void CopyRow(const TMetrics& M, int From, int To);
    bool RepaintMoved(int OldFirst, int NewFirst, int Line, int By, int ChangedFirst, int ChangedLast);
    void DrawBorder(int W, int H);
    void FinishFullPaint(const TMetrics& M, int Y);
    void CaretPass();
    void RepaintAll();
    void RepaintCursorLine();

    void SetCursor(int Col, int Line);
    void ClampCursor();
    void ScrollToCursor();
    bool Selected(int P, int L) const;
    // The one-step undo keeps only the lines an edit can change: Lines replace the text's
    // lines from First up to the last Tail lines, which the edit left as they were. It toggles
    // with redo by swapping those lines. A change made to Lines() from outside turns it into a
    // copy of the whole text first (First and Tail 0), as the step held before.
    struct TUndoStep {
        int First = 0;
        int Tail = 0;
        std::vector<AnsiString> Lines;
        TLRPos Cursor;
    };
    // Marks the control's own edits while they run.
    class TOwnEdit {
    public:
        explicit TOwnEdit(TLREdit& Edit) : FEdit(Edit), FBefore(Edit.FOwnEdit) { FEdit.FOwnEdit = true; }
        ~TOwnEdit() { FEdit.FOwnEdit = FBefore; }
        TOwnEdit(const TOwnEdit&) = delete;
        TOwnEdit& operator=(const TOwnEdit&) = delete;

    private:
        TLREdit& FEdit;
        bool FBefore;
    };
    void SaveUndo();
    void ToggleUndo();
    void UndoOfWholeText();
    void DeleteSelection();
    void Copy();
    void Paste();
    void InsertText(const AnsiString& Text);

    bool NavigationKey(std::uint16_t Key, bool& Moved);
    void DeleteKey();
    void Backspace();
    void Enter();
    void TypeChar(char C);
    void ScrollBy(int Bar, int Code, int Pos);
    void SetFirstColumn(int Value);
    bool FindNext(const AnsiString& S, TLRPos& Found);
    void LinesChanged();

    std::unique_ptr<TStringList> FLines;
    // What the screen shows, as the last full paint left it and the edits since kept it: the
    // first line and column, the line count and the metrics it was painted with. An edit
    // that only moves lines copies their rows from there instead of painting them again.
    struct TShown {
        bool Valid = false;
        int First = 0, Column = 0, Count = 0;
        std::vector<int> Metrics;
    };
    std::vector<int> ShownMetrics(const TMetrics& M);
    TShown FShown;
    TUndoStep FUndo; // empty at first: an undo before any edit empties the text
    bool FOwnEdit = false;
    bool FGrande = true;
    bool FCtl3D = true;
    bool FSombreado = false;
    bool FPrimeiraPintura = true;
    bool FSelecionandoMouse = false;
    bool FSelAtiva = false;
    bool FEstendendo = false;
    TLRPos FSelIni; // the anchor
    TLRPos FSelFim;
    int FUltimaLinhaEstendida = -1;
    int FPrimeiraLinha = 1;
    int FPrimeiraColuna = 1;
    int FMargemEsq = 48;
    int FLinhaDesenho = -1, FCharDesenho = -1, FXDesenho = -1, FYDesenho = -1;

    AnsiString FProcura;
    AnsiString FSubstitui;
    int FModoProcura = 0; // 0 none, 1 find, 2 replace
    bool FPalavraInteira = false;
    // Where the last find left the cursor: a search from there starts right at the cursor,
    // so an occurrence that follows the previous one at once is not skipped.
    TLRPos FFimAchado{-1, -1};
};
