// TFEditorDeObjetos1: the command and object browser of the association grid. Its "..."
// buttons open the browser on the document's shapes and attributes (column 0) or on the
// properties and the shipped command lists (column 2); the chosen reference becomes the cell.
#include "apps/panorel/panorel1.h"

#include "apps/panorel/Documento.h"
#include "data/grid/GEX.h"
#include "editor2d/browser/ListasBrowser.h"
#include "editor2d/browser/alsbrowser.h"
#include "editor2d/canvas/AObjPropy.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

namespace {

// Attribute names offered in the browser's third pane, in this order, once an item whose text
// begins with "&" is picked there.
const AnsiString Atributos[] = {"Texto", "CorPreenchimento", "CorPreenchimento2", "Altura", "Largura", "X1", "Y1",
                                "X2", "Y2", "MX", "MY", "X1ABS", "Y1ABS", "X2ABS", "Y2ABS", "Visível"_a,
                                "CorLinha", "MáximoEscala"_a, "MínimoEscala"_a};

} // namespace

void TFEditorDeObjetos1::CriaNavegador() {
    lsb = new TLSBrowser(this);
    lsb->SetName("lsb");
    lsb->OcultaCabecalho = true;
    // The browser asks for each pane's contents through OnCarrega, so every list it shows is built
    // by lsbCarrega at the moment it is needed.
    lsb->OnCarrega = [this](TObject*, int Tipo, const AnsiString& ItemGeral, bool&) { lsbCarrega(Tipo, ItemGeral); };
    gassociacoes1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int X, int Y) { gassociacoes1MouseUp(X, Y); };
}

void TFEditorDeObjetos1::gassociacoes1MouseUp(int X, int Y) {
    const TGridCoord C = gassociacoes1->MouseToCell(X, Y);
    // Only the reference column 0 and the value column 2 open the browser, and never on the header
    // row 0.
    if ((C.X != 0 && C.X != 2) || C.Y < 1)
        return;
    const TRect R = gassociacoes1->CellRect(C.X, C.Y);
    // Only a click in the square at the cell's right edge counts, a square as wide as the cell is
    // tall: for a cell with Right 200 and a height of 18, X must be above 182.
    if (X <= R.Right - (R.Bottom - R.Top))
        return;
    AnsiString Texto;
    if (EscolheNoNavegador(C.X, Texto))
        gassociacoes1->SetCells(C.X, C.Y, Texto);
    // The grid, preview and object view are refreshed even when the browser was cancelled.
    gassociacoes1->Invalidate();
    AtualizaPrevia();
    objs->Refresh();
}

bool TFEditorDeObjetos1::EscolheNoNavegador(int Coluna, AnsiString& Texto) {
    // Stored before Executa because lsbCarrega reads it while the browser is open, to choose
    // between the object list and the property and command lists.
    FColunaDoNavegador = Coluna;
    if (!lsb->Executa())
        return false;
    Texto = lsb->TextoEscolhido;
    if (Texto.starts_with("Objetos.&"))
        Texto.erase(0, 9);
    return true;
}

void TFEditorDeObjetos1::lsbCarrega(int Tipo, const AnsiString& ItemGeral) {
    // Tipo 1 fills the general pane, Tipo 2 the list for the chosen general item, and any other
    // value the attribute pane.
    if (Tipo == 1) {
        TStringList& Geral = lsb->Geral();
        Geral.Clear();
        if (ItemGeral != "Objetos") {
            // Any general item other than "Objetos" gets only a "?" line.
            Geral.Add("?");
        } else if (FColunaDoNavegador == 0) {
            Geral.Add("Objetos.");
        } else {
            Geral.Add("Propriedades");
            // The value column takes expressions too: the command lists shipped beside the
            // program follow the properties.
            for (const AnsiString& Secao : SecoesDaLista(lsb->ListaDoBrowser()))
                Geral.Add(Secao);
        }
    } else if (Tipo == 2) {
        TStringList& Lista = lsb->Lista();
        Lista.Clear();
        if (ItemGeral.starts_with("Objetos.")) {
            for (int I = 0; I < objs->NumeroDeObjetos(); ++I) {
                AnsiString Nome = TextoDoObjeto(*objs->PegaObjeto(I));
                if (Nome.empty())
                    continue;
                // The name is cut at its first ';' and then at its first '|'. When the character
                // is absent, find returns npos and min keeps the full size, so "Porta;x|y" becomes
                // "Porta".
                Nome.resize(std::min(Nome.find(';'), Nome.size()));
                Nome.resize(std::min(Nome.find('|'), Nome.size()));
                // Repeated names are skipped. Inserting at 0 puts each new name first, so the list
                // shows the objects in reverse order.
                if (Lista.IndexOf("!&" + Nome) < 0)
                    Lista.Insert(0, "!&" + Nome);
            }
        } else if (ItemGeral == "Propriedades") {
            // Property rows start at 1 because row 0 of gpropriedades1 is skipped.
            for (int L = 1; L <= NumPropriedades(); ++L)
                Lista.Add(gpropriedades1->Cells(0, L));
        } else {
            for (const AnsiString& Linha : LinhasDaSecao(lsb->ListaDoBrowser(), ItemGeral))
                Lista.Add(Linha);
        }
    } else {
        TStringList& Props = lsb->Props();
        Props.Clear();
        if (ItemGeral.starts_with("&"))
            for (const AnsiString& A : Atributos)
                Props.Add(A);
    }
}
