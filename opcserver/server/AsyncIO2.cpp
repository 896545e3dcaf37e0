/*
 * Builds the answer to each kind of queued group request and sends it through the group's
 * IOPCDataCallback. Dispara picks the path by Tipo: reads, refreshes and data changes fill a
 * TArranjos from the items' held values and call back at once. A write hands each value to the
 * table and answers only when the last item has reported, with a shared TEscritaAssincrona
 * counting what is still outstanding. TArranjos owns the arrays a callback receives and frees
 * them, clearing the variants, once the call has returned.
 */
#include "opcserver/server/AsyncIO2.h"

#include "opcserver/server/OPCGroup.h"
#include "opcserver/server/TabelaOPC.h"

#include <cstring>
#include <memory>

namespace {

// Shared by every group's requests, so each new TAsyncIO2 gets the next value: the first is 1.
DWORD UltimoCancelID = 0;

// The arrays a callback receives, in task memory, freed (values cleared) when it returns.
class TArranjos {
public:
    // Each array is zeroed at allocation. ComValores false allocates only Clientes and Erros,
    // which is all OnWriteComplete takes.
    explicit TArranjos(std::size_t N, bool ComValores = true) : FN(N) {
        Clientes = Aloca<OPCHANDLE>();
        Erros = Aloca<HRESULT>();
        if (ComValores) {
            Valores = Aloca<VARIANT>();
            Qualidades = Aloca<WORD>();
            Horas = Aloca<FILETIME>();
        }
        // When any allocation fails Ok() is false, and every caller then returns without calling
        // the client back.
        FOk = Clientes && Erros && (!ComValores || (Valores && Qualidades && Horas));
        if (Valores)
            for (std::size_t I = 0; I < N; ++I)
                VariantInit(&Valores[I]);
    }
    // Values are cleared before the memory is freed, so variants that own strings or arrays
    // release them; CoTaskMemFree takes the null pointers of arrays never allocated.
    ~TArranjos() {
        if (Valores)
            for (std::size_t I = 0; I < FN; ++I)
                VariantClear(&Valores[I]);
        for (void* P : {static_cast<void*>(Clientes), static_cast<void*>(Erros), static_cast<void*>(Valores),
                        static_cast<void*>(Qualidades), static_cast<void*>(Horas)})
            CoTaskMemFree(P);
    }
    TArranjos(const TArranjos&) = delete;
    TArranjos& operator=(const TArranjos&) = delete;
    bool Ok() const { return FOk; }

    // Entry I from an item; the master quality falls to S_FALSE when its quality is not good.
    void DoItem(std::size_t I, const TOPCItem& Item, const FILETIME& Hora, HRESULT& Qualidade) {
        TOleVariant V;
        Item.Estado(Clientes[I], V, Qualidades[I]);
        V.CopyTo(&Valores[I]);
        Horas[I] = Hora;
        Erros[I] = S_OK;
        if (Qualidades[I] != OPC_QUALITY_GOOD)
            Qualidade = S_FALSE;
    }

    OPCHANDLE* Clientes = nullptr;
    HRESULT* Erros = nullptr;
    VARIANT* Valores = nullptr;
    WORD* Qualidades = nullptr;
    FILETIME* Horas = nullptr;

private:
    template <class T>
    T* Aloca() {
        // Zeroing leaves entries that are never filled, such as removed items, with handle 0 and
        // error S_OK unless the caller sets one.
        auto* P = static_cast<T*>(CoTaskMemAlloc(FN * sizeof(T)));
        if (P)
            std::memset(static_cast<void*>(P), 0, FN * sizeof(T));
        return P;
    }
    std::size_t FN;
    bool FOk = false;
};

} // namespace

TAsyncIO2::TAsyncIO2(TOPCGroup* G, TTipoPedido T, DWORD F, DWORD Tr)
    : Grupo(G), Fonte(F), Tipo(T), Transacao(Tr), CancelID(++UltimoCancelID) {}

void TAsyncIO2::Dispara(TDateTime Agora) {
    // With no data callback connected the request is dropped with no answer.
    TComPtr<IOPCDataCallback> Cb = Grupo->Callback();
    if (!Cb)
        return;
    if (Cancelado) {
        Cb->OnCancelComplete(Transacao, Grupo->HandleCliente());
        return;
    }
    const FILETIME Hora = DataParaFileTime(Agora);
    switch (Tipo) {
    case tpLeitura: DisparaLeitura(*Cb, Hora); break;
    // The write keeps the callback beyond this call, so it gets its own reference instead of a
    // plain reference.
    case tpEscrita: DisparaEscrita(Cb); break;
    case tpRefresh: DisparaRefresh(*Cb, Hora); break;
    case tpMudanca: DisparaMudanca(*Cb, Hora); break;
    }
}

void TAsyncIO2::DisparaLeitura(IOPCDataCallback& Cb, const FILETIME& Hora) {
    TArranjos A(Handles.size());
    if (!A.Ok())
        return;
    HRESULT Qualidade = S_OK, Erro = S_OK;
    TTabelaOPC* Tabela = TabelaOPC();
    for (std::size_t I = 0; I < Handles.size(); ++I) {
        TOPCItem* Item = Grupo->ItemDoHandle(Handles[I]);
        A.Horas[I] = Hora;
        if (!Item) { // removed since the request came
            // A removed item still gets a typed entry, so its value is reported as VT_I4 with a
            // zeroed payload.
            A.Valores[I].vt = VT_I4;
            A.Erros[I] = OPC_E_INVALIDHANDLE;
            Qualidade = Erro = S_FALSE;
            continue;
        }
        A.DoItem(I, *Item, Hora, Qualidade);
        // The client gets the value held before; the device's answer, read on the master's
        // thread, serves later reads when it comes, if the group and the item are still there.
        try {
            if (Tabela)
                Tabela->LeituraSincrona(Item->Indice, [Vida = Grupo->Vida(), G = Grupo, H = Handles[I]](
                                                          const TOleVariant& Valor) {
                    if (Vida.expired())
                        return;
                    if (TOPCItem* Lido = G->ItemDoHandle(H))
                        Lido->Valor = Valor;
                });
        } catch (...) {
        }
    }
    Cb.OnReadComplete(Transacao, Grupo->HandleCliente(), Qualidade, Erro, static_cast<DWORD>(Handles.size()),
                      A.Clientes, A.Valores, A.Qualidades, A.Horas, A.Erros);
}

