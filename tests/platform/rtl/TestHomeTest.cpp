// Each test runs in a temporary home of its own.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::filesystem::path FirstHome;

TEST(TestHomeTest, PointsEveryFolderVariableIntoTheTestsHome) {
    const auto& Home = ZentTest::TestHome();
    ASSERT_FALSE(Home.empty());
    FirstHome = Home;
    for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                             "ZENT_HOME", "ZENT_WINDIR", "ZENT_REGISTRY", "ZENT_ROOT"}) {
        SCOPED_TRACE(Name);
        const char* Value = std::getenv(Name);
        ASSERT_NE(Value, nullptr);
        EXPECT_EQ(std::string(Value).rfind(Home.string(), 0), 0u);
        EXPECT_TRUE(std::filesystem::is_directory(Value));
    }
}

TEST(TestHomeTest, TheNextTestGetsAFreshHome) {
    EXPECT_NE(ZentTest::TestHome(), FirstHome);
    if (!FirstHome.empty()) {
        EXPECT_FALSE(std::filesystem::exists(FirstHome)) << "the earlier home was not removed";
    }
}

} // namespace
