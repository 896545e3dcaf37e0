/*
 * Scrambles a text and restores it. embaralhalc writes the marker, then for each character a
 * random byte and that byte xored with the character, both through Escreve. desembaralhalc strips
 * the marker, turns the "%HH" escapes back into bytes, and xors each pair.
 */
#include "data/db/DararixLC.h"

#include "platform/rtl/Random.h"

namespace {

int ValorHex(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

void Escreve(AnsiString& Saida, std::uint8_t B) {
    static constexpr char Digitos[] = "0123456789ABCDEF";
    // '%' is below '0', so it is always escaped and a bare '%' in the output always opens an
    // escape: 0x25 gives "%25", 252 gives "%FC".
    if (B < '0' || B > 251) {
        Saida += '%';
        Saida += Digitos[B >> 4];
        Saida += Digitos[B & 15];
    } else {
        Saida += static_cast<char>(B);
    }
}

} // namespace

AnsiString embaralhalc(std::string_view Texto, const std::function<std::uint8_t()>& Sorteio) {
    AnsiString Saida(MarcadorLC);
    for (const char C : Texto) {
        const auto R = Sorteio ? Sorteio() : static_cast<std::uint8_t>(Random(255));
        Escreve(Saida, R);
        // With C = 'A' (0x41) and R = 0x30, the pair is '0' and 'q' (0x71), both written as they
        // are.
        Escreve(Saida, static_cast<std::uint8_t>(R ^ static_cast<std::uint8_t>(C)));
    }
    return Saida;
}

AnsiString desembaralhalc(std::string_view Texto) {
    if (Texto.substr(0, MarcadorLC.size()) != MarcadorLC)
        return AnsiString(Texto);
    Texto.remove_prefix(MarcadorLC.size());
    AnsiString Bytes;
    for (std::size_t I = 0; I < Texto.size(); ++I) {
        if (Texto[I] != '%') {
            Bytes += Texto[I];
            continue;
        }
        const int Alto = I + 1 < Texto.size() ? ValorHex(Texto[I + 1]) : -1;
        const int Baixo = I + 2 < Texto.size() ? ValorHex(Texto[I + 2]) : -1;
        Bytes += (Alto < 0 || Baixo < 0) ? ' ' : static_cast<char>(Alto * 16 + Baixo);
        I += 2;
    }
    AnsiString Saida;
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2)
        Saida += static_cast<char>(Bytes[I] ^ Bytes[I + 1]);
    if (!Saida.empty())
        Saida.pop_back();
    return Saida;
}
