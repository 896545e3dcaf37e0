/*
 * Resolves a class name to a class identifier through the registry, and finds or starts the local
 * server that serves it. ConexaoDoServidor first reuses the connection this process keeps for the
 * endpoint in Conexoes, then tries to connect. Only then does it read LocalServer32, split it with
 * PalavrasDoComando and take the class's lock with Trava. It tries the connection once more,
 * starts the program with Inicia and polls for the endpoint. CoCreateInstanceLocal builds on it,
 * EsqueceConexoes empties the table, and PalavrasDoComando reads back the words ComandoDoServidor
 * writes.
 */
#include "platform/ipc/Ativacao.h"

#include "platform/ipc/Soquete.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SessionFolder.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/close_range.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads the default value of a key under HKEY_CLASSES_ROOT; the leading backslash makes the path
// start at that root. A key that cannot be opened gives an empty string, which PalavrasDoComando
// turns into no words.
AnsiString LeChave(const AnsiString& Chave) {
    TRegistry R;
    R.SetRootKey(HKEY_CLASSES_ROOT);
    if (!R.OpenKeyReadOnly("\\" + Chave))
        return {};
    return R.ReadString("");
}

// One connection per endpoint for the whole process, as a function-local static so the map exists
// at its first use.
std::map<std::string, std::shared_ptr<TConexao>>& Conexoes() {
    static std::map<std::string, std::shared_ptr<TConexao>> M;
    return M;
}

// The lock file of the class, held; -1 when it cannot be had in time.
int Trava(const std::string& Caminho, int EsperaMs) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. O_CLOEXEC
    // keeps the descriptor, and with it the lock, out of the program a started server executes.
    const int Fd = ::open(Caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0)
        return -1;
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaMs);
    // Polls every 10 ms so the wait can end at EsperaMs; for 15000 ms that is about 1500 attempts.
    // Closing the returned descriptor is what lets the lock go.
    while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= Fim) {
            ::close(Fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Fd;
}

// Starts the command with the embedding switch, detached from this process (it outlives
// the client and is never its zombie), on /dev/null and the log file: a server that kept the
// client's output would hold a pipe the client's caller reads to its end ("X=$(client)").
// False when it could not be started.
bool Inicia(const std::vector<std::string>& Palavras, const std::string& Log) {
    // execv does no PATH search, so the first word has to be the path of an executable file as
    // written.
    if (Palavras.empty() || ::access(Palavras[0].c_str(), X_OK) != 0)
        return false;
    // Argv points into the strings of Args, which stay alive until execv replaces the process.
    std::vector<std::string> Args = Palavras;
    Args.push_back("-Embedding");
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    int Canal[2];
    // The pipe tells whether exec ran. Both ends close on exec, so a successful execv leaves the
    // parent reading end of file, while a failed one writes errno first.
    if (::pipe2(Canal, O_CLOEXEC) != 0)
        return false;
    const pid_t Filho = ::fork();
    if (Filho < 0) {
        ::close(Canal[0]);
        ::close(Canal[1]);
        return false;
    }
    // setsid gives the child a new session with no controlling terminal. Its exit right after the
    // second fork leaves the grandchild reparented, so this process only reaps the short-lived
    // first child.
    if (Filho == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int Nulo = ::open("/dev/null", O_RDWR);
        int Saida = ::open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
        // When the log cannot be opened, output and errors go to /dev/null as well.
        if (Saida < 0)
            Saida = Nulo;
        if (Nulo >= 0)
            ::dup2(Nulo, 0);
        if (Saida >= 0) {
            ::dup2(Saida, 1);
            ::dup2(Saida, 2);
        }
        // Nothing else of the client goes with it (a pipe its caller reads, a socket).
        ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execv(Argv[0], Argv.data());
        const int E = errno;
        [[maybe_unused]] const ssize_t W = ::write(Canal[1], &E, sizeof E);
        ::_exit(127);
    }
    ::close(Canal[1]);
    int Status = 0;
    ::waitpid(Filho, &Status, 0);
    int Erro = 0;
    const ssize_t R = ::read(Canal[0], &Erro, sizeof Erro); // the end of the pipe: exec ran
    ::close(Canal[0]);
    // Zero bytes mean the write end closed on exec; four bytes are the errno of a failed execv.
    // The waitpid above reaps only the first child, which exits at once.
    return R <= 0;
}

} // namespace

// Example: the words /opt/srv and say "hi" give "/opt/srv" "say \"hi\"", each word quoted and the
// inner quote escaped.
std::string ComandoDoServidor(const std::vector<std::string>& Palavras) {
    std::string Texto;
    for (const std::string& P : Palavras) {
        if (!Texto.empty())
            Texto += ' ';
        Texto += '"';
        for (const char C : P) {
            if (C == '"' || C == '\\')
                Texto += '\\';
            Texto += C;
        }
        Texto += '"';
    }
    return Texto;
}

