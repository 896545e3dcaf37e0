// TDararix: a field of the first record whose key field holds a key (the lookups behind the
// grid's code-name columns and the lookup fields of CamposVirtuais). Each opens a closed file
// for the search and closes it again, and leaves the current record as it found it: Posicao,
// the record buffer and the fields used since the last Le are given back, so a later Grava of
// the current record never writes the record that was looked at.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "data/db/DararixComparacoes.h"
#include "foundation/beth.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <cstring>

namespace {

// A key text as the text searches take it: a length byte and the characters for a STRING
// field, the characters alone for the others.
std::vector<std::uint8_t> ChaveComoTexto(std::uint16_t Tipo, int Tamanho, std::string_view Texto) {
    std::vector<std::uint8_t> B(std::max<std::size_t>(257, static_cast<std::size_t>(Tamanho) + 1), 0);
    const std::size_t L = std::min<std::size_t>(Texto.size(), 255);
    if (Tipo == tcString) {
        B[0] = static_cast<std::uint8_t>(L);
        std::memcpy(B.data() + 1, Texto.data(), L);
    } else {
        std::memcpy(B.data(), Texto.data(), L);
    }
    return B;
}

} // namespace

// What a text reads as once stored in field Numero; the field keeps its own bytes.
AnsiString TDararix::TextoNoCampo(int Numero, std::string_view Texto) {
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
    if (FBuffer == nullptr)
        return {};
    const std::vector<std::uint8_t> Guardado(FBuffer + C.Deslocamento, FBuffer + C.Deslocamento + C.Tamanho);
    const std::vector<std::uint8_t> Usados = FCampoUsado;
    const int Lido = ultimoregistrolido;
    gravacampon(Numero, Texto); // marks the field used: lecampon reads no file for it
    AnsiString Lida = lecampon(Numero);
    std::memcpy(FBuffer + C.Deslocamento, Guardado.data(), Guardado.size());
    FCampoUsado = Usados;
    ultimoregistrolido = Lido;
    return Lida;
}

// The current record's state, kept across a search that reads other records.
struct TDararix::TRegistroGuardado {
    int Posicao = 0;
    int Lido = -1;
    std::vector<std::uint8_t> Bytes, Usados;
};

TDararix::TRegistroGuardado TDararix::GuardaRegistro() {
    TRegistroGuardado G;
    G.Posicao = Posicao;
    G.Lido = ultimoregistrolido;
    if (FBuffer != nullptr && TamReg > 0)
        G.Bytes.assign(FBuffer, FBuffer + TamReg);
    G.Usados = FCampoUsado;
    return G;
}

void TDararix::DevolveRegistro(const TRegistroGuardado& G) {
    if (FBuffer != nullptr && G.Bytes.size() == static_cast<std::size_t>(TamReg))
        std::memcpy(FBuffer, G.Bytes.data(), G.Bytes.size());
    if (FCampoUsado.size() == G.Usados.size())
        FCampoUsado = G.Usados;
    ultimoregistrolido = G.Lido;
    Posicao = G.Posicao;
}

// The record found by Achar, read for its field Campo; the empty text when none.
AnsiString TDararix::CampoDoAchado(std::string_view Campo, const std::function<int()>& Achar) {
    const TRegistroGuardado G = GuardaRegistro();
    AnsiString Texto;
    { // a file found closed is open for the search alone, and closed before the record comes back
        const TDararixAberto Abertura(*this);
        const int R = Achar();
        if (R >= 0)
            lecampostring(Campo, R, Texto);
    }
    DevolveRegistro(G);
    return Texto;
}

void TDararix::lecampoachado(std::string_view Campo, std::string_view CampoChave, AnsiString& Texto,
                             std::string_view Chave) {
    Texto = CampoDoAchado(Campo, [&] {
        Posicao = 0;
        return achacampo(CampoChave, Chave, 0);
    });
}

void TDararix::lecampoachado2(std::string_view Campo, std::string_view CampoChave, AnsiString& Texto,
                              std::string_view Chave) {
    Texto = CampoDoAchado(Campo, [&] {
        const int N = IndicedoCampo(CampoChave);
        if (N == 0)
            return -1;
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(N - 1)];
        const std::vector<std::uint8_t> K = ChaveComoTexto(C.Tipo, C.Tamanho, Chave);
        return achacampogenerico(0, CampoChave, -1, K.data());
    });
}

// The key in the key field's own form. Types the byte comparisons cannot compare (EXTENDED,
// DATADBF, an unknown type) are compared as the texts the field reads as: a key never stands
// for record 0 because its field's type was not one of the common ones.
void TDararix::lecampoachado3(std::string_view CampoChave, std::string_view CampoResultado, AnsiString& Texto,
                              std::string_view Chave) {
    Texto = CampoDoAchado(CampoResultado, [&] {
        const int N = IndicedoCampo(CampoChave);
        if (N == 0)
            return -1;
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(N - 1)];
        switch (C.Tipo) {
        case tcString: {
            const std::vector<std::uint8_t> K = ChaveComoTexto(C.Tipo, C.Tamanho, Chave);
            return achacampogenerico(0, CampoChave, -1, K.data());
        }
        case tcLongint: {
            const std::int32_t V = StrToIntDef(Trim(Chave), 0);
            return achacampogenerico(0, CampoChave, 0, &V);
        }
        case tcInteger: {
            const auto V = static_cast<std::int16_t>(StrToIntDef(Trim(Chave), 0));
            return achacampogenerico(0, CampoChave, 0, &V);
        }
        case tcDouble: {
            const double V = TextoParaNumero(Chave);
            return achacampogenerico(0, CampoChave, 0, &V);
        }
        case tcStrig:
        case tcStrig0: {
            const std::vector<std::uint8_t> K = ChaveComoTexto(C.Tipo, C.Tamanho, Chave);
            return achacampogenerico(0, CampoChave, -1, K.data());
        }
        case tcExtended:
        case tcDataDBF: {
            // The texts the field reads as, against the key written into the field and read back.
            const AnsiString Alvo = AnsiUpperCase(Trim(TextoNoCampo(N, Chave)));
            for (int R = 0; R < Registros; ++R) {
                AnsiString T;
                lecampostring(CampoChave, R, T);
                if (AnsiUpperCase(Trim(T)) == Alvo)
                    return R;
            }
            return -1;
        }
        default: {
            const std::vector<std::uint8_t> K = ChaveDoTexto(N, Chave);
            return achacampogenerico(0, CampoChave, 0, K.data());
        }
        }
    });
}
