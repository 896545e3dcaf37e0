// aleph: unit state, boxes and text routines.
#include "foundation/aleph.h"

#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <array>
#include <initializer_list>

AnsiString PastaPrograma = ".\\";
AnsiString PastaDoWindows = "c:\\windows\\";
bool JanelaDeSeculo = true;
bool MesPrimeiro = false;
std::uint16_t AnoHoje = 0, MesHoje = 0, DiaHoje = 0;

AnsiString Brancos80, Brancos255, Linhas80, Sublinhados80, Tracos80, Pontos80;

std::uint32_t VersaoWindows = 0;
std::uint8_t VersaoWindowsBytes[4] = {};

char AspasPalavra = '"', SeparadorVirgula = ',', SeparadorBranco = ' ';
AnsiString UltimaPalavra;
bool FimDoTexto = false;

namespace {

// Windows XP (5.1, build 2600) as GetVersion packs it: major, minor, then the build.
constexpr std::uint32_t VersaoFixa = 0x0A280105;

// The horizontal box line of the OEM code page; it stays that byte in the suite's ANSI texts.
constexpr char LinhaOEM = static_cast<char>(196);

bool EhBranco(char C) {
    return C == ' ';
}

// TiraAcentos' table, as the suite has always folded: only the letters listed fold (Â, Ä,
// Ü and the others stay), and Î becomes a lower-case i. Object names already stored were
// made with it, so it is kept as it stands.
constexpr std::array<char, 256> TabelaSemAcentos = [] {
    std::array<char, 256> T{};
    for (int I = 0; I < 256; ++I)
        T[I] = static_cast<char>(I);
    const auto Poe = [&T](std::initializer_list<int> Codigos, char Letra) {
        for (const int C : Codigos)
            T[C] = Letra;
    };
    Poe({0xC0, 0xC1, 0xC3}, 'A');
    Poe({0xC7}, 'C');
    Poe({0xC8, 0xC9, 0xCA}, 'E');
    Poe({0xCC, 0xCD}, 'I');
    Poe({0xCE, 0xEC, 0xED}, 'i');
    Poe({0xD2, 0xD3, 0xD4, 0xD5}, 'O');
    Poe({0xD9, 0xDA}, 'U');
    Poe({0xE0, 0xE1, 0xE2, 0xE3}, 'a');
    Poe({0xE7}, 'c');
    Poe({0xE8, 0xE9, 0xEA}, 'e');
    Poe({0xF2, 0xF3, 0xF4, 0xF5}, 'o');
    Poe({0xF9, 0xFA, 0xFB}, 'u');
    return T;
}();

// The word ends at the separator at S: the word is what stands before it, the text loses
// everything up to and including it.
void CortaEm(AnsiString& Texto, AnsiString& Palavra, int S) {
    Palavra = Copy(Texto, 1, S - 1);
    Delete(Texto, 1, S);
}

int PrimeiroSeparador(const AnsiString& Texto) {
    const int Branco = Pos(std::string_view(&SeparadorBranco, 1), Texto);
    const int Virgula = Pos(std::string_view(&SeparadorVirgula, 1), Texto);
    if (Branco == 0 || Virgula == 0)
        return Branco + Virgula;
    return std::min(Branco, Virgula);
}

// The quote stands first: the word is the quoted text.
void PegaEntreAspas(AnsiString& Texto, AnsiString& Palavra) {
    const std::string_view Aspas(&AspasPalavra, 1);
    Delete(Texto, 1, 1);
    const int Fecha = Pos(Aspas, Texto);
    if (Fecha == 0) {
        Palavra = Texto;
        Texto.clear();
    } else {
        CortaEm(Texto, Palavra, Fecha);
    }
    FimDoTexto = AparaVazio(Texto).empty();
}

// Everything of the start-up that writes nothing to disk.
void IniciaEstado() {
    Brancos80 = RepeteCaractere(' ', 80);
    Brancos255 = RepeteCaractere(' ', 255);
    Linhas80 = RepeteCaractere(LinhaOEM, 80);
    Sublinhados80 = RepeteCaractere('_', 80);
    Tracos80 = RepeteCaractere('-', 80);
    Pontos80 = RepeteCaractere('.', 80);
    VersaoWindows = VersaoFixa;
    for (int I = 0; I < 4; ++I)
        VersaoWindowsBytes[I] = static_cast<std::uint8_t>(VersaoFixa >> (8 * I));
    int Ano = 0, Mes = 0, Dia = 0;
    DecodeDate(Date(), Ano, Mes, Dia);
    AnoHoje = JanelaAno(static_cast<std::uint16_t>(Ano));
    MesHoje = static_cast<std::uint16_t>(Mes);
    DiaHoje = static_cast<std::uint16_t>(Dia);
    JanelaDeSeculo = true;
    MesPrimeiro = false;
    AspasPalavra = '"';
    SeparadorVirgula = ',';
    SeparadorBranco = ' ';
    UltimaPalavra.clear();
    FimDoTexto = false;
    PastaPrograma = ProgramFolder();
}

// The unit's start-up, before main, as the original's initialization section ran. The
// Windows folder waits for IniciaAleph: finding it makes it when missing, which must not
// happen before a test has its own home.
const bool AlephIniciado = (IniciaEstado(), true);

} // namespace

