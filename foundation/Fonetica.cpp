// Fonetica: the letter rules of the phonetic key and the OEM accent fold.
#include "foundation/Fonetica.h"

#include "foundation/aleph.h"
#include "platform/rtl/TextCompare.h"

#include <array>
#include <initializer_list>

namespace {

constexpr std::array<char, 256> TabelaOEM = [] {
    std::array<char, 256> T{};
    for (int I = 0; I < 256; ++I)
        T[I] = static_cast<char>(I);
    const auto Poe = [&T](std::initializer_list<int> Codigos, char Letra) {
        for (const int C : Codigos)
            T[C] = Letra;
    };
    Poe({0x80}, 'C');
    Poe({0x87}, 'c');
    Poe({0x83, 0x84, 0x85, 0x86, 0xA0, 0xC1}, 'a');
    Poe({0x8E, 0x8F, 0x92, 0x9E, 0xE1}, 'A');
    Poe({0x82, 0x88, 0x89, 0x8A}, 'e');
    Poe({0x90, 0xE4}, 'E');
    Poe({0x8B, 0x8C, 0x8D, 0xA1}, 'i');
    Poe({0xE7}, 'I');
    Poe({0x93, 0x94, 0x95, 0xA2}, 'o');
    Poe({0x99, 0xE9, 0xEB}, 'O');
    Poe({0x81, 0x96, 0x97, 0xA3}, 'u');
    Poe({0x9A, 0xE6}, 'U');
    return T;
}();

// The suite's texts are Windows-1252. The original folded them with the OEM table above,
// after upper-casing, which left "AÇÃO" with lower-case and punctuation bytes the letter
// rules never match, so "ação" and "acao" got different keys. The key's whole purpose is
// that they read alike, so the upper-cased Windows-1252 letters are folded to their base
// letters instead (Ç -> C, Ã -> A, Ñ -> N, Ÿ -> Y).
AnsiString SemAcentos(AnsiString Texto) {
    for (char& C : Texto)
        C = RemoveAccent(C);
    return Texto;
}

bool Um(char C, std::string_view Conjunto) {
    return C != '\0' && Conjunto.find(C) != std::string_view::npos;
}

} // namespace

AnsiString TiraAcentosOEM(std::string_view Texto) {
    AnsiString R(Texto);
    for (char& C : R)
        C = TabelaOEM[static_cast<unsigned char>(C)];
    return R;
}

AnsiString Fonetica(std::string_view Texto) {
    const AnsiString T = SemAcentos(MaiusculoAparado(Texto));
    AnsiString Chave;
    Chave.reserve(T.size());
    for (std::size_t I = 0; I < T.size(); ++I) {
        const char Atual = T[I];
        // '\0' stands for "no next character"; a NUL byte in the text matches no rule.
        const char Proximo = I + 1 < T.size() ? T[I + 1] : '\0';
        bool Pula = false;
        switch (Atual) {
        case 'C':
            if (Um(Proximo, "EIY")) {
                Chave += 'S';
            } else if (Proximo == 'H') {
                Chave += 'S';
                Pula = true;
            } else {
                Chave += 'K';
            }
            break;
        case 'E': Chave += Proximo == 'E' ? 'I' : 'E'; break;
        case 'H': Chave += 'R'; break;
        case 'J': Chave += 'G'; break;
        case 'L':
        case 'N':
        case 'T':
            Chave += Atual;
            Pula = Proximo == 'H';
            break;
        case 'O': Chave += Proximo == 'O' ? 'U' : 'O'; break;
        case 'Q':
            Chave += 'K';
            Pula = Proximo == 'U';
            break;
        case 'R':
        case 'S':
            Chave += Atual;
            Pula = Proximo == Atual;
            break;
        case 'V':
        case 'W': Chave += 'U'; break;
        case 'X':
        case 'Z': Chave += 'S'; break;
        case 'Y': Chave += 'I'; break;
        default: Chave += Atual; break;
        }
        if (Pula)
            ++I;
    }
    return Chave;
}
