// TGEX: the suite's spreadsheet grid, a string grid with conventions written into the cell
// texts ("_" protected, "Þ" yes/no, merged-cell markup), its own in-place editor, keyboard
// navigation that skips hidden and protected cells, configurable Enter, clipboard keys, row
// insertion and deletion, optional per-cell colour tables and column-width fitting.
#pragma once

#include "platform/gui/grid/InplaceEdit.h"
#include "platform/gui/grid/StringGrid.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <span>
#include <memory>
#include <vector>

class TDararix;
class TGEX;
class TIArqMem;
class TJanif;
class TIMem32;

// The class library's WM_VSCROLL record, as OnVScrollCompleto hands it out.
struct TWMScroll {
    std::uint32_t Msg = WM_VSCROLL;
    int ScrollCode = 0;
    int Pos = 0;
    HWND ScrollBar = nullptr;
    std::intptr_t Result = 0;
};

using TGEXLinhaTextoEvent = std::function<void(TObject* Sender, int Linha, AnsiString& Texto)>;
using TGEXTComboEvent = std::function<void(TObject* Sender, bool& Tem, int& Linhas)>;
using TGEXAtributoEvent = std::function<void(TObject* Sender, TColor& cor, TRect rct, TCanvas* cnv, double& h1,
                                             int Col, int Lin, const AnsiString& texto)>;
using TGEXDropBancoEvent = std::function<void(TObject* Sender, TDararix*& abanco, int col, int lin,
                                              AnsiString& avartexto, AnsiString& avarcodigo, bool& vaiposicao,
                                              bool& porcodigo, bool& tembanco)>;
using TGEXTextoEvent = std::function<void(TObject* Sender, AnsiString& CellTexto, int aCol, int aRow)>;
using TGEXDrawCellCanvasEvent = std::function<void(TObject* Sender, int Col, int Row, TRect Rect, TGridDrawState State,
                                                   TCanvas* AgexCanvas, bool& Desenhou, bool Imprimindo)>;
using TGEXVScrollEvent = std::function<void(TObject* Sender, int SV)>;
using TGEXVScrollCompletoEvent = std::function<void(TObject* Sender, TWMScroll& mensagem)>;
using TGEXEntranoTextoEvent = std::function<void(TObject* Sender, bool& Confirma)>;
using TGEXSalvouLinhaEvent = std::function<void(TObject* Sender, int Linha)>;

// The grid's editor: keeps typing off the title rows of the vertical-fields layout, lets the
// owner refuse the editor, and tells the owner when it loses the focus.
class TSuperInplaceEdit : public TInplaceEdit {
public:
    explicit TSuperInplaceEdit(TGEX* AOwner);
    TGEX* Gex() const { return FGex; }

protected:
    void EditKeyPress(char& Key) override;
    void WndProc(TMessage& Message) override;
    void BoundsChanged() override;

private:
    TGEX* FGex;
};

class TGEX : public TStringGrid {
public:
    explicit TGEX(TComponent* AOwner);
    ~TGEX() override;

    void Loaded() override;

    // Published properties, with the values Create gives them.
    bool CamposVerticais = false;
    bool AcertaFontesGrandes = false;
    int ComboLin = 0;
    int ComboCol = 0;
    bool Automatico = false;
    bool SoNumeros = true;
    int Iteracoes = 0;
    TDararix* DArarix = nullptr;
    AnsiString Variavel;
    bool initcols = false;
    bool QuebraTitulo = true;
    bool usaCDesenha = false;
    bool TemPropCor = false;
    bool FormatarFixo = false;
    AnsiString FormatoFixo = "0.########";
    bool UsaFormula = false;
    bool ENTERTECLA = false;
    bool ENTERVERT = true;
    bool EmendaQualquer = false;
    std::uint16_t ComprimentodeQuebra = 0;
    int TipoInplace = 0;
    TColor CorInplace = RGB(200, 200, 200);
    TColor CorFonteInplace = clWindowText;
    bool MostrarGAUGE = false;
    int ModGAUGE = 1;
    bool TextoVertical = false;
    bool CellMenor = false;
    bool OwnLinhas = false;
    bool CursorFoco = false;
    bool TitW95 = false;
    bool celulaportitulo = false;
    bool celulaexata = false;
    // The drop-down list's mode (a press on a cell's list button).
    bool ModoCombo = false;