void IniciaAleph() {
    IniciaEstado();
    PastaDoWindows = PastaWindows();
}

AnsiString PastaTemporaria() {
    return TempFolder();
}

// The folder with its trailing delimiter ("/" on Linux, which every routine also reads as
// the backslash of the original).
AnsiString PastaWindows() {
    return IncludeTrailingPathDelimiter(WindowsFolder());
}

// When the suite's own box cannot be put up, the class library's plain dialogs ask instead,
// as the original fell back to them; neither routine raises to its caller.
void Aviso(const AnsiString& Mensagem) {
    try {
        ShowMessageBox(Mensagem, "AVISO", MB_OK | MB_ICONWARNING);
    } catch (...) {
        try {
            ShowMessage(Mensagem);
        } catch (...) {
        }
    }
}

bool Confirma(const AnsiString& Mensagem) {
    try {
        return ShowMessageBox(Mensagem, "CONFIRMAÇÃO"_a, MB_YESNO | MB_ICONQUESTION) == IDYES;
    } catch (...) {
    }
    try {
        // MessageDlg's confirmation box, captioned as the class library captions it.
        return ShowMessageBox(Mensagem, "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
    } catch (...) {
        return false;
    }
}

bool EhSim(char C) {
    return C == 'S' || C == 's' || C == 'Y' || C == 'y';
}

AnsiString AparaVazio(std::string_view S) {
    const auto Primeiro = S.find_first_not_of(' ');
    if (Primeiro == std::string_view::npos)
        return {};
    const auto Ultimo = S.find_last_not_of(' ');
    return AnsiString(S.substr(Primeiro, Ultimo - Primeiro + 1));
}

AnsiString Apara(std::string_view S) {
    AnsiString R = AparaVazio(S);
    return R.empty() ? AnsiString(" ") : R;
}

bool Vazio(std::string_view S) {
    return AparaVazio(S).empty();
}

bool NaoVazio(std::string_view S) {
    return !Vazio(S);
}

AnsiString MaiusculoAparado(std::string_view S) {
    return AparaVazio(AnsiUpperCase(S));
}

AnsiString RepeteCaractere(char C, int N) {
    return StringOfChar(C, N);
}

// The original padded from its 80-blank filler, so a wider field came back short; a field
// of N characters is what every caller lays out, so the padding now always reaches N.
AnsiString AlinhaEsquerda(std::string_view S, int N) {
    if (N < 1)
        return {};
    AnsiString R = Copy(S, 1, N);
    R.append(static_cast<std::size_t>(N) - R.size(), ' ');
    return R;
}

AnsiString AlinhaDireita(std::string_view S, int N) {
    if (N < 1)
        return {};
    if (Length(S) >= N)
        return AnsiString(S.substr(S.size() - static_cast<std::size_t>(N)));
    return StringOfChar(' ', N - Length(S)) + AnsiString(S);
}

AnsiString Direita(std::string_view S, int N) {
    const int Conta = std::min(N, Length(S));
    if (Conta <= 0)
        return {};
    return AnsiString(S.substr(S.size() - static_cast<std::size_t>(Conta)));
}

AnsiString CopiaFaixa(std::string_view S, int De, int Ate) {
    if (Ate < De)
        return {};
    return Copy(S, De, Ate - De + 1);
}

int PosicaoCR(std::string_view S) {
    return Pos("\r", S);
}

void PegaPalavra(AnsiString& Texto, AnsiString& Palavra) {
    FimDoTexto = false;
    Texto = Apara(Texto);
    if (Texto == " ") {
        Palavra.clear();
        FimDoTexto = true;
    } else {
        const int Q = Pos(std::string_view(&AspasPalavra, 1), Texto);
        const int S = PrimeiroSeparador(Texto);
        if (Q == 1) {
            PegaEntreAspas(Texto, Palavra);
        } else if (Q >= 2 && (S == 0 || S > Q)) {
            CortaEm(Texto, Palavra, Q);
        } else if (S == 0) {
            Palavra = Texto;
            Texto.clear();
            FimDoTexto = true;
        } else {
            CortaEm(Texto, Palavra, S);
        }
    }
    UltimaPalavra = Palavra;
}

AnsiString TiraAcentos(std::string_view S) {
    AnsiString R(S);
    for (char& C : R)
        C = TabelaSemAcentos[static_cast<unsigned char>(C)];
    return R;
}

AnsiString TiraAcentosEspacos(std::string_view S) {
    AnsiString R = TiraAcentos(S);
    for (char& C : R)
        if (EhBranco(C))
            C = '_';
    return R;
}
