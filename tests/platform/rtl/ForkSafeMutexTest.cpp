// A fork made while another thread holds one of the library's process-wide locks: the child
// finds each of them free (the fork handlers hold them across the fork), and the same work
// in the child ends instead of hanging for good.
#include "platform/rtl/Atoms.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Streams.h"

#include "tests/support/FileBytes.h"
#include "tests/support/Forks.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string Arquivo() { return (ZentTest::TestHome() / "aberto.dat").string(); }

bool AbreEFecha() {
    const int H = FileOpen(Arquivo(), fmOpenReadWrite | fmShareDenyNone);
    FileClose(H);
    return H >= 0;
}

bool GravaNoRegistro() {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (!Reg.OpenKey("Software\\Zent\\Forks", true))
        return false;
    Reg.WriteString("Valor", "x");
    return true;
}

bool UsaUmAtomo() {
    const ATOM A = GlobalAddAtom("zent.forks");
    return A != 0 && GlobalDeleteAtom(A) == 0;
}

TEST(ForkSafeMutexTest, AChildForkedWhileAThreadHoldsALockOfTheLibraryFindsItFree) {
    ZentTest::WriteFileBytes(Arquivo(), "dados");
    const struct {
        const char* Lock;
        std::function<bool()> Trabalho;
    } Casos[] = {
        {"the open files' share-lock table (FileOpen, FileClose)", AbreEFecha},
        {"the registry store's transactions", GravaNoRegistro},
        {"the atom table", UsaUmAtomo},
        {"the C library's local-time conversions (a file's date)", [] { return FileAge(Arquivo()) != -1; }},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Lock);
        ASSERT_TRUE(Caso.Trabalho());
        EXPECT_EQ(ZentTest::ChildrenThatFailedBesideAThread([&] { Caso.Trabalho(); }, Caso.Trabalho, 100), 0);
    }
}

} // namespace
