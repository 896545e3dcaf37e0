#include "data/controls/GuardaRegistro.h"

#include "data/db/Dararix.h"

#include <cstring>

TGuardaRegistro::TGuardaRegistro(TDararix& Banco)
    : FBanco(Banco), FAberto(Banco.Aberto()), FFazForm(Banco.FazForm), FPosicao(Banco.Posicao),
      FUltimo(Banco.ultimoregistrolido) {
    if (std::uint8_t* B = FBanco.RegPonteiro(); B != nullptr && FBanco.TamReg > 0)
        FBuffer.assign(B, B + FBanco.TamReg);
    FBanco.FazForm = false;
    if (!FAberto)
        FBanco.Abre();
}

TGuardaRegistro::~TGuardaRegistro() {
    if (std::uint8_t* B = FBanco.RegPonteiro(); B != nullptr && FBuffer.size() == static_cast<std::size_t>(FBanco.TamReg))
        std::memcpy(B, FBuffer.data(), FBuffer.size());
    FBanco.Posicao = FPosicao;
    FBanco.ultimoregistrolido = FUltimo;
    FBanco.FazForm = FFazForm;
    if (!FAberto && FBanco.Aberto())
        FBanco.Fecha();
}

bool TGuardaRegistro::Le(int R) {
    if (R < 0 || R >= FBanco.Registros)
        return false;
    FBanco.Posicao = R;
    FBanco.Le();
    return FBanco.Erro() != ErroLer;
}
