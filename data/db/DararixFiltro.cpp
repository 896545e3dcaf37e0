// TDararix: the fast query form. Each line of SQL is one condition FIELD OP VALUE; the value
// is turned once into the field's stored form and every record's field bytes (the code
// array's entry when there is one) are compared with it. The lines are joined by AND.
#include "data/db/Dararix.h"

#include "data/db/DararixComparacoes.h"
#include "data/db/DararixProgresso.h"
#include "foundation/beth.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <array>
#include <cstring>

namespace {

struct TCondicao {
    int Campo = 0;             // field number; 0: the line is not a condition of the form
    int Tipo = 0;              // comparison kind
    TIArqMem* Matriz = nullptr; // the code array the field's bytes come from, if any
    std::array<std::uint8_t, 257> Valor{};
};

int TipoDoOperador(const AnsiString& Op) {
    if (Op == "<")
        return 3;
    if (Op == "<>")
        return 8;
    if (Op == ">")
        return 2;
    switch (Op.empty() ? '\0' : Op[0]) {
    case '<': return 5;
    case '>': return 4;
    case 'C': return 6;
    case 'I': return 1;
    case 'L': return 10;
    case '~': return 7;
    default: return 0;
    }
}

} // namespace

// The value slot of one line. A line that does not have FIELD, OP and VALUE apart by single
// blanks, or names no declared field, is a condition no record passes: a query must never
// widen because a line was not understood.
bool TDararix::PreparaCondicao(const AnsiString& Linha, void* Saida) {
    TCondicao& C = *static_cast<TCondicao*>(Saida);
    const std::size_t B1 = Linha.find(' ');
    const std::size_t B2 = B1 == AnsiString::npos ? AnsiString::npos : Linha.find(' ', B1 + 1);
    if (B1 == AnsiString::npos || B2 == AnsiString::npos || B2 == B1 + 1)
        return false;
    AnsiString Campo = UpperCase(Trim(Linha.substr(0, B1)));
    const bool Data = !Campo.empty() && Campo[0] == '*';
    if (Data)
        Campo.erase(0, 1);
    const AnsiString Op = Linha.substr(B1 + 1, B2 - B1 - 1);
    AnsiString Valor = Linha.substr(B2 + 1);
    if (!Valor.empty() && Valor[0] == '"')
        Valor = Valor.size() >= 2 ? Valor.substr(1, Valor.size() - 2) : AnsiString();
    C.Campo = IndicedoCampo(Campo);
    if (C.Campo == 0)
        return false;
    C.Tipo = TipoDoOperador(Op);
    const TCampoDararix& F = FCampos[static_cast<std::size_t>(C.Campo - 1)];
    const int K = PosicaoDoCodigo(Campo);
    if (manterindiceporcodigo && K >= 0 && Codigos[static_cast<std::size_t>(K)] &&
        Codigos[static_cast<std::size_t>(K)]->TamRegistro == F.Tamanho)
        C.Matriz = Codigos[static_cast<std::size_t>(K)].get();
    std::uint8_t* V = C.Valor.data();
    switch (F.Tipo) {
    case tcString:
    case tcStrig:
    case tcStrig0: {
        const std::size_t N = std::min<std::size_t>(Valor.size(), 255);
        if (F.Tipo == tcString) {
            V[0] = static_cast<std::uint8_t>(N);
            std::memcpy(V + 1, Valor.data(), N);
        } else {
            std::memcpy(V, Valor.data(), N);
        }
        break;
    }
    case tcLongint: {
        const std::int32_t X = StrToIntDef(Valor, 0);
        std::memcpy(V, &X, 4);
        break;
    }
    case tcInteger: {
        const auto X = static_cast<std::int16_t>(StrToIntDef(Valor, 0));
        std::memcpy(V, &X, 2);
        break;
    }
    case tcDouble: {
        double X = 0;
        if (Data) {
            TDateTime D = 0;
            if (TryStrToDate(Valor, D) || TryStrToTime(Valor, D) || TryStrToDateTime(Valor, D))
                X = D;
            if (DeslocamentoDatas > 0)
                X += 693594;
        } else {
            X = TextoParaNumero(Valor);
        }
        std::memcpy(V, &X, 8);
        break;
    }
    case tcChar: V[0] = static_cast<std::uint8_t>(Valor.empty() ? 0 : Valor[0]); break;
    default: {
        const std::vector<std::uint8_t> K2 = ChaveDoTexto(C.Campo, Valor);
        std::memcpy(V, K2.data(), std::min<std::size_t>(K2.size(), C.Valor.size()));
        break;
    }
    }
    return true;
}

void TDararix::filtra(bool SobreAchados) {
    std::vector<TCondicao> Condicoes(static_cast<std::size_t>(FSQL.Count()));
    bool Entende = true, TodosCodigos = true;
    for (int I = 0; I < FSQL.Count(); ++I) {
        Entende = PreparaCondicao(FSQL[I], &Condicoes[static_cast<std::size_t>(I)]) && Entende;
        TodosCodigos = TodosCodigos && Condicoes[static_cast<std::size_t>(I)].Matriz != nullptr;
    }
    std::vector<std::int32_t> Caminho;
    if (SobreAchados)
        for (int P = 0; P < std::min(Achados, FIndice.Total); ++P)
            Caminho.push_back(query_le(P));
    const int Total = SobreAchados ? static_cast<int>(Caminho.size()) : Registros;
    query_inicia(80);
    int N = 0;
    int P = 0;
    // The records are read in blocks of the ones the walk takes next (DararixBloco.h).
    const TLeituraEmBlocos Blocos(*this, [&](int R) {
        if (SobreAchados)
            return TBlocoDeLeitura::AlcanceNaLista(Caminho.data(), Total, P, R, TamReg);
        return R == P ? Total - R : 0;
    });
    // Runs that read records show "Filtrando..." once they have lasted half a second.
    TProgressoDararix Progresso("Filtrando...", 500);
    for (; Entende && P < Total; ++P) {
        const int R = SobreAchados ? Caminho[static_cast<std::size_t>(P)] : P;
        if (!TodosCodigos) {
            Progresso.Passo(P, 0, Total - 1);
            Posicao = R;
            Le();
            if (FErro != 0)
                continue;
        }
        bool Passa = true;
        for (auto& C : Condicoes) {
            const TCampoDararix& F = FCampos[static_cast<std::size_t>(C.Campo - 1)];
            const void* Bytes = C.Matriz ? (R >= 0 && R < C.Matriz->Total ? C.Matriz->PonteiroDe(R) : nullptr)
                                         : static_cast<const void*>(Ponteirow(C.Campo));
            Passa = Bytes != nullptr && comparacampo(F.Tipo, F.Tamanho, Bytes, C.Tipo, C.Valor.data());
            if (!Passa)
                break;
        }
        if (Passa)
            query_poe(N++, R);
    }
    query_fim(N);
}

void TDararix::fazquerySobreQuery2() { filtra(true); }