    // Setting a list copies it.
    TStringList& varcol() { return FVarcol; }
    void Setvarcol(const TStrings& Value) { FVarcol.Assign(Value); }
    TStringList& indcol() { return FIndcol; }
    void Setindcol(const TStrings& Value) { FIndcol.Assign(Value); }
    TStringList& campos() { return FCampos; }
    // Copies the list; a list of more than one entry also sizes the grid: RowCount (vertical
    // fields) or ColCount (query layout) becomes the entry count, or 2 when it already was.
    void Setcampos(const TStrings& Value);
    TStringList& campostitulo() { return FCampostitulo; }
    void Setcampostitulo(const TStrings& Value) { FCampostitulo.Assign(Value); }

    // Record binding, query layout (GEXBanco.cpp): a row per record of DArarix's hit list, a
    // column per campos entry ("..." the record number, "!" and "." left empty, NAME or NAME!
    // the field's text; NAME! is not written back).
    void montacomoquery();
    void lecomoquery();
    // Writes every data row back to the record whose number column 0 holds (-10: a new record,
    // appended, whose number column 0 then takes). The record is read again first, so fields
    // another program changed meanwhile and the grid does not show are kept. A row is not
    // written when its number names no record of the file (out of range, or gone meanwhile),
    // when the record cannot be read, or when one of its cells cannot be stored: no record is
    // written half from the grid and half from another record. Gives the rows not written;
    // with any, the database's Erro is the first refusal's error (2 for a number out of range).
    int gravacomoquery();
    int gravacomoquery2() { return gravacomoquery(); }
    void AjustaColunas();
    // The title of a query-layout column from its campos entry.
    AnsiString TituloDoCampo(const AnsiString& Entrada);

    // Record binding, vertical-fields layout (GEXVertical.cpp): a record form with a title
    // column, a hidden field-name column and a value column, grouped by "&&" section rows.
    void preparacampos();
    void lecampos();
    void gravacampos();
    void camposverticaisresize();
    void camposverticaisatributo(int Col, int Lin, TCanvas& Canvas, TColor& cor);
    // The display format of a row ("" when its entry has none).
    AnsiString FormatoDaLinha(int Lin) const;
    // A value as a display format shows it ("0..." empties 0, "/" or ":" a date and time,
    // otherwise one number through Format, x100 with "%%").
    static AnsiString ValorFormatado(const AnsiString& Formato, const AnsiString& Valor);
    // The first row that is neither hidden nor a section nor titled "/"; -1 when none is.
    int PrimeiraLinhaSelecionavel() const;

    // Array columns and matrix fields of the current record (GEXMatriz.cpp). Names that are
    // not fields are skipped; the record itself is neither read nor written.
    void lecol(int Col, const AnsiString& Nome);
    void poecol(int Col, const AnsiString& Nome);
    void lecols();
    void poecols();
    void plsLe();
    void plsLexy(int Col1, int Lin1, int Col2, int Lin2);
    void plsLetudo();
    void plsGrava();
    void plsGravaxy(int Col1, int Lin1, int Col2, int Lin2);
    void plsGravatudo();
    void plsLeCampos();
    void plsGravaCampos();

    // The sheet field Variavel of the current record (GEXFolha.cpp, layout in SheetField.h).
    // Both refuse (false, nothing read or written) a field that is missing or shorter than
    // the sheet, and plLe a stored size that is negative.
    bool plLe();
    bool plGrava();
    // One cell (from 0) of a sheet held in memory; Dados must hold the whole sheet, otherwise
    // Texto is emptied as for a cell outside the stored size.
    void plLes(std::span<const std::uint8_t> Dados, int Col, int Lin, AnsiString& Texto) const;

    // Published operations.
    void Calcula();
    void CriaCores();
    void cornormal();
    void inserelinha(int Linha);
    void apagalinha(int Linha);
    void limpatudo();
    void PoeCell(int Col, int Lin, const AnsiString& Texto);
    AnsiString LeCell(int Col, int Lin) const;
    void numeralinhas();
    void AjustaLarguras(int Opcoes);
    // Opens the cell's drop-down list when OnTCombo offers one (and the cell is in view);
    // true when a list opened.
    bool ApareceCombo(int Col, int Lin);
    // Whether the list of a cell is open (its button drawn pressed).
    bool ListaAberta() const { return FListaAberta; }
    void remontajanis() {}
    void forcadesenho() {}

