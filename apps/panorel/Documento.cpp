// The document's INI file and command line.
#include "apps/panorel/Documento.h"

#include "data/grid/GEX.h"
#include "editor2d/ShapeModel.h"
#include "foundation/MensagemDeErro.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace {

constexpr std::string_view SecaoProp = "PROP";
// What the evaluator's tables hold (250 entries), as grid rows.
constexpr int MaxLinhasDoUsuario = 250 - LinhasFixasDePropriedades;
constexpr int MaxLinhasDeAssociacoes = 250;
constexpr std::string_view SecaoAssocia = "ASSOCIA";

// The fixed rows as a new document shows them: name and default.
struct TFixa {
    AnsiString Nome;
    AnsiString Valor;
};
const std::array<TFixa, LinhasFixasDePropriedades> Fixas = {{
    {"Valor", "77"},
    {"Cor da frente", "&H80000008"},
    {"Cor do fundo", "&H8000000F"},
    {"\"Set Point\"", "70"},
    {"Mostrar título"_a, "1"},
    {"Título"_a, ""},
    {"\"Status\"", ""},
    {"Unidade", ""},
}};

// The fixed rows' keys in the order they are written, the row each comes from and what a
// missing key reads as; the two colours are kept as decimal integers. (The "Título" default
// is the format's own, though a new document's row is empty.)
struct TChaveFixa {
    AnsiString Chave;
    int Linha;
    bool Cor;
    AnsiString Padrao;
};
const std::array<TChaveFixa, LinhasFixasDePropriedades> ChavesFixas = {{
    {"Cor da frente", 2, true, "-2147483640"},
    {"Cor do fundo", 3, true, "-2147483633"},
    {"Mostrar título"_a, 5, false, "1"},
    {"Valor", 1, false, "77"},
    {"SetPoint", 4, false, "70"},
    {"Título"_a, 6, false, "Título"_a},
    {"Status", 7, false, ""},
    {"Unidade", 8, false, ""},
}};

// The association columns that are saved, with the stem of their keys; column 1 ("Oper.")
// is not saved.
struct TColunaSalva {
    int Coluna;
    const char* Prefixo;
};
const std::array<TColunaSalva, 8> ColunasSalvas = {{
    {0, "Item1 de "}, {2, "Item2 de "}, {3, "Exte"}, {4, "Condi"},
    {5, "x1 de "}, {6, "y1 de "}, {7, "x2 de "}, {8, "y2 de "},
}};

const std::array<AnsiString, 9> TitulosAssociacoes = {
    "Objeto", "Oper.", "Propriedade", "Escala", "Condição"_a, "x1", "y1", "x2", "y2"};

bool Absoluto(std::string_view S) {
    return (!S.empty() && (S[0] == '/' || S[0] == '\\')) || S.find(':') != std::string_view::npos;
}

// Grows the grid when a file holds more rows than it shows.
void Garante(TGEX& Grade, int Linha) {
    if (Linha >= Grade.RowCount())
        Grade.SetRowCount(Linha + 1);
}

// The decimal value of a colour cell: its first two characters ("&H") read as "$".
std::int32_t DecimalDaCor(const AnsiString& Texto, const AnsiString& Nome) {
    std::int32_t Valor = 0;
    const AnsiString Hex = "$" + (Texto.size() > 2 ? Texto.substr(2) : AnsiString());
    if (!TryStrToInt(Hex, Valor))
        throw EConvertError("A cor de \"" + Nome + "\" não é um valor hexadecimal: \""_a + Texto + "\"");
    return Valor;
}

} // namespace

AnsiString ResolveArgumento(std::string_view Argumento, std::string_view PastaPrograma,
                            std::string_view PastaAtual) {
    const AnsiString Arg(Argumento);
    if (Absoluto(Arg))
        return NomeLongo(Arg);
    if (Arg.size() > 1 && Arg.find('\\', 1) != AnsiString::npos)
        return NomeLongo(AnsiString(PastaPrograma) + Arg);
    AnsiString Atual(PastaAtual);
    if (!Atual.empty() && Atual.back() != '/' && Atual.back() != '\\')
        Atual += '/';
    return NomeLongo(Atual + Arg);
}

