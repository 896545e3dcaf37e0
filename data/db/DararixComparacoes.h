// The record database's byte comparisons: a field's stored bytes against a value prepared in
// the field's stored form (the fast query form, comparacampo) or against a search key
// (comparachave), and the text tests they share.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>

// Both texts non-empty, upper-cased and trimmed; the text begins with the prefix.
bool comecacom(std::string_view Prefixo, std::string_view Texto);
// The wildcard match of the "L" operator: "*" stands for at least one character.
bool casacoringa(std::string_view Padrao, std::string_view Texto);

// Comparison kinds: 0 =, 1 begins with, 2 >, 3 <, 4 >=, 5 <=, 6 occurs within, 7 similar,
// 8 <>, 10 wildcard; -1 (keys only) byte-equal stored text.
// Campo: the field's bytes (Tamanho of them); Valor: the prepared 256-byte value slot.
bool comparacampo(std::uint16_t TipoCampo, int Tamanho, const void* Campo, int Tipo, const void* Valor);
// Chave: the key in the field's stored form; Entrada: the entry or field bytes.
bool comparachave(std::uint16_t TipoCampo, int Tamanho, const void* Chave, int Tipo, const void* Entrada);

// The text of a length-prefixed field of Tamanho bytes (the length clamped to the field).
AnsiString TextoPrefixado(const void* P, int Tamanho);
// The characters up to the first zero byte, at most Limite.
AnsiString TextoAteZero(const void* P, int Limite);
