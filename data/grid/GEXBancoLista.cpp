// TGEX's lists bound to a record database (OnDropBanco): line n of the list is record n, its
// text one field and, for lists by code, its code another; a cell of such a list holds "_" and
// the code and shows the name that belongs to it.
#include "data/grid/GEX.h"

#include "data/db/Dararix.h"
#include "data/db/DararixAberto.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/TextCompare.h"

#include <exception>
#include <optional>
#include <vector>

namespace {

// The list's database opened for one lookup and put back as it was: closed again when it was
// closed, and the current record and record buffer restored, so that painting a cell never
// moves a record form that works on the same database.
class TBancoEmprestado {
public:
    explicit TBancoEmprestado(TDararix& B) : FB(B), FPosicao(B.Posicao) {
        if (const std::uint8_t* P = B.RegPonteiro(); P && B.TamReg > 0)
            FRegistro.assign(P, P + B.TamReg);
        FAberto.emplace(B); // once the record is kept
    }
    ~TBancoEmprestado() {
        FAberto.reset(); // closed first, when it was closed
        FB.Posicao = FPosicao;
        if (std::uint8_t* P = FB.RegPonteiro(); P && static_cast<std::size_t>(FB.TamReg) == FRegistro.size())
            std::copy(FRegistro.begin(), FRegistro.end(), P);
    }
    TBancoEmprestado(const TBancoEmprestado&) = delete;
    TBancoEmprestado& operator=(const TBancoEmprestado&) = delete;

    bool Aberto() const { return FB.Aberto(); }
    // Makes record R current; false when it is not in the file or cannot be read.
    bool Le(int R) {
        if (R < 0 || R >= FB.Registros)
            return false;
        FB.Posicao = R;
        FB.Le();
        return FB.Erro() == 0;
    }

private:
    TDararix& FB;
    std::optional<TDararixAberto> FAberto;
    int FPosicao;
    std::vector<std::uint8_t> FRegistro;
};

AnsiString SemMarca(AnsiString Texto) {
    if (!Texto.empty() && Texto[0] == '_')
        Texto.erase(0, 1);
    return Texto;
}

} // namespace

bool TGEX::ListaDoBanco(int ACol, int ARow, TListaBanco& Lista) {
    if (!OnDropBanco)
        return false;
    TDararix* Banco = nullptr;
    AnsiString CampoTexto, CampoCodigo;
    bool VaiPosicao = false, PorCodigo = false, TemBanco = false;
    OnDropBanco(this, Banco, ACol, ARow, CampoTexto, CampoCodigo, VaiPosicao, PorCodigo, TemBanco);
    if (!TemBanco || !Banco)
        return false;
    Lista = TListaBanco{Banco, CampoTexto, CampoCodigo, PorCodigo};
    return true;
}

bool TGEX::TextoDoItem(int K, bool ComCodigo, AnsiString& Texto) {
    TListaBanco Lista;
    if (!ListaDoBanco(ComboCol, ComboLin, Lista))
        return false;
    try {
        TBancoEmprestado B(*Lista.Banco);
        if (!B.Aberto())
            return false;
        // A line past the records has no text, rather than the text of the last record read.
        Texto.clear();
        if (!B.Le(K - 1))
            return true;
        Texto = Lista.Banco->lecampo(Lista.CampoTexto);
        if (ComCodigo && Lista.PorCodigo)
            Texto = "_" + Lista.Banco->lecampo(Lista.CampoCodigo);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

AnsiString TGEX::NomeDoCodigo(int ACol, int ARow, const AnsiString& Texto) {
    TListaBanco Lista;
    if (!ListaDoBanco(ACol, ARow, Lista) || !Lista.PorCodigo)
        return Texto;
    try {
        const AnsiString Codigo = SemMarca(Texto);
        TBancoEmprestado B(*Lista.Banco);
        if (!B.Aberto())
            return Texto;
        for (int R = 0; R < Lista.Banco->Registros; ++R)
            if (B.Le(R) && Lista.Banco->lecampo(Lista.CampoCodigo) == Codigo)
                return Lista.Banco->lecampo(Lista.CampoTexto);
        return "...";
    } catch (const std::exception&) {
        return Texto;
    }
}

int TGEX::PrimeiraOcorrencia(const AnsiString& Texto) {
    TListaBanco Lista;
    if (Texto.empty() || !ListaDoBanco(ComboCol, ComboLin, Lista))
        return 0;
    const THourGlass Espera;
    try {
        const AnsiString Procurado = AnsiUpperCase(SemMarca(Texto));
        TBancoEmprestado B(*Lista.Banco);
        if (!B.Aberto())
            return 0;
        for (int R = 0; R < Lista.Banco->Registros; ++R)
            if (B.Le(R) && AnsiUpperCase(Lista.Banco->lecampo(Lista.CampoTexto)).starts_with(Procurado))
                return R + 1;
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}