AnsiString NomeLongo(std::string_view Caminho) { return AnsiString(Caminho); }

AnsiString PastaDosDocumentos(std::string_view PastaPrograma) {
    const AnsiString Pasta = AnsiString(PastaPrograma) + "objs/";
    try {
        if (!DirectoryExists(Pasta))
            ForceDirectories(Pasta);
    } catch (const Exception&) {
    }
    return Pasta;
}

void IniciaGrades(TGEX& P, TGEX& A) {
    P.limpatudo();
    A.limpatudo();
    P.SetCells(0, 0, "Nome");
    P.SetCells(1, 0, "\"Default\"");
    P.SetCells(2, 0, "Combo");
    for (int I = 0; I < LinhasFixasDePropriedades; ++I) {
        P.SetCells(0, I + 1, Fixas[static_cast<std::size_t>(I)].Nome);
        P.SetCells(1, I + 1, Fixas[static_cast<std::size_t>(I)].Valor);
    }
    for (std::size_t C = 0; C < TitulosAssociacoes.size(); ++C)
        A.SetCells(static_cast<int>(C), 0, TitulosAssociacoes[C]);
    for (int C = 4; C <= 8; ++C)
        A.SetColWidths(C, -1);
}

int NumPropriedades(const TGEX& P) {
    int N = LinhasFixasDePropriedades;
    while (N + 1 < P.RowCount() && !Trim(P.Cells(0, N + 1)).empty())
        ++N;
    return N;
}

int NumAssociacoes(const TGEX& A) {
    int N = 0;
    while (N + 1 < A.RowCount() && !Trim(A.Cells(0, N + 1)).empty())
        ++N;
    return N;
}

void LeIniDoDocumento(const TIniFile& Ini, TGEX& P, TGEX& A) {
    for (const TChaveFixa& K : ChavesFixas) {
        if (K.Cor)
            P.SetCells(1, K.Linha, "&H" + IntToHex(Ini.ReadInteger(SecaoProp, K.Chave, StrToInt(K.Padrao)), 8));
        else
            P.SetCells(1, K.Linha, Ini.ReadString(SecaoProp, K.Chave, K.Padrao));
    }
    // A count no grid could have written (a damaged file) reads only what the tables hold.
    const int NumProp = std::clamp(Ini.ReadInteger(SecaoProp, "Num", 0), 0, MaxLinhasDoUsuario);
    for (int N = 1; N <= NumProp; ++N) {
        const int Linha = N + LinhasFixasDePropriedades;
        Garante(P, Linha);
        P.SetCells(0, Linha, Ini.ReadString(SecaoProp, "Item" + IntToStr(N), ""));
        P.SetCells(1, Linha, Ini.ReadString(SecaoProp, "Prop" + IntToStr(N), ""));
        P.SetCells(2, Linha, Ini.ReadString(SecaoProp, "Combo" + IntToStr(N), ""));
    }
    const int NumAssoc = std::clamp(Ini.ReadInteger(SecaoAssocia, "Num", 0), 0, MaxLinhasDeAssociacoes);
    for (int N = 1; N <= NumAssoc; ++N) {
        Garante(A, N);
        for (const TColunaSalva& C : ColunasSalvas)
            A.SetCells(C.Coluna, N, Ini.ReadString(SecaoAssocia, C.Prefixo + IntToStr(N), ""));
    }
}

void GravaIniDoDocumento(TIniFile& Ini, const TGEX& P, const TGEX& A) {
    // Everything that can fail is worked out before the first write.
    std::vector<std::pair<AnsiString, AnsiString>> Fixos;
    for (const TChaveFixa& K : ChavesFixas) {
        const AnsiString Texto = P.Cells(1, K.Linha);
        Fixos.emplace_back(K.Chave, K.Cor ? IntToStr(DecimalDaCor(Texto, K.Chave)) : Texto);
    }
    for (const auto& [Chave, Valor] : Fixos)
        Ini.WriteString(SecaoProp, Chave, Valor);
    int N = 0;
    for (int Linha = LinhasFixasDePropriedades + 1; Linha < P.RowCount() && !Trim(P.Cells(0, Linha)).empty(); ++Linha) {
        ++N;
        Ini.WriteString(SecaoProp, "Item" + IntToStr(N), P.Cells(0, Linha));
        Ini.WriteString(SecaoProp, "Prop" + IntToStr(N), P.Cells(1, Linha));
        Ini.WriteString(SecaoProp, "Combo" + IntToStr(N), P.Cells(2, Linha));
    }
    Ini.WriteInteger(SecaoProp, "Num", N);
    const int NumAssoc = NumAssociacoes(A);
    Ini.WriteInteger(SecaoAssocia, "Num", NumAssoc);
    for (int Linha = 1; Linha <= NumAssoc; ++Linha)
        for (const TColunaSalva& C : ColunasSalvas)
            Ini.WriteString(SecaoAssocia, C.Prefixo + IntToStr(Linha), A.Cells(C.Coluna, Linha));
}

