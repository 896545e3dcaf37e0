/*
 * Keeps a record database's state around reads of other records. The constructor copies FazForm,
 * Posicao, ultimoregistrolido and the record buffer, turns FazForm off and opens through
 * TDararixAberto. The destructor restores all of them, then releases the open.
 */
#include "data/controls/GuardaRegistro.h"

#include <cstring>

TGuardaRegistro::TGuardaRegistro(TDararix& Banco)
    : FBanco(Banco), FFazForm(Banco.FazForm), FPosicao(Banco.Posicao), FUltimo(Banco.ultimoregistrolido) {
    if (std::uint8_t* B = FBanco.RegPonteiro(); B != nullptr && FBanco.TamReg > 0)
        FBuffer.assign(B, B + FBanco.TamReg);
    FBanco.FazForm = false;
    FAberto.emplace(FBanco); // opened with form binding off
}

TGuardaRegistro::~TGuardaRegistro() {
    // The buffer goes back only if its size still equals TamReg.
    if (std::uint8_t* B = FBanco.RegPonteiro(); B != nullptr && FBuffer.size() == static_cast<std::size_t>(FBanco.TamReg))
        std::memcpy(B, FBuffer.data(), FBuffer.size());
    FBanco.Posicao = FPosicao;
    FBanco.ultimoregistrolido = FUltimo;
    FBanco.FazForm = FFazForm;
    FAberto.reset(); // closed, when it was closed, once the record is back
}

bool TGuardaRegistro::Le(int R) {
    // Out-of-range numbers, such as R equal to Registros, fail without moving Posicao.
    if (R < 0 || R >= FBanco.Registros)
        return false;
    FBanco.Posicao = R;
    FBanco.Le();
    return FBanco.Erro() != ErroLer;
}
