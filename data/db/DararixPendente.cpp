// TDararix: the operations this build does not have yet (indexes, record shifting and the
// in-memory copy, the hit list, local queries and sorts, form binding). Each raises
// EDararixNaoConstruido: Le, Grava and Abre turn that into their error number, any other caller
// gets the exception, and none can take an unbuilt operation for one that succeeded.
#include "data/db/Dararix.h"

#include <algorithm>

void TDararix::lecampoachado(std::string_view, std::string_view, AnsiString&, std::string_view) { NaoConstruido("lecampoachado"); }

void TDararix::lecampoachado2(std::string_view, std::string_view, AnsiString&, std::string_view) { NaoConstruido("lecampoachado2"); }

void TDararix::lecampoachado3(std::string_view, std::string_view, AnsiString&, std::string_view) { NaoConstruido("lecampoachado3"); }

void TDararix::Insere() { NaoConstruido("Insere"); }

void TDararix::Adiciona() { NaoConstruido("Adiciona"); }

void TDararix::Apaga() { NaoConstruido("Apaga"); }

void TDararix::ApagaMonte2Novo(int, bool) { NaoConstruido("ApagaMonte2Novo"); }

void TDararix::ApagaArquivo() { NaoConstruido("ApagaArquivo"); }

void TDararix::Copia(std::string_view) { NaoConstruido("Copia"); }

void TDararix::CopiaNREG(std::string_view, std::int64_t, bool, int, std::int64_t) { NaoConstruido("CopiaNREG"); }

bool TDararix::GeraArquivodoQuery(std::string_view) { NaoConstruido("GeraArquivodoQuery"); }

void TDararix::m100_apaga(int) { NaoConstruido("m100_apaga"); }

int TDararix::m100_posicao(int) { NaoConstruido("m100_posicao"); }

int TDararix::m100_posicaodouble(int) { NaoConstruido("m100_posicaodouble"); }

int TDararix::m100_posicaostring(int) { NaoConstruido("m100_posicaostring"); }

void TDararix::m100_compacta(int) { NaoConstruido("m100_compacta"); }

void TDararix::m100_compactastring(int) { NaoConstruido("m100_compactastring"); }

int TDararix::Blocos(int) { NaoConstruido("Blocos"); }

int TDararix::AbreBloco(int, int) { NaoConstruido("AbreBloco"); }

int TDararix::AbreBlocoDX(int) { NaoConstruido("AbreBlocoDX"); }

void TDararix::LeBloco(int) { NaoConstruido("LeBloco"); }

void TDararix::FechaBloco() { NaoConstruido("FechaBloco"); }

bool TDararix::leind(int) { NaoConstruido("leind"); }

int TDararix::leposind(int) { NaoConstruido("leposind"); }

int TDararix::posbanco(bool, int) { NaoConstruido("posbanco"); }

int TDararix::indbanco(bool, int) { NaoConstruido("indbanco"); }

bool TDararix::procuraindice(int) { NaoConstruido("procuraindice"); }

bool TDararix::procuraindicememoria(TIArqMem&, int) { NaoConstruido("procuraindicememoria"); }

void TDararix::LimpaQuery() { NaoConstruido("LimpaQuery"); }

void TDararix::LeIndiceDe(TIArqMem&) { NaoConstruido("LeIndiceDe"); }

void TDararix::CopiaIndicePara(TIArqMem&) { NaoConstruido("CopiaIndicePara"); }

TIArqMem* TDararix::CriaMemdoIndice() { NaoConstruido("CriaMemdoIndice"); }

void TDararix::AcrescentaIndice(TIArqMem&) { NaoConstruido("AcrescentaIndice"); }

void TDararix::bkupindice(bool) { NaoConstruido("bkupindice"); }

bool TDararix::restauraindice() { NaoConstruido("restauraindice"); }

void TDararix::gravaindice(std::string_view) { NaoConstruido("gravaindice"); }

void TDararix::leindice(std::string_view) { NaoConstruido("leindice"); }

void TDararix::Primeiro() { NaoConstruido("Primeiro"); }

void TDararix::Proximo() { NaoConstruido("Proximo"); }

void TDararix::Anterior() { NaoConstruido("Anterior"); }

void TDararix::Ultimo() { NaoConstruido("Ultimo"); }

void TDararix::PrimeiroMemoria(TIArqMem*) { NaoConstruido("PrimeiroMemoria"); }

void TDararix::ProximoMemoria(TIArqMem*) { NaoConstruido("ProximoMemoria"); }

void TDararix::checaqueryviaindice() { NaoConstruido("checaqueryviaindice"); }

void TDararix::FazQuerysobreQuerymemoria(TIArqMem&) { NaoConstruido("FazQuerysobreQuerymemoria"); }

void TDararix::AcrescentaQuery() { NaoConstruido("AcrescentaQuery"); }

bool TDararix::temquery() { NaoConstruido("temquery"); }

int TDararix::PreencheContagem(TIArqMem&) { NaoConstruido("PreencheContagem"); }

bool TDararix::Pesquisa(void*, int) { NaoConstruido("Pesquisa"); }

bool TDararix::PProximo(int) { NaoConstruido("PProximo"); }

void TDararix::AssociaForm(TComponent*) { NaoConstruido("AssociaForm"); }

void TDararix::form2banco(TComponent*) { NaoConstruido("form2banco"); }

void TDararix::banco2form(TComponent*) { NaoConstruido("banco2form"); }

void TDararix::leform(TComponent*) { NaoConstruido("leform"); }

void TDararix::gravaform(TComponent*) { NaoConstruido("gravaform"); }
