// A host for the browser's tests: it fills the three levels the way an editor does (objects
// with their attributes, properties, and one command category) and records every request.
#pragma once

#include "editor2d/browser/alsbrowser.h"
#include "platform/rtl/StringList.h"

#include <string>
#include <vector>

struct THostDeTeste {
    std::vector<std::string> Pedidos; // "tipo:item" of every OnCarrega
    std::vector<AnsiString> Objetos{"!&caixa1|Caixa de entrada", "!&tanque"};

    void Liga(TLSBrowser& B) {
        B.OnCarrega = [this, &B](TObject*, int Tipo, const AnsiString& Item, bool&) {
            Pedidos.push_back(std::to_string(Tipo) + ":" + Item);
            if (Tipo == 1) {
                B.Geral().Clear();
                if (Item == "Objetos") {
                    B.Geral().Add("Objetos.");
                    B.Geral().Add("Propriedades");
                } else {
                    B.Geral().Add("MATEMATICA");
                }
            } else if (Tipo == 2) {
                B.Lista().Clear();
                if (Item == "Objetos.")
                    for (const AnsiString& O : Objetos)
                        B.Lista().Add(O);
                else if (Item == "Propriedades")
                    B.Lista().Add("Valor"), B.Lista().Add("SetPoint");
                else if (Item == "MATEMATICA")
                    B.Lista().Add("=SE(Valor<50;0;1)|SE(condi\xE7\xE3o;ent\xE3o;sen\xE3o)"),
                        B.Lista().Add("=CASO(Valor<10;1;2)");
            } else {
                B.Props().Clear();
                if (Item.starts_with("&"))
                    B.Props().Add("Texto"), B.Props().Add("Vis\xEDvel");
            }
        };
    }
};

// The cache the host above gives, written out by hand from the cache's format: type 1 first,
// then type 0; text upper-cased and cut before "(", then the rows, each field ending in TAB.
inline const char* const CacheDoHostDeTeste =
    "=SE\t1\t0\t0\t-1\t\r\n"
    "=CASO\t1\t0\t1\t-1\t\r\n"
    "OBJETOS.&CAIXA1.TEXTO\t0\t0\t0\t0\t\r\n"
    "OBJETOS.&CAIXA1.VISIVEL\t0\t0\t0\t1\t\r\n"
    "OBJETOS.&TANQUE.TEXTO\t0\t0\t1\t0\t\r\n"
    "OBJETOS.&TANQUE.VISIVEL\t0\t0\t1\t1\t\r\n"
    "VALOR\t0\t1\t0\t-1\t\r\n"
    "SETPOINT\t0\t1\t1\t-1\t\r\n";
