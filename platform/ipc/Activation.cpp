/*
 * Finds or starts the local server process of a registered class and hands back a connection to
 * it. ClassOf turns a GUID text or a class name into a CLSID through HKEY_CLASSES_ROOT.
 * ServerConnection reuses a cached connection per endpoint, else tries to connect; failing that,
 * it reads the class's LocalServer32 command, takes a per-endpoint lock file, tries again and only
 * then starts the server with -Embedding, polling until it answers or WaitMs runs out.
 * CoCreateInstanceLocal asks that connection for the object, and ForgetConnections disconnects and
 * drops every cached one. ServerCommand and CommandWords quote and split a command the same way.
 */
#include "platform/ipc/Activation.h"

#include "platform/ipc/Socket.h"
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

AnsiString ReadKey(const AnsiString& Key) {
    TRegistry R;
    R.SetRootKey(HKEY_CLASSES_ROOT);
    // A missing key gives an empty string, which callers treat as nothing registered.
    if (!R.OpenKeyReadOnly("\\" + Key))
        return {};
    return R.ReadString("");
}

// Keyed by endpoint; an entry stays in the map even when it holds no connection after a failed
// attempt.
std::map<std::string, std::shared_ptr<TConnection>>& Connections() {
    static std::map<std::string, std::shared_ptr<TConnection>> M;
    return M;
}

