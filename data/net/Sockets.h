// TSockets: the TCP client of the server link. It resolves a host and a port, connects, sends
// a whole text in one call and receives into a text, either with the network events posted to
// its window (NonBlocking) or with blocking calls that give up after Timeout seconds.
#pragma once

#include "platform/gui/WinControl.h"
#include "platform/rtl/AnsiString.h"

#include <functional>

using TSocketEvent = std::function<void(TObject* Sender, int Socket)>;
using TSocketErrorEvent =
    std::function<void(TObject* Sender, int Socket, int Error, const AnsiString& Msg)>;

// The message the network events arrive with (WM_USER+75).
constexpr std::uint32_t WM_SOCKETEVENT = WM_USER + 75;

// "Error <n> in function <name>" CR LF and the error's text.
AnsiString SocketErrorMessage(int Error, const AnsiString& FunctionName);

class TSockets : public TWinControl {
public:
    explicit TSockets(TComponent* AOwner);
    ~TSockets() override;

    int MaximumReceiveLength = 8192;
    AnsiString IPAddr;
    AnsiString Port;
    bool NonBlocking = true;
    int Timeout = 5;

    TSocketEvent OnDataAvailable;
    TSocketEvent OnDataNeeded;
    TSocketEvent OnSessionClosed;
    TSocketEvent OnSessionAvailable;
    TSocketEvent OnSessionConnected;
    TSocketErrorEvent OnErrorOccurred;

    int Socket = -1;
    int ListenSocket = -1;
    bool Connected = false;
    int DataArrived = 0;
    bool BindLocalPort = false;
    bool AutoRead = false;
    AnsiString ReceivedText;

    void SConnect();
    void SetText(const AnsiString& Text);
    void GetText(AnsiString& Text);
    void GetString(int ASocket, AnsiString& Text);
    void ReadAllText(AnsiString& Text);
    bool WaitForData();
    void Disconnect();
    void CancelListen();
    void SocketError(int ASocket, const AnsiString& FunctionName, int Error);
    static void ErrorText(int Error, AnsiString& Text);

    void WndProc(TMessage& Message) override;

private:
    int Receive(int ASocket, const AnsiString& FunctionName, AnsiString& Text);
    void BeginGuard() const;
    void EndGuard();
    void BlockingCallTimedOut();
    void SocketEventMessage(const TMessage& Message);
    bool FStarted = false;
};
