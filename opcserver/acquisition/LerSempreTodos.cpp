// The reader threads. Sound where the original was not:
// - a write to a device is made by its channel's thread, between two of its reads, so the
//   window never waits for a read to end and a read and a write never meet in one copy; a
//   write the thread did not come to within the wait fails instead of being made late;
// - a thread's last step stops only its own channel's rows: another channel's copy may
//   still be inside a read on its own thread;
// - a failure that escapes a thread's loop still stops its channel and is reported;
// - the driver settings block takes the form's values before the configure calls too, so a
//   driver that takes them there reads with them from its first pass of the first start;
// - a "VAR" row, which no driver reads, leaves the error flag as the last read set it, and so
//   does a row without a driver (the original read it and failed: status 5).
#include "opcserver/acquisition/LerSempreTodos.h"

#include "opcserver/acquisition/MODBUS1.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FloatParse.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <chrono>

namespace {

// Rows of the thread's value table (1 to 6003; rows past the published 6000 are never read).
constexpr int LinhasDoThread = 6003;

// The value a failed read leaves, by the first character of the row's "Tipo".
bool ValorDeErro(const AnsiString& Tipo, double& Valor) {
    switch (Tipo.empty() ? '\0' : Tipo[0]) {
    case '2': Valor = -32768; return true;
    case '3': Valor = -2147483647; return true;
    case '4': Valor = MarcadorSemValor; return true;
    default: return false;
    }
}

// A written value as the "Valor" cell gives it back: its first "," read as ".".
bool TextoParaValor(AnsiString Texto, double& Valor) {
    if (const std::size_t Virgula = Texto.find(','); Virgula != AnsiString::npos)
        Texto[Virgula] = '.';
    return TryStrToFloat(Texto, Valor);
}

// The driver settings the form's edits give.
void TomaOpcoes(TConfigDriver& Config, const TItensLeitura::TOpcoes& Opcoes) {
    Config.Tempo = Opcoes.Tempo;
    Config.TimeOut = Opcoes.TimeOut;
    Config.RI = Opcoes.RI;
    Config.Reset = Opcoes.Reset;
    Config.Tentativas = Opcoes.Tentativas;
}

AnsiString MensagemDe(std::exception_ptr Erro) {
    try {
        std::rethrow_exception(Erro);
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
        return "Erro desconhecido";
    }
}

} // namespace

bool TemDispositivo(const AnsiString& Driver) {
    return Driver != "VAR" && !Trim(Driver).empty();
}

bool TipoNumerico(const AnsiString& Tipo) {
    return !Tipo.empty() && Tipo[0] >= '2' && Tipo[0] <= '5';
}

// TLerSempreTodos --------------------------------------------------------------------------

TLerSempreTodos::TLerSempreTodos(TLeitura& Leitura, AnsiString Canal)
    : FLeitura(Leitura), FCanal(std::move(Canal)), FValores(LinhasDoThread + 1), FMarcados(LinhasDoThread + 1, 0) {}

TLerSempreTodos::~TLerSempreTodos() {
    Terminate();
    FAcorda.SetEvent();
    WaitFor(); // before the fields go: the thread may still be in its last steps
    for (TEscrita& E : FEscritas)
        QueueOnMainThread([R = std::move(E.Resposta)] {
            if (R)
                R(false);
        });
}

void TLerSempreTodos::Escreve(TEscrita Escrita) {
    FEscritas.push_back(std::move(Escrita));
    FHaEscritas = true;
    FAcorda.SetEvent();
}