// The lock file of the class, held; -1 when it cannot be had in time.
int TakeLock(const std::string& Path, int WaitMs) {
    // O_NOFOLLOW refuses a symbolic link at the lock path; the file is made readable and writable
    // by its owner only.
    const int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0)
        return -1;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    // Tries the lock without blocking every 10 ms until the deadline; with WaitMs 0 or less there
    // is exactly one try.
    while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= Deadline) {
            ::close(Fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The lock lasts while this descriptor is open; closing it releases the lock.
    return Fd;
}

// Starts the command with the embedding switch, detached from this process (it outlives
// the client and is never its zombie), on /dev/null and the log file: a server that kept the
// client's output would hold a pipe the client's caller reads to its end ("X=$(client)").
// False when it could not be started.
bool StartServer(const std::vector<std::string>& Words, const std::string& Log) {
    // The first word must name an executable file; execv uses it as given, with no PATH search.
    if (Words.empty() || ::access(Words[0].c_str(), X_OK) != 0)
        return false;
    std::vector<std::string> Args = Words;
    Args.push_back("-Embedding");
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    // The write end closes on a successful exec, so the parent reads end of file; a failed exec
    // writes its errno here instead.
    int Pipe[2];
    if (::pipe2(Pipe, O_CLOEXEC) != 0)
        return false;
    const pid_t Child = ::fork();
    if (Child < 0) {
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        return false;
    }
    if (Child == 0) {
        ::setsid();
        // Double fork: the intermediate process exits at once, so the waitpid below returns
        // promptly and the server, in its own session from setsid, is not this process's child.
        if (::fork() != 0)
            ::_exit(0);
        const int Null = ::open("/dev/null", O_RDWR);
        int Output = ::open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
        if (Output < 0)
            Output = Null;
        if (Null >= 0)
            ::dup2(Null, 0);
        if (Output >= 0) {
            ::dup2(Output, 1);
            ::dup2(Output, 2);
        }
        // Nothing else of the client goes with it (a pipe its caller reads, a socket).
        ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execv(Argv[0], Argv.data());
        // errno is saved before the write can change it.
        const int E = errno;
        [[maybe_unused]] const ssize_t W = ::write(Pipe[1], &E, sizeof E);
        ::_exit(127);
    }
    ::close(Pipe[1]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    int Error = 0;
    const ssize_t R = ::read(Pipe[0], &Error, sizeof Error); // the end of the pipe: exec ran
    ::close(Pipe[0]);
    // 0 (end of file) means exec ran; a count above 0 is the child's errno. A failed read also
    // counts as started.
    return R <= 0;
}

} // namespace

std::string ServerCommand(const std::vector<std::string>& Words) {
    std::string Text;
    for (const std::string& P : Words) {
        if (!Text.empty())
            Text += ' ';
        Text += '"';
        for (const char C : P) {
            if (C == '"' || C == '\\')
                Text += '\\';
            Text += C;
        }
        Text += '"';
    }
    return Text;
}

std::vector<std::string> CommandWords(const std::string& Command) {
    if (Command.empty())
        return {};
    struct stat St {};
    // An absolute path to an existing regular file is taken whole, so an unquoted path with spaces
    // still works.
    if (Command[0] == '/' && ::stat(Command.c_str(), &St) == 0 && S_ISREG(St.st_mode))
        return {Command};
    std::vector<std::string> Words;
    std::string Word;
    bool Quoted = false, Started = false;
    for (std::size_t I = 0; I < Command.size(); ++I) {
        const char C = Command[I];
        // A backslash escapes the next character only inside quotes; outside them it is copied as
        // it stands.
        if (Quoted && C == '\\' && I + 1 < Command.size()) {
            Word += Command[++I];
        } else if (C == '"') {
            Quoted = !Quoted;
            // A quote marks the word as started, so "" gives an empty word.
            Started = true;
        } else if (C == ' ' && !Quoted) {
            if (Started)
                Words.push_back(std::move(Word));
            Word.clear();
            Started = false;
        } else {
            Word += C;
            Started = true;
        }
    }
    // An unclosed quote gives an empty list, which ServerConnection reports as
    // REGDB_E_CLASSNOTREG.
    if (Quoted)
        return {};
    if (Started)
        Words.push_back(std::move(Word));
    return Words;
}

std::string ServerLog(const std::string& Endpoint) { return Endpoint + ".log"; }

HRESULT ClassOf(const AnsiString& Name, CLSID& Clsid) {
    if (StringToGUID(Name, Clsid))
        return S_OK;
    // A backslash would make the name reach keys below other entries, so it is refused.
    if (Name.empty() || Name.find('\\') != AnsiString::npos)
        return CO_E_CLASSSTRING;
    return StringToGUID(ReadKey(Name + "\\Clsid"), Clsid) ? S_OK : CO_E_CLASSSTRING;
}

std::shared_ptr<TConnection> ServerConnection(const CLSID& Clsid, HRESULT& Hr, const TActivationOptions& Options) {
    std::string Endpoint;
    try {
        Endpoint = Ipc::EndpointOf(Clsid);
    } catch (...) {
        // A failing EndpointOf is reported as access denied.
        Hr = E_ACCESSDENIED;
        return nullptr;
    }
    // operator[] inserts an empty entry on first use; Kept refers into the map, so each assignment
    // below updates the cache.
    auto& Kept = Connections()[Endpoint];
    // A cached connection is reused only while it still reports being connected.
    if (Kept && Kept->Connected()) {
        Hr = S_OK;
        return Kept;
    }
    Kept = Ipc::ConnectClient(Endpoint);
    if (Kept) {
        Hr = S_OK;
        return Kept;
    }
    // The registry is read only after connecting failed, so a server already running is reached
    // without its registration being checked.
    const std::vector<std::string> Command = CommandWords(ReadKey("CLSID\\" + GUIDToString(Clsid) + "\\LocalServer32"));
    if (Command.empty()) {
        Hr = REGDB_E_CLASSNOTREG;
        return nullptr;
    }
    // With Start off, only servers already running can answer.
    if (!Options.Start) {
        Hr = CO_E_SERVER_EXEC_FAILURE;
        return nullptr;
    }
    const int Lock = TakeLock(Endpoint + ".lock", Options.LockMs);
    if (Lock < 0) {
        Hr = CO_E_SERVER_EXEC_FAILURE;
        return nullptr;
    }
    // Another client may have started it while this one waited for the lock.
    Kept = Ipc::ConnectClient(Endpoint);
    // A server that could not be started skips the wait and gives CO_E_SERVER_EXEC_FAILURE.
    if (!Kept && StartServer(Command, ServerLog(Endpoint))) {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Options.WaitMs);
        // Polls every 20 ms until the server accepts or WaitMs has passed.
        while (!(Kept = Ipc::ConnectClient(Endpoint)) && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(Lock);
    Hr = Kept ? S_OK : CO_E_SERVER_EXEC_FAILURE;
    return Kept;
}

HRESULT CoCreateInstanceLocal(const CLSID& Clsid, REFIID Iid, void** Object, const TActivationOptions& Options) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    HRESULT Hr = S_OK;
    const auto C = ServerConnection(Clsid, Hr, Options);
    if (!C)
        return Hr;
    return C->CreateObject(Clsid, Iid, Object);
}

void ForgetConnections() {
    // The moved-from map is left valid but unspecified, so it is cleared explicitly before each
    // kept connection is disconnected.
    auto M = std::move(Connections());
    Connections().clear();
    for (auto& [E, C] : M)
        if (C)
            C->Disconnect();
}