AnsiString NomeDoIni(const AnsiString& Nome) { return ChangeFileExt(Nome, ".ini"); }
AnsiString NomeDoIcone(const AnsiString& Nome) { return ChangeFileExt(Nome, ".bmp"); }

void AbreDocumento(const AnsiString& Nome, ShapeModel& Objetos, TGEX& P, TGEX& A, AnsiString* Aviso) {
    // A save killed between the renames of its two files is finished first, so the shapes and
    // the INI file read here come from one save; where it cannot be finished (a folder this
    // user may not write), the files of one whole save are read where they wait.
    const AnsiString Arquivos[] = {Nome, NomeDoIni(Nome)};
    TFilesToRead Ler;
    if (TSaveFailure Falha; !FinishFilesTogether(Arquivos, Ler, &Falha))
        throw EFOpenError(FalhaNoArquivo("terminar a gravação interrompida de"_a, Nome, Falha.WinError));
    Objetos.LeObjetos(Ler.Names[0]);
    IniciaGrades(P, A);
    if (FileExists(Ler.Names[1]))
        LeIniDoDocumento(TIniFile(Ler.Names[1]), P, A);
    if (Aviso)
        *Aviso = Ler.Unfinished ? GravacaoNaoTerminada(Nome, Ler.Error) : AnsiString();
}

AnsiString GravacaoNaoTerminada(const AnsiString& Nome, std::uint32_t Codigo) {
    return "A última gravação de "_a + Nome + " foi interrompida e não pôde ser terminada: "_a +
           DescricaoDoErro(Codigo) + ". O objeto visual foi aberto como ficou na gravação completa, "_a +
           "sem mudar os arquivos.";
}

namespace {

AnsiString NaoGravou(const AnsiString& Arquivo, std::uint32_t Codigo) {
    return FalhaNoArquivo("gravar", Arquivo, Codigo);
}

} // namespace

bool SalvaDocumento(const AnsiString& Nome, const ShapeModel& Objetos, const TGEX& P, const TGEX& A,
                    std::string_view Icone, AnsiString& Erro) {
    // Both files' bytes are worked out before either is touched: a colour cell that is no
    // colour stops the save here.
    const AnsiString NomeIni = NomeDoIni(Nome);
    TMemIniFile Ini(NomeIni);
    AnsiString TextoIni;
    try {
        GravaIniDoDocumento(Ini, P, A);
    } catch (const Exception& E) {
        Erro = E.Message();
        return false;
    }
    if (!Ini.TextToSave(TextoIni)) {
        // Rewriting a file that could not be read would lose the keys of other programs.
        Erro = DirectoryExists(NomeIni) ? NaoGravou(NomeIni, 336)
                                        : "Não foi possível ler "_a + NomeIni + ", que seria regravado.";
        return false;
    }
    const AnsiString Formas = Objetos.ImagemDoArquivo();
    const TFileContent Arquivos[] = {{Nome, Formas}, {NomeIni, TextoIni}};
    TSaveFailure Falha;
    if (!SaveFilesTogether(Arquivos, &Falha)) {
        Erro = NaoGravou(Falha.FileName, Falha.WinError);
        return false;
    }
    // The icon is only the document's picture in lists: one that cannot be written leaves the
    // old one, as the editor always did.
    if (!Icone.empty())
        (void)TrySaveFileSafely(NomeDoIcone(Nome), Icone);
    return true;
}
