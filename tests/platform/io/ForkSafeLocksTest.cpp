// A fork made while another thread holds one of this layer's process-wide locks: the child
// finds it free (the fork handlers hold it across the fork) and its own use of it ends.
#include "platform/io/SerialPort.h"
#include "platform/io/WinSk.h"

#include "tests/support/Forks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

bool FazEFechaUmSocket() {
    const SOCKET S = WSASocket(0);
    return S != INVALID_SOCKET && WSACloseSocket(S) == 0;
}

// The timeouts' table is looked up under its lock, a port of this layer or not.
bool PerguntaOsTempos() {
    TCommTimeouts T;
    return !SerialGetTimeouts(-1, T);
}

TEST(ForkSafeLocksTest, AChildForkedWhileAThreadHoldsALockOfTheLayerFindsItFree) {
    ASSERT_EQ(WSAStartup(0x0101), 0);
    const struct {
        const char* Lock;
        std::function<bool()> Trabalho;
    } Casos[] = {
        {"the open sockets' list", FazEFechaUmSocket},
        {"the serial ports' timeouts", PerguntaOsTempos},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Lock);
        ASSERT_TRUE(Caso.Trabalho());
        EXPECT_EQ(ZentTest::ChildrenThatFailedBesideAThread([&] { Caso.Trabalho(); }, Caso.Trabalho, 100), 0);
    }
    WSACleanup();
}

} // namespace