void TLerSempreTodos::FazEscritas() {
    while (FHaEscritas && !Terminated() && !FLeitura.Parar) {
        TEscrita E;
        bool Tem = false;
        Synchronize([&] {
            if (!FEscritas.empty()) {
                E = std::move(FEscritas.front());
                FEscritas.pop_front();
                Tem = true;
            }
            FHaEscritas = !FEscritas.empty();
        });
        if (!Tem)
            return;
        const bool NoTempo = std::chrono::steady_clock::now() - E.Pedida <=
                             std::chrono::milliseconds(FLeitura.EsperaEscrita);
        if (NoTempo) {
            try {
                FLeitura.Drivers().EscreveDriver(E.No, E.Parametro, E.Param2, E.Valor, E.Config, E.Driver);
            } catch (...) {
                // The driver's write raised: the value went nowhere, and the client is told.
                QueueOnMainThread([R = std::move(E.Resposta)] {
                    if (R)
                        R(false);
                });
                continue;
            }
        }
        QueueOnMainThread([R = std::move(E.Resposta), NoTempo] {
            if (R)
                R(NoTempo);
        });
    }
}

void TLerSempreTodos::Aguarda(int Ms) {
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    for (;;) {
        const auto Falta = std::chrono::duration_cast<std::chrono::milliseconds>(Fim - std::chrono::steady_clock::now());
        if (Falta.count() <= 0 || !FAcorda.WaitFor(static_cast<std::uint32_t>(Falta.count())))
            return;
        if (Terminated() || FLeitura.Parar)
            return;
        FazEscritas();
    }
}

void TLerSempreTodos::DefineValor(int Linha, double V) {
    if (Linha >= 1 && Linha <= LinhasDoThread)
        FValores[static_cast<std::size_t>(Linha)].store(V);
}

double TLerSempreTodos::ValorDe(int Linha) const {
    return Linha >= 1 && Linha <= LinhasDoThread ? FValores[static_cast<std::size_t>(Linha)].load() : MarcadorSemValor;
}

void TLerSempreTodos::Execute() {
    Ocupado = false;
    std::exception_ptr Falha;
    try {
        Synchronize([this] { FLimite = std::clamp(FLeitura.Itens().N(), 0, LinhasLeitura) + 1; });
        for (int R = 1; R < FLimite; ++R)
            FValores[static_cast<std::size_t>(R)].store(MarcadorSemValor);
        Synchronize([this] { PublicaValores(); });
        while (!Terminated() && !FLeitura.Parar) {
            // A pass that read nothing has nothing to publish: the thread waits for the marks
            // of the servers' next tick instead of publishing again after the interval (a
            // channel of folders, or nothing asked for in selective mode, would keep the
            // main thread busy hundreds of times a second). So does a pass whose every read
            // failed: a port that does not open fails at once, again and again.
            const bool Leu = Passa();
            FazEscritas();
            const int Pausa = Leu ? FIntervalo : std::max(FIntervalo, PausaSemLeitura);
            if (Pausa > 0)
                Aguarda(Pausa);
            else if (Pausa == 0)
                Sleep(0);
            Synchronize([this] { PublicaValores(); });
        }
    } catch (...) {
        Falha = std::current_exception();
    }
    try {
        Synchronize([this] { FinalizaCanal(); });
    } catch (...) {
        if (!Falha)
            Falha = std::current_exception();
    }
    try {
        if (Falha)
            Synchronize([&] { FLeitura.Itens().FalhaNaLeitura(FCanal, MensagemDe(Falha)); });
    } catch (...) {
        // Nothing more can be told from here; the thread ends all the same.
    }
}

bool TLerSempreTodos::Passa() {
    bool Leu = false;
    try {
        for (int R = 1; R < FLimite; ++R) {
            if (FConfig[static_cast<std::size_t>(R)] != FCanal)
                continue;
            FazEscritas();
            Leu = LeLinha(R) || Leu;
            if (Terminated() || FLeitura.Parar)
                break;
        }
    } catch (...) {
        // A failure ends the pass only; the values go out as they are.
        Leu = true;
    }
    return Leu;
}

