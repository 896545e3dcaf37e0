// WSAAsyncSelect: the network events of a socket posted to a window as messages from the
// message loop, WParam the socket and LParam the event in the low word, the error in the high.
#pragma once

#include "platform/gui/Messages.h"

#include <cstdint>

// Events is a set of FD_* bits; an empty set stops the messages. Like Winsock it makes the
// socket non-blocking. After FD_READ no other FD_READ comes until the data has been received;
// FD_CONNECT comes once, followed by FD_WRITE when the connection was made; FD_CLOSE once.
// 0 on success, SOCKET_ERROR (-1) with WSAGetLastError set otherwise.
int WSAAsyncSelect(int Socket, HWND Window, std::uint32_t Msg, long Events);

constexpr std::intptr_t WSAMakeSelectReply(int Event, int Error) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(Error) << 16) |
                                      (static_cast<std::uint32_t>(Event) & 0xFFFF));
}
constexpr int WSAGetSelectEvent(std::intptr_t LParam) {
    return static_cast<int>(static_cast<std::uint32_t>(LParam) & 0xFFFF);
}
constexpr int WSAGetSelectError(std::intptr_t LParam) {
    return static_cast<int>((static_cast<std::uint32_t>(LParam) >> 16) & 0xFFFF);
}
