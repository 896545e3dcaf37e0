// The texts of the scene drawing.
#include "editor3d/Desenho3DTexto.h"

#include "platform/rtl/Paths.h"

#include <algorithm>
#include <cctype>

// Fields are counted from 1 and split by '|'; the last one runs to the end of the text. For
// example, N = 2 in "a|b|c" skips one bar, so Inicio = 2 and Fim = 3, giving "b". A text with
// fewer than N - 1 bars gives an empty string.
AnsiString CampoDoTexto(int N, std::string_view Text) {
    if (N < 1)
        return {};
    std::size_t Inicio = 0;
    for (int Campo = 1; Campo < N; ++Campo) {
        const std::size_t Barra = Text.find('|', Inicio);
        if (Barra == std::string_view::npos)
            return {};
        Inicio = Barra + 1;
    }
    const std::size_t Fim = Text.find('|', Inicio);
    return AnsiString(Text.substr(Inicio, Fim == std::string_view::npos ? std::string_view::npos : Fim - Inicio));
}

// An absent field and an empty one (as in "a||c") both give Padrao.
AnsiString CampoOuPadrao(int N, std::string_view Text, std::string_view Padrao) {
    AnsiString Campo = CampoDoTexto(N, Text);
    return Campo.empty() ? AnsiString(Padrao) : Campo;
}

// When Estados is not 0, the run of digits that ends the name is replaced by N: "porta1.x" with N
// = 3 gives "porta3.lobj3d". A name that ends in no digit is kept as it is.
AnsiString ArquivoDoEstado(std::string_view Nome, int N, int Estados) {
    AnsiString Base = ChangeFileExt(Nome, "");
    if (Estados != 0) {
        const auto Digitos = std::find_if(Base.rbegin(), Base.rend(), [](char C) {
                                 return !std::isdigit(static_cast<unsigned char>(C));
                             }).base();
        if (Digitos != Base.end())
            Base = AnsiString(Base.begin(), Digitos) + std::to_string(N);
    }
    return Base + ".lobj3d";
}

// Pushes a colour channel 17 away from the middle, within 0..255: 100 becomes 83, 250 becomes 255,
// and 128 stays.
int CorContraste(int V) {
    if (V < 128)
        return std::max(V - 17, 0);
    if (V > 128)
        return std::min(V + 17, 255);
    return V;
}

// Gives an empty result for a rooted name, a drive, a wildcard, a NUL or any ".." segment.
AnsiString CaminhoNaPasta(std::string_view Pasta, std::string_view Nome) {
    if (Nome.empty() || IsPathDelimiter(Nome.front()) || Nome.find(DriveDelim) != std::string_view::npos)
        return {};
    if (Nome.find_first_of(std::string_view("?*\0", 3)) != std::string_view::npos)
        return {};
    std::size_t Inicio = 0;
    // The test uses <= so that the last segment is also checked, even an empty one after a
    // trailing delimiter.
    while (Inicio <= Nome.size()) {
        std::size_t Fim = Inicio;
        while (Fim < Nome.size() && !IsPathDelimiter(Nome[Fim]))
            ++Fim;
        if (Nome.substr(Inicio, Fim - Inicio) == "..")
            return {};
        Inicio = Fim + 1;
    }
    return IncludeTrailingPathDelimiter(Pasta) + AnsiString(Nome);
}

AnsiString ValorDaTag(std::string_view) { return {}; }