    // The clipboard sheet: the range's texts, TAB between cells, CR LF between rows.
    AnsiString plan2string(int Col1, int Lin1, int Col2, int Lin2) const;
    void copiaplanilha(int Col1, int Lin1, int Col2, int Lin2);
    void copia();
    void corta();
    void colarplanilha(int Col1, int Lin1, int Col2, int Lin2);
    void cola();
    // Cells in the clipboard text's first line; 0 when it is empty or cannot be read.
    int numerodecolunasdoclipboard() const;
    // The string sheet copied with its terminating zero into a buffer of Capacity bytes;
    // false, and nothing copied, when it does not fit.
    bool plan2pointer(int Col1, int Lin1, int Col2, int Lin2, char* Buffer, std::size_t Capacity) const;
    // A string sheet into the cells from (Col1, Lin1), nothing past (Col2, Lin2); protected
    // cells are overwritten like any other. Lines may end in CR LF, LF or CR.
    void string2plan(std::string_view Texto, int Col1, int Lin1, int Col2, int Lin2);
    void pointer2plan(const char* Texto, int Col1, int Lin1, int Col2, int Lin2);
    // As string2plan, stopping at the first row of another level than the first row's; the
    // last two arguments have no effect.
    void colarplanilha2(std::string_view Texto, int Col1, int Lin1, int Col2, int Lin2, int, int);
    // Lines of a string sheet (a last line end counts one more, empty line), and the cells of
    // its first line; 0 for an empty text.
    int stringlinhas(std::string_view Texto) const;
    int stringcolunas(std::string_view Texto) const;

    // Sheet text files: a line per row, cells joined by TAB, CR LF after every line, bytes as
    // they stand (Windows-1252). Writing stops at the first row whose ColChave cell is blank
    // (writing the cells before it when they are not blank); GravaArquivo2 writes display
    // texts. Columns and rows outside the grid's counts write empty. A TAB or line break in a
    // cell is written as a blank. Raises EInOutError when the file cannot be written (the old
    // file stays whole).
    void GravaArquivo(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave,
                      bool Acrescenta);
    void GravaArquivo2(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave,
                       bool Acrescenta);
    // Reads a sheet file into the cells from (X, Y) (LeArquivo: from 0, 0), keeping the counts;
    // a missing file changes nothing. A file that cannot be read, is damaged (a NUL byte) or
    // too large raises EInOutError before any cell changes.
    void LeArquivo(const AnsiString& Arquivo);
    void LeArquivoXY(const AnsiString& Arquivo, int X, int Y);

    // Prints the whole grid scaled to the page's width (at most 4 times), with a title above
    // and a foot text below, on Canvas (Largura x Altura) or, with NaImpressora, on the
    // printer (BeginDoc first with IniciaDoc, EndDoc last with TerminaDoc; rows that do not fit
    // a page go on to the next). The three sizes are replaced by the scaled grid font.
    void Imprime(TCanvas* Canvas, int Largura, int Altura, const AnsiString& Titulo, const AnsiString& Rodape,
                 bool NaImpressora, bool IniciaDoc, bool TerminaDoc, int TamCelula, int TamTitulo, int TamRodape);

    // Prints a cell range fitted into the rectangle X, Y, Largura x Altura of Canvas: the title
    // rows and columns first (unless Opcoes bit 1), then the range from PrimeiraCol,
    // PrimeiraLin (0: the first data track), NumCols x NumLins (0: to the last). The scales
    // fit the range to the rectangle (one scale with Ajustar); Tamanho, ModoFonte and
    // ForcarFonte may set the font instead (0 pixels, 1 points, 3 millimetres, 4 percent of
    // Altura). Opcoes: 2 white titles, 4 button-face lines, 8 frames in the cell's colour,
    // 32 stop after the last row with data, 64 centred across. Always 0.
    int ImprimenoCanvas4(TCanvas* Canvas, int X, int Y, int Largura, int Altura, int AlturaMM, bool UsarPPIdaFonte,
                         double Tamanho, int ModoFonte, bool ForcarFonte, bool Ajustar, bool PelaLargura,
                         bool PelaAltura, int PrimeiraCol, int PrimeiraLin, int NumCols, int NumLins, int Opcoes);

