// The association evaluator of unit AObjPropy: the object's properties and the associations
// that bind a shape's attribute (its colours, text, scale range or an edge of its box) to a
// property, a number or an expression (SE, CASO, SOMACOR), read through an optional scale.
// The main form copies its two grids into the tables before every paint and applies them.
#pragma once

#include "editor2d/ObjetoVetorial.h"
#include "platform/rtl/AnsiString.h"

#include <string_view>
#include <vector>

class ShapeModel;

// Each table holds this many entries; grid rows past them are not applied.
inline constexpr int MaxEntradasAssociacoes = 250;

// Empties the six tables and names properties 0 to 7 after the fixed rows of the grid.
void IniciaTabelas();
// Entry I (0-based): names and objects upper-cased and trimmed, as the lookups compare them.
// False, and nothing stored, past the last entry.
bool PoePropriedade(int I, std::string_view Nome, std::string_view Valor, std::string_view Combo);
bool PoeAssociacao(int I, std::string_view Objeto, std::string_view Valor, std::string_view Escala);

// A property's value when Texto names one; Texto itself when it is a number; else empty.
AnsiString ValorDaPropriedade(std::string_view Texto);
// "left op right" with =, <, >, <>, <=, >=, the left side read through the properties.
bool AvaliaCondicao(std::string_view Texto);
// "=SE(...)", "=CASO(...)" or "=SOMACOR(...)"; empty for anything else or on an error.
// SOMACOR may read a shape's colour from Objs; a shape that is not there gives empty.
AnsiString AvaliaExpressao(std::string_view Texto, const ShapeModel* Objs = nullptr);

// What an evaluation changed in the shapes, kept so that the shapes can be given back their
// design after the paint: the document saved is what the user drew, never a property's
// momentary effect.
class TDesenhoOriginal {
public:
    // Keeps shape I as it is now, the first time it is asked for after the last Restaura.
    void Guarda(const ShapeModel& Objs, int I);
    // Gives every kept shape back its colours, text and points, and forgets them.
    void Restaura(ShapeModel& Objs);
    bool Vazio() const { return FItens.empty(); }

private:
    struct TItem {
        int Indice;
        std::int32_t CorLinha, CorPreenchimento, CorPreenchimento2;
        std::vector<TPontoVetorial> Pontos;
        AnsiString Texto;
    };
    std::vector<TItem> FItens;
};

// Applies the association entries in order, up to the first empty object. With Original, every
// shape is kept there before its first change, to be restored after the paint.
void AplicaAssociacoes(ShapeModel& Objs, TDesenhoOriginal* Original = nullptr);