// A text starting with '/' that names an existing regular file is taken whole, so an unquoted path
// containing spaces still works.
std::vector<std::string> PalavrasDoComando(const std::string& Comando) {
    if (Comando.empty())
        return {};
    struct stat St {};
    if (Comando[0] == '/' && ::stat(Comando.c_str(), &St) == 0 && S_ISREG(St.st_mode))
        return {Comando};
    std::vector<std::string> Palavras;
    std::string Palavra;
    bool Dentro = false, Tem = false;
    // Outside quotes a backslash is an ordinary character; inside, it takes the next character
    // literally. A quote sets Tem, so "" gives an empty word, while runs of spaces give none.
    // Example: "/opt/s"  -x "a\"b" gives /opt/s, -x and a"b.
    for (std::size_t I = 0; I < Comando.size(); ++I) {
        const char C = Comando[I];
        if (Dentro && C == '\\' && I + 1 < Comando.size()) {
            Palavra += Comando[++I];
        } else if (C == '"') {
            Dentro = !Dentro;
            Tem = true;
        } else if (C == ' ' && !Dentro) {
            if (Tem)
                Palavras.push_back(std::move(Palavra));
            Palavra.clear();
            Tem = false;
        } else {
            Palavra += C;
            Tem = true;
        }
    }
    // A quote left open, including one whose closing quote was escaped, rejects the whole text.
    if (Dentro)
        return {};
    if (Tem)
        Palavras.push_back(std::move(Palavra));
    return Palavras;
}

std::string RegistroDoServidor(const std::string& Endpoint) { return Endpoint + ".log"; }

// A braced identifier is taken as it stands; anything else is looked up as a ProgID. A name with a
// backslash is refused so the lookup stays at <name>\Clsid directly under the root.
HRESULT ClasseDe(const AnsiString& Nome, CLSID& Classe) {
    if (StringToGUID(Nome, Classe))
        return S_OK;
    if (Nome.empty() || Nome.find('\\') != AnsiString::npos)
        return CO_E_CLASSSTRING;
    return StringToGUID(LeChave(Nome + "\\Clsid"), Classe) ? S_OK : CO_E_CLASSSTRING;
}

std::shared_ptr<TConexao> ConexaoDoServidor(const CLSID& Classe, HRESULT& Hr, const TOpcoesAtivacao& Opcoes) {
    std::string Endpoint;
    try {
        // EndpointDe throwing is reported as E_ACCESSDENIED.
        Endpoint = Ipc::EndpointDe(Classe);
    } catch (...) {
        Hr = E_ACCESSDENIED;
        return nullptr;
    }
    // A reference into the map: every assignment below updates the connection this process keeps,
    // a null one included when all attempts fail.
    auto& Guardada = Conexoes()[Endpoint];
    // A kept connection is reused only while it is live; a dropped one is replaced.
    if (Guardada && Guardada->Ligada()) {
        Hr = S_OK;
        return Guardada;
    }
    Guardada = Ipc::ConectaCliente(Endpoint);
    if (Guardada) {
        Hr = S_OK;
        return Guardada;
    }
    // LocalServer32 is read only after a direct connect fails, so a server already listening
    // serves the class whatever the registry holds.
    const std::vector<std::string> Comando =
        PalavrasDoComando(LeChave("CLSID\\" + GUIDToString(Classe) + "\\LocalServer32"));
    if (Comando.empty()) {
        Hr = REGDB_E_CLASSNOTREG;
        return nullptr;
    }
    if (!Opcoes.Inicia) {
        Hr = CO_E_SERVER_EXEC_FAILURE;
        return nullptr;
    }
    // The lock is held through the start and the wait. A second client blocked here retries the
    // connection only after the first has seen the endpoint or given up.
    const int Lock = Trava(Endpoint + ".lock", Opcoes.TravaMs);
    if (Lock < 0) {
        Hr = CO_E_SERVER_EXEC_FAILURE;
        return nullptr;
    }
    // Another client may have started it while this one waited for the lock.
    Guardada = Ipc::ConectaCliente(Endpoint);
    if (!Guardada && Inicia(Comando, RegistroDoServidor(Endpoint))) {
        // Polls every 20 ms; with EsperaMs at 10000 that is up to about 500 attempts.
        const auto Fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(Opcoes.EsperaMs);
        while (!(Guardada = Ipc::ConectaCliente(Endpoint)) && std::chrono::steady_clock::now() < Fim)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(Lock);
    // Closing the descriptor above released the lock whether or not a connection came.
    Hr = Guardada ? S_OK : CO_E_SERVER_EXEC_FAILURE;
    return Guardada;
}

// The output is cleared before anything else, so every failure after the null check leaves it
// null.
HRESULT CoCreateInstanceLocal(const CLSID& Classe, REFIID Iid, void** Objeto, const TOpcoesAtivacao& Opcoes) {
    if (!Objeto)
        return E_POINTER;
    *Objeto = nullptr;
    HRESULT Hr = S_OK;
    const auto C = ConexaoDoServidor(Classe, Hr, Opcoes);
    if (!C)
        return Hr;
    return C->CriaObjeto(Classe, Iid, Objeto);
}

void EsqueceConexoes() {
    // The map is moved out and cleared before any connection is closed, so code that Desliga sets
    // off and that reaches Conexoes finds it empty; clear leaves the moved-from map empty.
    auto M = std::move(Conexoes());
    Conexoes().clear();
    for (auto& [E, C] : M)
        if (C)
            C->Desliga();
}
