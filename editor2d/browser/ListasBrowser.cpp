// Reading the browser's lists and its cache strictly: a list that is not one is reported
// instead of being shown half read, and a cache that does not parse is built again.
#include "editor2d/browser/ListasBrowser.h"

#include "foundation/MensagemDeErro.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

namespace {

// Any Exception from the load is turned into a readable reason: the system's text for its error
// code when there is one, otherwise the exception's message.
bool LeBytes(const AnsiString& Arquivo, AnsiString& Bytes, AnsiString& Erro) {
    try {
        TMemoryStream M;
        M.LoadFromFile(Arquivo);
        Bytes.assign(reinterpret_cast<const char*>(M.Memory()), static_cast<std::size_t>(M.Size()));
        return true;
    } catch (const Exception& E) {
        const std::uint32_t Codigo = CodigoDoErro(E);
        Erro = Codigo ? DescricaoDoErro(Codigo) : AnsiString(E.Message());
        return false;
    }
}

// The lines of Bytes split at CR LF, LF or CR, as the string lists split them.
std::vector<AnsiString> Linhas(const AnsiString& Bytes) {
    TStringList L;
    L.SetText(Bytes);
    std::vector<AnsiString> R;
    for (int I = 0; I < L.Count(); ++I)
        R.push_back(L[I]);
    return R;
}

// Tab is below 0x20 too, so any line with a tab counts as having a control character.
bool TemControle(std::string_view Linha) {
    for (const char C : Linha)
        if (static_cast<unsigned char>(C) < 0x20)
            return true;
    return false;
}

bool EhSecao(std::string_view Linha) { return Linha.starts_with('['); }

// Drops the first and last characters; callers check for at least three characters first, so the
// name is never empty.
AnsiString NomeDaSecao(std::string_view Linha) { return AnsiString(Linha.substr(1, Linha.size() - 2)); }

// Why the lines are not a list of that format, or "".
AnsiString DefeitoDaLista(const std::vector<AnsiString>& L, TFormatoLista Formato) {
    // Only the first defect is reported, with a line number starting at 1. An empty file has no
    // lines and passes.
    for (std::size_t I = 0; I < L.size(); ++I) {
        const AnsiString Onde = "linha " + IntToStr(static_cast<int>(I + 1)) + ": ";
        if (TemControle(L[I]))
            return Onde + "caractere de controle";
        if (Formato != TFormatoLista::Secoes)
            continue;
        if (EhSecao(L[I]) && (L[I].size() < 3 || !L[I].ends_with(']')))
            return Onde + "seção mal formada"_a;
        // In a section list, lines before the first section would belong to no section, so the
        // first line itself must be "[...]".
        if (I == 0 && !EhSecao(L[I]))
            return Onde + "falta a seção [NOME]"_a;
    }
    return {};
}

} // namespace

bool LeListaDoBrowser(const AnsiString& Arquivo, TFormatoLista Formato, TStrings& Saida, AnsiString& Erro) {
    // Both outputs are reset first, so a failed read leaves an empty list and a successful one
    // leaves Erro empty.
    Saida.Clear();
    Erro.clear();
    if (!FileExists(Arquivo))
        return true;
    AnsiString Bytes, Motivo;
    if (!LeBytes(Arquivo, Bytes, Motivo)) {
        Erro = "Não foi possível ler "_a + Arquivo + " (" + Motivo + "). A lista fica vazia.";
        return false;
    }
    const auto L = Linhas(Bytes);
    // The whole file is checked before any line is added, so a damaged list is never shown half
    // read.
    if (const AnsiString Defeito = DefeitoDaLista(L, Formato); !Defeito.empty()) {
        Erro = "O arquivo " + Arquivo + " está danificado ("_a + Defeito + "). A lista fica vazia.";
        return false;
    }
    for (const AnsiString& Linha : L)
        Saida.Add(Linha);
    return true;
}

std::vector<AnsiString> SecoesDaLista(const TStrings& L) {
    std::vector<AnsiString> R;
    for (int I = 0; I < L.Count(); ++I)
        if (EhSecao(L[I]) && L[I].size() >= 3)
            R.push_back(NomeDaSecao(L[I]));
    return R;
}

std::vector<AnsiString> LinhasDaSecao(const TStrings& L, std::string_view Secao) {
    std::vector<AnsiString> R;
    bool Dentro = false;
    for (int I = 0; I < L.Count(); ++I) {
        // Section names match without regard to case. Lines before the first section are skipped,
        // and sections with the same name add to one result in file order.
        if (EhSecao(L[I]) && L[I].size() >= 3)
            Dentro = AnsiSameText(NomeDaSecao(L[I]), Secao);
        else if (Dentro)
            R.push_back(L[I]);
    }
    return R;
}

