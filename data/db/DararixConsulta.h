// The query engine's compiled form of a query text: each line of SQL taken apart once into its
// clauses (FIELD OP VALUE, their operator codes and the fields they name) or into an
// expression, with every operand prepared, so that the record test of each record only
// compares. Kept by TDararix for the SQL text it was made from.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DararixConsulta {

// An operand as the condition test reads it: the text upper-cased, and what it reads as.
struct TOperando {
    AnsiString Texto;     // the operand, upper-cased (not trimmed)
    std::int64_t Inteiro = 0; // as a decimal integer, 0 when it is not one
    double Numero = 0;    // TextoParaNumero
    bool Sim = false;     // its first character reads as yes; false when it is empty
    std::int64_t DataDBF = 0; // as a day/month/year date, yyyymmdd (0 when it is not one)
};

enum class TForma : std::uint8_t {
    Relacao, // codes 19 to 24 on two fields (or a field and a text)
    Data,    // "*" NAME
    Indice,  // "@IND"
    Campo,   // a declared field or a computed one
};

struct TClausula {
    TForma Forma = TForma::Campo;
    AnsiString Campo;  // FIELD as taken, upper-cased ("*" removed for a date clause)
    AnsiString Op;     // OP upper-cased
    AnsiString Valor;  // VALUE as written
    std::uint8_t Codigo = 0;
    int Numero = 0;            // the field's number, 0 when it is not declared
    std::uint16_t Tipo = 0;    // its type
    std::uint16_t Deslocamento = 0, Tamanho = 0;
    TOperando Texto;   // VALUE as a text operand (computed fields, "@IND")
    TOperando DoCampo; // VALUE for the field's own type (a DOUBLE's date already a number)
    int ErroDoTipo = 0; // the condition test's error for this operator and type, 0 when allowed
};

struct TExpressao; // an expression line, read into its tokens (DararixConsulta.cpp)

struct TLinha {
    bool Expressao = false;
    std::vector<TClausula> Clausulas;
    std::shared_ptr<TExpressao> Expr;
};

struct TConsulta {
    AnsiString Texto; // the SQL text it was made from
    std::uint64_t VersaoSQL = 0, VersaoCampos = 0;
    bool TemLinha = false; // at least one non-blank line
    std::vector<TLinha> Linhas; // the non-blank lines
};

} // namespace DararixConsulta
