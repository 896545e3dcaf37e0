// TLBox (unit ALBox): asks the user for one value in a large, touch-friendly box. A text or
// number in an edit (with a keypad, repeating spin buttons and an allowed range), a choice in
// a combo box, a yes/no question, a message with one OK button, or a pick from a list. Each
// call builds its box, shows it modally or for a limited time, and returns what was chosen.
#pragma once

#include "platform/gui/Component.h"
#include "platform/rtl/StringList.h"

#include <cstdint>

enum TTipo : std::uint8_t { lb_Mensagem, lb_Aviso, lb_Problema, lb_Pergunta, lb_Entrada };

class TLBox : public TComponent {
public:
    explicit TLBox(TComponent* AOwner);
    ~TLBox() override;

    AnsiString Caption;  // the window's title
    AnsiString Titulo;   // the large label above the value
    AnsiString Texto;    // the value shown first and, after OK, the value entered
    // 0 or less: an edit. 3 and 7: a drop-down list (7 gives and takes the index); 777: a
    // message with one OK button; any other positive value: an editable combo box.
    int ComboTipo = 0;
    TTipo Tipo = lb_Entrada; // lb_Pergunta: a yes/no question
    AnsiString Resposta;     // stored
    TNotifyEvent OnAntes;    // stored; never fired
    TNotifyEvent OnDepois;   // stored; never fired

    double Maximo = 0;
    double Minimo = 0;
    double Incremento = 1.0;
    bool ChecaLimites = false;
    TStringList Lista;       // the combo box's or the list's lines
    char CaracterSenha = 0;  // the edit's password character; 0 for none
    int TempoLimite = 0;     // milliseconds the box waits for an answer; 0: no limit

    // TF_LBOX; true when the user confirmed.
    bool executa();
    // TF_LBoxLista1; true when the user confirmed with a line chosen.
    bool executalista1();
    // The plain input box starting with Inicial: Resultado is the edited text after OK and
    // Inicial otherwise.
    void letexto(const AnsiString& Inicial, AnsiString& Resultado);
};

// Set by PedeValor: the box was not confirmed.
extern bool PedeValorCancelado;
// A number box with these settings; Resultado starts as Inicial and takes the value after OK.
void PedeValor(TComponent* AOwner, const AnsiString& Caption, const AnsiString& Titulo,
               const AnsiString& Inicial, double Maximo, double Minimo, double Incremento,
               bool ChecaLimites, AnsiString& Resultado);