namespace {

// An asynchronous write waiting for its items' answers.
struct TEscritaAssincrona {
    // Writes report only handles and errors, so no value arrays are allocated.
    explicit TEscritaAssincrona(std::size_t N) : A(N, false) {}
    TArranjos A;
    HRESULT Erro = S_OK;
    // Example: three writable items raise Faltam to 4. The three answers bring it to 1 and the
    // last Termina to 0, so the callback goes out once, even when the table answers inside the
    // loop.
    int Faltam = 1; // the items still to answer, and the write's own start
    TComPtr<IOPCDataCallback> Cb;
    std::weak_ptr<const int> Vida;
    DWORD Transacao = 0;
    OPCHANDLE Grupo = 0;
    DWORD N = 0;
    void Termina() {
        // Faltam is decremented first, so an expired group still counts the answer but sends
        // nothing.
        if (--Faltam > 0 || Vida.expired())
            return;
        try {
            Cb->OnWriteComplete(Transacao, Grupo, Erro, N, A.Clientes, A.Erros);
        } catch (...) {
            // A late answer runs from the main thread's queue: a failure of the client's ends here.
        }
    }
};

} // namespace

void TAsyncIO2::DisparaEscrita(TComPtr<IOPCDataCallback> Cb) {
    auto E = std::make_shared<TEscritaAssincrona>(Handles.size());
    TArranjos& A = E->A;
    if (!A.Ok())
        return;
    E->Cb = std::move(Cb);
    E->Vida = Grupo->Vida();
    E->Transacao = Transacao;
    E->Grupo = Grupo->HandleCliente();
    E->N = static_cast<DWORD>(Handles.size());
    TTabelaOPC* Tabela = TabelaOPC();
    for (std::size_t I = 0; I < Handles.size(); ++I) {
        TOPCItem* Item = Grupo->ItemDoHandle(Handles[I]);
        if (!Item) {
            A.Erros[I] = OPC_E_INVALIDHANDLE;
            E->Erro = S_FALSE;
            continue;
        }
        A.Clientes[I] = Item->HandleCliente;
        if (!Item->Gravavel) {
            A.Erros[I] = OPC_E_BADRIGHTS;
            E->Erro = S_FALSE;
        } else if (!Tabela) {
            A.Erros[I] = E_FAIL;
            E->Erro = S_FALSE;
        } else {
            ++E->Faltam;
            Tabela->EscreveItem(Item->Indice, Valores[I], [E, I](bool Escrito) {
                if (!Escrito) {
                    E->A.Erros[I] = E_FAIL;
                    E->Erro = S_FALSE;
                }
                E->Termina();
            });
        }
    }
    E->Termina();
}

void TAsyncIO2::DisparaRefresh(IOPCDataCallback& Cb, const FILETIME& Hora) {
    std::vector<TOPCItem*> Ativos;
    // A refresh covers only active items; an inactive item is not reported with an empty entry.
    for (auto& Item : Grupo->Itens())
        if (Item->Ativo)
            Ativos.push_back(Item.get());
    TArranjos A(Ativos.size());
    if (!A.Ok())
        return;
    // Only a refresh with a transaction from the device reloads the active items' values from the
    // table before they are sent.
    if (Transacao != 0 && Fonte == OPC_DS_DEVICE)
        if (TTabelaOPC* Tabela = TabelaOPC())
            for (TOPCItem* Item : Ativos)
                Item->Valor = Tabela->ValorDoItem(Item->Indice);
    HRESULT Qualidade = S_OK;
    for (std::size_t I = 0; I < Ativos.size(); ++I)
        A.DoItem(I, *Ativos[I], Hora, Qualidade);
    Cb.OnDataChange(Transacao, Grupo->HandleCliente(), Qualidade, S_OK, static_cast<DWORD>(Ativos.size()),
                    A.Clientes, A.Valores, A.Qualidades, A.Horas, A.Erros);
}

void TAsyncIO2::DisparaMudanca(IOPCDataCallback& Cb, const FILETIME& Hora) {
    TArranjos A(Posicoes.size());
    if (!A.Ok())
        return;
    const auto& Itens = Grupo->Itens();
    HRESULT Qualidade = S_OK;
    std::size_t N = 0;
    // Positions outside the current list are skipped. N counts only the entries filled, so
    // trailing zeroed entries are left out of the count but still freed.
    for (int P : Posicoes)
        if (P >= 0 && static_cast<std::size_t>(P) < Itens.size())
            A.DoItem(N++, *Itens[static_cast<std::size_t>(P)], Hora, Qualidade);
    try {
        Cb.OnDataChange(0, Grupo->HandleCliente(), Qualidade, S_OK, static_cast<DWORD>(N), A.Clientes, A.Valores,
                        A.Qualidades, A.Horas, A.Erros);
    } catch (...) {
    }
}
