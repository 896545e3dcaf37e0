#include "platform/ipc/Proxy.h"

#include "platform/ipc/Conexao.h"

#include <algorithm>

namespace Ipc {

TProxyObjeto::TProxyObjeto(std::shared_ptr<TConexao> Conexao, std::uint32_t Id, std::vector<IID> Iids)
    : FConexao(std::move(Conexao)), FId(Id), FIids(std::move(Iids)) {}

TProxyObjeto::~TProxyObjeto() = default;

IUnknown* TProxyObjeto::Parte(REFIID Iid) {
    if (Iid == IUnknown::IID_)
        return this;
    if (auto It = FPartes.find(Iid); It != FPartes.end())
        return It->second->Interface();
    if (std::find(FIids.begin(), FIids.end(), Iid) == FIids.end())
        return nullptr;
    const TCriaParte* Cria = ProxyDe(Iid);
    if (!Cria)
        return nullptr;
    auto& P = FPartes[Iid];
    P = (*Cria)(*this);
    return P->Interface();
}

HRESULT TProxyObjeto::QueryInterface(REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    if (Iid == IID_ProxyIpc) {
        *Object = this; // no reference: only the connection asks, for the object's id
        return S_OK;
    }
    IUnknown* P = Parte(Iid);
    if (!P)
        return E_NOINTERFACE;
    P->AddRef();
    *Object = P;
    return S_OK;
}

std::uint32_t TProxyObjeto::AddRef() {
    ++FLocais;
    if (!FConexao->Servidor()) {
        ++FRemotas;
        FConexao->EnviaReferencias(FId, TTipo::AddRef, 1);
    }
    return FLocais;
}

std::uint32_t TProxyObjeto::Release() {
    const std::uint32_t Resta = --FLocais;
    if (!FConexao->Servidor()) {
        --FRemotas;
        FConexao->EnviaReferencias(FId, TTipo::Release, 1);
    }
    if (Resta == 0) {
        if (FRemotas)
            FConexao->EnviaReferencias(FId, TTipo::Release, FRemotas);
        FConexao->EsqueceProxy(FId);
        delete this;
    }
    return Resta;
}

void TProxyObjeto::Recebida() {
    ++FLocais;
    ++FRemotas;
}

TChamadaProxy::TChamadaProxy(TProxyObjeto& Proxy, const IID& Iid, std::uint16_t Metodo)
    : In(TCabecalho{TTipo::Chamada, Metodo, Proxy.Conexao().ProximoNumero(), Proxy.Id(), Iid}, &Proxy.Conexao()),
      FProxy(Proxy), FNumero(0) {
    std::vector<std::uint8_t>& Q = In.Quadro();
    std::memcpy(&FNumero, Q.data() + 8, 4);
}

HRESULT TChamadaProxy::Invoca(const std::function<void(TLeitor&)>& Le) {
    if (In.Falhou())
        return In.Falhou();
    std::vector<std::uint8_t> Resposta;
    TConexao& C = FProxy.Conexao();
    const HRESULT Envio = C.Chama(In.Quadro(), FNumero, Resposta);
    if (FAILED(Envio))
        return Envio;
    try {
        TLeitor R(Resposta, &C);
        const auto Hr = R.Get<HRESULT>();
        if (Le)
            Le(R);
        R.Fim();
        return Hr;
    } catch (const EQuadroInvalido&) {
        C.Desliga();
        return RPC_E_DISCONNECTED;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT TChamadaProxy::Avisa(bool Descartavel) {
    if (In.Falhou())
        return In.Falhou();
    std::vector<std::uint8_t>& Q = In.Quadro();
    Q[4] = static_cast<std::uint8_t>(TTipo::Aviso);
    return FProxy.Conexao().Avisa(Q, Descartavel) ? S_OK : RPC_E_DISCONNECTED;
}

} // namespace Ipc