    // Sorting the rows below the title rows, stably: ordena ascending by a column's text
    // (case-insensitive, the locale's collation); multiordena ascending by several columns in
    // turn (each key upper-cased, trimmed and cut at 60 characters, compared byte by byte);
    // ordenadata and ordenafloat descending by date and by number, the trailing rows blank
    // in the column left below; ordenafloatX descending by number, a blank cell counting as
    // Padrao. Numbers are read without blanks, the first "%" and the first "R$".
    void ordena(int Col);
    void multiordena(const std::vector<int>& Colunas);
    void ordenadata(int Col);
    void ordenafloat(int Col);
    void ordenafloatX(int Col, double Padrao);

    // Used by the other parts of the component.
    AnsiString textoexibido(int Col, int Lin);
    // The cell painter: the plain path for data cells, the markup path (raised look, merges)
    // for fixed, protected and EmendaQualquer cells. Draws on any canvas (screen or print).
    void desenhacelula(TCanvas& Cnv, int ACol, int ARow, TRect ARect, TGridDrawState AState);
    // True while the grid paints for print; OnDrawCellCanvas hands it on.
    bool Imprimindo() const { return FImprimindo; }
    int ultimalinha(int Chave) const;
    // The row that is the N-th (from 0) among the rows of height above 0; -1 when none is.
    int VisibleRow(int N) const;
    int nivellinha(int Linha) const;
    // The row outline (GEXNivel.cpp): levels 0 to 5 and a hidden flag per row in RowLevels,
    // folders collapsed by hiding their rows (height 0). Held in memory only.
    void poenivellinha(int Linha, int Nivel);
    void poemarcalinha(int Linha, int Marca);
    int marcalinha(int Linha) const;
    bool temfilhos(int Linha) const;
    int linhapai(int Linha) const;
    bool expandida(int Linha) const;
    void expande(int Linha, bool Mostra);
    void aplicaalturas();
    int indicevisivel(int Linha) const;
    TColor CellBackground(int Col, int Lin) const;
    TColor CellFontColor(int Col, int Lin) const;
    // The colour tables (4-byte colours, row-major), made only with TemPropCor; owners write
    // the entries directly.
    TIArqMem* BackgroundTable() const { return FCorFundo.get(); }
    TIArqMem* FontColorTable() const { return FCorFonte.get(); }
    // The row level table (2-byte entries, the level in the second byte), absent unless the
    // outline of the item table makes it.
    std::unique_ptr<TIMem32> RowLevels;
    bool Protected(int Col, int Lin) const;
    bool ColHidden(int Col) const { return ColWidths(Col) < 0; }
    bool RowHidden(int Lin) const { return RowHeights(Lin) <= 0; }
    // The drop-down list window of the cells, made with the grid and owned by it.
    TJanif* Janif() const { return FJanif; }
    TSuperInplaceEdit* Editor() const { return static_cast<TSuperInplaceEdit*>(InplaceEditor()); }
    // The cell whose text the editor last asked for (GetEditText records it); the grid
    // base keeps the cell the editor is open on, which its hiding forgets.
    TGridCoord EditCell() const { return FTextCell; }

    TNotifyEvent OnCalcula;
    TGEXLinhaTextoEvent OnCDesenha;
    TGEXLinhaTextoEvent OnCClica;
    TGEXTComboEvent OnTCombo;
    TGEXAtributoEvent OnAtributo;
    TGEXDropBancoEvent OnDropBanco;
    TGEXTextoEvent OnTexto;
    TGEXDrawCellCanvasEvent OnDrawCellCanvas;
    TKeyPressEvent OnKeyPressGEX;
    TKeyEvent OnKeyDownGEX;
    TKeyEvent OnKeyDown1GEX;
    TGEXVScrollEvent OnVScroll;
    TGEXVScrollCompletoEvent OnVScrollCompleto;
    TNotifyEvent OnSaidoTexto;
    TGEXEntranoTextoEvent OnEntranoTexto;
    TNotifyEvent OnCopiarPlanilha;
    TNotifyEvent OnColarPlanilha;
    TNotifyEvent OnApagarPlanilha;
    TGEXSalvouLinhaEvent OnSalvouLinha; // published, raised by nothing