AnsiString ChaveDoCache(std::string_view Referencia) {
    // For example, "Painel.Botao(1) " becomes "PAINEL.BOTAO". Cutting at "(" and then at "[" keeps
    // whichever comes first.
    AnsiString T = AnsiUpperCase(Referencia);
    if (const auto P = T.find('('); P != AnsiString::npos)
        T.resize(P);
    if (const auto P = T.find('['); P != AnsiString::npos)
        T.resize(P);
    return Trim(T);
}

AnsiString FormataLinhaCache(const TLinhaCache& L) {
    return L.Texto + '\t' + IntToStr(L.Tipo) + '\t' + IntToStr(L.Geral) + '\t' + IntToStr(L.Item) + '\t' +
           IntToStr(L.Prop) + '\t';
}

bool LeLinhaCache(std::string_view Linha, TLinhaCache& Saida) {
    std::vector<AnsiString> Campos;
    std::size_t Inicio = 0;
    // Each field is taken only when a tab ends it, so a valid line is exactly five fields each
    // followed by a tab, as FormataLinhaCache writes it. Text after the last tab makes Inicio
    // differ from the size.
    for (std::size_t Tab = Linha.find('\t'); Tab != std::string_view::npos; Tab = Linha.find('\t', Inicio)) {
        Campos.emplace_back(Linha.substr(Inicio, Tab - Inicio));
        Inicio = Tab + 1;
    }
    // The key must already be in ChaveDoCache form, so a line with lower case or a "(" is rejected
    // and not silently changed.
    if (Campos.size() != 5 || Inicio != Linha.size() || TemControle(Campos[0]) || ChaveDoCache(Campos[0]) != Campos[0])
        return false;
    TLinhaCache L;
    L.Texto = Campos[0];
    std::int32_t N[4];
    // Numbers must be written exactly as IntToStr writes them: "07", "+7" and " 7" all fail the
    // round-trip comparison.
    for (int I = 0; I < 4; ++I)
        if (Campos[static_cast<std::size_t>(I + 1)].empty() || !TryStrToInt(Campos[static_cast<std::size_t>(I + 1)], N[I]) ||
            Campos[static_cast<std::size_t>(I + 1)] != IntToStr(N[I]))
            return false;
    L.Tipo = N[0];
    L.Geral = N[1];
    L.Item = N[2];
    L.Prop = N[3];
    // The type is 0 or 1, the rows are at least 0, and -1 is the only negative property row
    // allowed.
    if ((L.Tipo != 0 && L.Tipo != 1) || L.Geral < 0 || L.Item < 0 || L.Prop < -1)
        return false;
    // Saida is assigned only after every check passes, so a rejected line leaves it as it was.
    Saida = L;
    return true;
}

AnsiString ArquivoDoCache() {
    return IncludeTrailingPathDelimiter(WindowsFolder()) + AnsiString(ArquivoCacheDoBrowser);
}

bool LeCache(const AnsiString& Arquivo, TStrings& Saida) {
    Saida.Clear();
    AnsiString Bytes, Erro;
    // A file not ending in CR LF is taken as cut short. An empty file fails the same test, so it
    // is rebuilt as well.
    if (!FileExists(Arquivo) || !LeBytes(Arquivo, Bytes, Erro) || !Bytes.ends_with("\r\n"))
        return false;
    std::vector<AnsiString> L;
    // The trailing CR LF ensures every search finds a terminator, so Fim is never npos and the
    // last line is not followed by an empty one.
    for (std::size_t Inicio = 0; Inicio < Bytes.size();) {
        const auto Fim = Bytes.find("\r\n", Inicio);
        L.push_back(Bytes.substr(Inicio, Fim - Inicio));
        Inicio = Fim + 2;
    }
    TLinhaCache Lida;
    // Every line is validated before any is added, so Saida stays empty when a single line is
    // damaged.
    for (const AnsiString& Linha : L)
        if (!LeLinhaCache(Linha, Lida))
            return false;
    for (const AnsiString& Linha : L)
        Saida.Add(Linha);
    return true;
}

bool GravaCache(const AnsiString& Arquivo, const TStrings& Linhas, AnsiString& Erro) {
    AnsiString Bytes;
    for (int I = 0; I < Linhas.Count(); ++I)
        Bytes += Linhas[I] + "\r\n";
    return TrySaveFileSafely(Arquivo, Bytes, &Erro);
}