bool TLerSempreTodos::LeLinha(int R) {
    const auto I = static_cast<std::size_t>(R);
    bool Lido = false, Respondeu = false;
    const int Node = StrToIntDef(FNo[I], 2);
    if (!FSeletivo || FMarcados[I] == 1) {
        Ocupado = true;
        {
            std::int32_t Status = 0;
            try {
                if (TemDispositivo(FDriver[I])) {
                    FValores[I].store(FLeitura.Drivers().LeDriver(Node, FParametro[I], FParam2[I], FDriver[I], FCanal, Status));
                    Lido = true;
                }
            } catch (...) {
                Ocupado = false;
                FLeitura.ErroLeitura = false;
                throw;
            }
            Ocupado = false;
            // The flag tells how the last driver read went: a row of no device reads nothing
            // and leaves it, else a folder after a failing row would hide the failure (and a
            // text row of no driver would show as one).
            if (Lido)
                FLeitura.ErroLeitura = Status != 0;
            Respondeu = Status == 0;
            if (Lido && Status != 0) {
                double Erro;
                if (ValorDeErro(FTipo[I], Erro))
                    FValores[I].store(Erro);
            }
        }
    }
    if (!FManter && FSeletivo && FMarcados[I] == 0)
        FValores[I].store(MarcadorSemValor);
    return Lido && Respondeu;
}

void TLerSempreTodos::PublicaValores() {
    try {
        TItensLeitura& Itens = FLeitura.Itens();
        const TItensLeitura::TOpcoes Opcoes = Itens.Opcoes();
        FSeletivo = Opcoes.Seletivo;
        FManter = Opcoes.ManterUltimo;
        auto& Lidos = Itens.ValoresLidos();
        for (int R = 1; R < FLimite; ++R) {
            if (Itens.Celula(TItensLeitura::Config, R) != FCanal)
                continue;
            const auto I = static_cast<std::size_t>(R);
            Lidos[I] = FValores[I].load();
            if (FSeletivo) {
                FMarcados[I] = Itens.Celula(TItensLeitura::Seletivo, R).empty() ? 0 : 1;
                Itens.DefineCelula(TItensLeitura::Seletivo, R, "");
            }
        }
        Itens.MostraValores(FLeitura.ErroLeitura);
        TomaOpcoes(FLeitura.Drivers().Config, Opcoes);
        FIntervalo = Opcoes.Intervalo;
        TiraRetratos();
    } catch (...) {
        // The rest of this publication is skipped; the next one tries again.
    }
}

void TLerSempreTodos::TiraRetratos() {
    TItensLeitura& Itens = FLeitura.Itens();
    const auto Linhas = static_cast<std::size_t>(FLimite);
    for (auto* Coluna : {&FParametro, &FNo, &FParam2, &FDriver, &FConfig, &FTipo})
        Coluna->resize(Linhas);
    for (int R = 1; R < FLimite; ++R) {
        const auto I = static_cast<std::size_t>(R);
        FParametro[I] = Itens.Celula(TItensLeitura::Parametro, R);
        FNo[I] = Itens.Celula(TItensLeitura::No, R);
        FParam2[I] = Itens.Celula(TItensLeitura::Param2, R);
        FDriver[I] = Itens.Celula(TItensLeitura::Driver, R);
        FConfig[I] = Itens.Celula(TItensLeitura::Config, R);
        FTipo[I] = Itens.Celula(TItensLeitura::Tipo, R);
    }
}

void TLerSempreTodos::FinalizaCanal() {
    TItensLeitura& Itens = FLeitura.Itens();
    const int N = std::min(Itens.N(), LinhasLeitura);
    for (int R = 1; R < N; ++R) {
        const AnsiString Config = Itens.Celula(TItensLeitura::Config, R);
        if (Config == FCanal)
            FLeitura.Drivers().FinalizaDriver(Itens.Celula(TItensLeitura::Driver, R), Config);
    }
}

// TLeitura -----------------------------------------------------------------------------------

TLeitura::TLeitura(TItensLeitura& Itens, AnsiString DriverOrigem) : FItens(Itens), FDrivers(std::move(DriverOrigem)) {}