    void WndProc(TMessage& Message) override;

protected:
    TInplaceEdit* CreateEditor() override;
    void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    void TopLeftChanged() override;

private:
    friend class TSuperInplaceEdit;
    void GEXKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void GEXKeyPress(TObject* Sender, char& Key);
    bool EnterKey(TShiftState Shift);
    bool SideKey(std::uint16_t& Key, bool ToLeft);
    bool VerticalKey(std::uint16_t& Key, bool Up);
    bool TitleIsSlash(int Lin) const;
    bool SectionRow(int Lin) const;
    bool EditorShowing() const;
    TColor TableColor(const TIArqMem* Table, int Col, int Lin, TColor Default) const;
    AnsiString DisplayText(int Col, int Lin, AnsiString Text);
    // The painter's steps (GEXCelula.cpp).
    void PlainCell(TCanvas& Cnv, int ACol, int ARow, TRect ARect, TGridDrawState AState);
    void MarkupCell(TCanvas& Cnv, int ACol, int ARow, TRect ARect);
    void EndCellText(TCanvas& Cnv, int ACol, int ARow, const TRect& Merged, AnsiString Text);
    void CellText(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect, AnsiString Text);
    AnsiString ListItemText(int ACol, int ARow, AnsiString Text);
    // The database lists (GEXBancoLista.cpp): OnDropBanco's answer for a cell, the text of
    // an item (line K - 1 is record K - 1), the name of a code, the first match.
    struct TListaBanco {
        TDararix* Banco = nullptr;
        AnsiString CampoTexto, CampoCodigo;
        bool PorCodigo = false;
    };
    bool ListaDoBanco(int ACol, int ARow, TListaBanco& Lista);
    bool TextoDoItem(int K, bool ComCodigo, AnsiString& Texto);
    AnsiString NomeDoCodigo(int ACol, int ARow, const AnsiString& Texto);
    int PrimeiraOcorrencia(const AnsiString& Texto);
    // The vertical-fields layout's drawing over a painted cell (GEXVertical.cpp).
    void DesenhoVertical(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect);
    bool LinhaDeSecao(int Lin) const { return SectionRow(Lin); }
    // The drop-down lists (GEXCombo.cpp).
    bool OffersList(int ACol, int ARow, int& Linhas, int Preset = 0);
    int ListButtonWidth(int Linhas) const;
    bool OnListButton(int ACol, int ARow, int X);
    TRect ListBounds(const TRect& Cell, int Linhas, bool Narrow);
    void WireList();
    void ListLine(int Linha, const TRect& R, bool Selecionado);
    void ListChosen();
    bool RaiseDrawCellCanvas(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect);
    void ApplyAttribute(TCanvas& Cnv, TColor& Cor, const TRect& ARect, int ACol, int ARow, const AnsiString& Text);
    int FixedEdge(bool Vertical) const;
    std::uint32_t WordBreakFlag(int ARow, const AnsiString& Text) const;
    void ListButton(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect, int Linhas);
    // One cell (or merged run) of ImprimenoCanvas4 (GEXImprime4.cpp).
    void PrintedCell(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect, AnsiString Text, bool Merged, int Opcoes,
                     double Escala);
    // Sorting (GEXOrdena.cpp).
    void PermuteRows(int First, const std::vector<int>& Order);
    template <class TKeyOf, class TLess>
    void SortRows(int First, int Last, TKeyOf KeyOf, TLess Before);
    int LastKeyedRow(int Col) const;
    // Sheets (GEXArquivo.cpp, GEXPlanilha.cpp).
    class TSheetOut;
    void PutSheetRows(TSheetOut& Out, int Col1, int Lin1, int Col2, int Lin2, int ColChave, bool Exibido);
    void SaveSheetFile(const AnsiString& Arquivo, int Col1, int Lin1, int Col2, int Lin2, int ColChave, bool Exibido,
                       bool Acrescenta);
    void StringSheet(std::string_view Texto, int Col1, int Lin1, int Col2, int Lin2, bool ByLevel);

    TStringList FVarcol, FIndcol, FCampos, FCampostitulo;
    std::unique_ptr<TIArqMem> FCorFundo, FCorFonte;
    TGridCoord FTextCell{-1, -1};
    TJanif* FJanif = nullptr;
    bool FReshowEditor = false;
    bool FEditorSingleBorder = false;
    bool FImprimindo = false;
    double FEscalaImpressao = 1.0; // track sizes on the printed page, for merged runs
    bool FListaAberta = false; // the drop-down list is open on ComboCol, ComboLin
    std::vector<AnsiString> FFormatos; // display format per row of the vertical-fields form
};
