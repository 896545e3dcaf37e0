// The per-test home: made before each test starts, removed after it ends.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ZentTest {
namespace {

std::filesystem::path CurrentHome;

void SetVariable(const char* Name, const std::filesystem::path& Value) {
    ::setenv(Name, Value.c_str(), 1);
}

std::filesystem::path MakeTemporaryFolder() {
    const char* Base = std::getenv("TMPDIR");
    std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/zent-test-XXXXXX";
    if (!::mkdtemp(Pattern.data()))
        throw std::runtime_error("cannot make a temporary folder for the test");
    return Pattern;
}

class TestHomeListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        CurrentHome = MakeTemporaryFolder();
        namespace fs = std::filesystem;
        const struct {
            const char* Name;
            const char* Folder;
        } Folders[] = {
            {"HOME", ""},
            {"XDG_CONFIG_HOME", ".config"},
            {"XDG_DATA_HOME", ".local/share"},
            {"XDG_RUNTIME_DIR", "run"},
            {"ZENT_HOME", "app"},
            {"ZENT_WINDIR", "windows"},
            {"ZENT_REGISTRY", "registry"},
            {"ZENT_ROOT", "root"},
        };
        for (const auto& Folder : Folders) {
            const fs::path Path = CurrentHome / Folder.Folder;
            fs::create_directories(Path);
            SetVariable(Folder.Name, Path);
        }
        fs::permissions(CurrentHome / "run", fs::perms::owner_all, fs::perm_options::replace);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        std::error_code Ignored;
        std::filesystem::remove_all(CurrentHome, Ignored);
        CurrentHome.clear();
    }
};

} // namespace

const std::filesystem::path& TestHome() {
    return CurrentHome;
}

std::filesystem::path SourceDir() {
    if (const char* Dir = std::getenv("ZENT_SOURCE_DIR"); Dir && *Dir)
        return Dir;
    return ZENT_SOURCE_DIR_DEFAULT;
}

std::filesystem::path BinaryDir() {
    if (const char* Dir = std::getenv("ZENT_BINARY_DIR"); Dir && *Dir)
        return Dir;
    return ZENT_BINARY_DIR_DEFAULT;
}

void InstallTestHome() {
    testing::UnitTest::GetInstance()->listeners().Append(new TestHomeListener);
}

} // namespace ZentTest
