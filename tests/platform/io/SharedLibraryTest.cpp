// The loader: a real module built beside the tests is loaded, called and unloaded.
#include "platform/io/SharedLibrary.h"

#include <gtest/gtest.h>

namespace {

using NextFunction = int (*)();

// A freshly loaded module's counter starts at zero, so the first two calls return 1 and 2; an
// absent symbol yields null without spoiling the handle.
TEST(SharedLibraryTest, LoadsCallsAndReportsFailures) {
    SharedLibrary Library = SharedLibrary::Open(ZENT_TEST_MODULE);
    ASSERT_TRUE(Library) << Library.Error();
    auto Next = reinterpret_cast<NextFunction>(Library.Symbol("ZentTestNext"));
    ASSERT_NE(Next, nullptr);
    EXPECT_EQ(Next(), 1);
    EXPECT_EQ(Next(), 2);
    EXPECT_EQ(Library.Symbol("NoSuchFunction"), nullptr);

    // Moving hands the open module to Moved and leaves Library empty, so only Moved closes it.
    SharedLibrary Moved = std::move(Library);
    EXPECT_FALSE(Library);
    EXPECT_TRUE(Moved);

    // A failed open still gives an object: it tests false, its error text names the path, and
    // Symbol on it returns null.
    SharedLibrary Missing = SharedLibrary::Open("/no/such/module.so");
    EXPECT_FALSE(Missing);
    EXPECT_NE(Missing.Error().find("module.so"), std::string::npos) << Missing.Error();
    EXPECT_EQ(Missing.Symbol("x"), nullptr);
}

TEST(SharedLibraryTest, ALoadedModuleIsSharedAndNotUnloadedByAnotherHolder) {
    SharedLibrary First = SharedLibrary::Open(ZENT_TEST_MODULE);
    ASSERT_TRUE(First);
    auto Next = reinterpret_cast<NextFunction>(First.Symbol("ZentTestNext"));
    EXPECT_EQ(Next(), 1);

    // Loading an already open path reaches the same copy, so its counter goes on to 2; freeing
    // this extra reference must not unload the copy First holds, which the next call returning 3
    // shows.
    void* Module = SharedLibrary::LoadModule(ZENT_TEST_MODULE);
    ASSERT_NE(Module, nullptr);
    auto Same = reinterpret_cast<NextFunction>(SharedLibrary::ModuleSymbol(Module, "ZentTestNext"));
    EXPECT_EQ(Same(), 2) << "the module already loaded answers, with its state";
    EXPECT_TRUE(SharedLibrary::FreeModule(Module));
    EXPECT_EQ(Next(), 3) << "freeing the second reference left the first holder's module";

    // Null or empty paths and a null module are refused rather than crashing.
    EXPECT_EQ(SharedLibrary::LoadModule(nullptr), nullptr);
    EXPECT_EQ(SharedLibrary::LoadModule(""), nullptr);
    EXPECT_FALSE(SharedLibrary::FreeModule(nullptr));
    EXPECT_EQ(SharedLibrary::ModuleSymbol(nullptr, "x"), nullptr);
}

} // namespace