TLeitura::~TLeitura() {
    ParaLeitura();
}

void TLeitura::IniciaLeitura() {
    if (!FThreads.empty())
        ParaLeitura(); // never two sets of threads on the same copies
    FItens.Ampulheta(true);
    const int N = std::min(FItens.N(), LinhasLeitura);
    std::vector<AnsiString> Canais;
    for (int R = 1; R < N; ++R) {
        AnsiString Canal = Trim(UpperCase(FItens.Celula(TItensLeitura::Config, R)));
        if (std::find(Canais.begin(), Canais.end(), Canal) == Canais.end())
            Canais.push_back(std::move(Canal));
    }
    if (Canais.empty()) {
        FItens.Ampulheta(false);
        return;
    }
    Parar = false;
    for (const AnsiString& Canal : Canais) {
        FThreads.push_back(std::make_unique<TLerSempreTodos>(*this, Canal));
        FDrivers.CanalDoDriver(true, Canal);
    }
    // The threads publish (and so copy the settings) only once they run.
    TomaOpcoes(FDrivers.Config, FItens.Opcoes());
    for (int R = 1; R < N; ++R)
        FDrivers.ConfiguraDriver(FItens.Celula(TItensLeitura::Driver, R), FItens.Celula(TItensLeitura::Config, R));
    FItens.Ampulheta(false);
    for (auto& T : FThreads) {
        T->Resume();
        Sleep(30);
    }
}

void TLeitura::ParaLeitura() {
    Parar = true;
    for (auto& T : FThreads) {
        T->Terminate();
        T->WaitFor(); // serves the thread's last, synchronised steps
        T.reset();
    }
    FThreads.clear();
    FDrivers.LiberaDrivers();
}

void TLeitura::EscreveItem(int Linha, const AnsiString& Texto, TRespostaEscrita Resposta) {
    double X = 0;
    const bool Numero = TextoParaValor(Texto, X);
    const AnsiString Driver = FItens.Celula(TItensLeitura::Driver, Linha);
    const bool SemDispositivo = !TemDispositivo(Driver);
    const bool Numerico = TipoNumerico(FItens.Celula(TItensLeitura::Tipo, Linha));
    // A text that is no number must not reach the device as 0, nor a number's cell; a text
    // item's value is its text, kept as sent ("007" stays "007").
    if (!Numero && (Numerico || !SemDispositivo)) {
        Resposta(false);
        return;
    }
    FItens.DefineCelula(TItensLeitura::Valor, Linha, Numerico ? FloatToStr(X) : Texto);
    const AnsiString Config = FItens.Celula(TItensLeitura::Config, Linha);
    const bool Buffer = FItens.Opcoes().SetPointBuffer;
    TLerSempreTodos* DoCanal = nullptr;
    for (std::size_t I = 0; I < FThreads.size(); ++I) {
        TLerSempreTodos& T = *FThreads[I];
        if (!DoCanal && static_cast<int>(I) < FDrivers.Total() && FDrivers.Nome(static_cast<int>(I)) == Config)
            DoCanal = &T;
        if (Buffer && Numero)
            T.DefineValor(Linha, X);
    }
    // No channel being read has this row's text: no driver copy could take the value.
    if (SemDispositivo || !DoCanal) {
        Resposta(true);
        return;
    }
    TLerSempreTodos::TEscrita E;
    E.No = StrToIntDef(FItens.Celula(TItensLeitura::No, Linha), 2);
    E.Parametro = FItens.Celula(TItensLeitura::Parametro, Linha);
    E.Param2 = FItens.Celula(TItensLeitura::Param2, Linha);
    E.Config = Config;
    E.Driver = Driver;
    E.Valor = X;
    E.Pedida = std::chrono::steady_clock::now();
    E.Resposta = std::move(Resposta);
    DoCanal->Escreve(std::move(E));
}
