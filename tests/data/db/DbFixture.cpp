/*
 * Writes Script to script.py in the test home, runs it with ZENT_PYTHON3 through popen and returns
 * pclose's status (-1 if popen fails), with stdout and stderr captured in Out.
 */
#include "DbFixture.h"

#include <array>
#include <cstdio>
#include <fstream>

int RunPython(const std::string& Script, std::string& Out) {
    const auto File = ZentTest::TestHome() / "script.py";
    std::ofstream(File) << Script;
    Out.clear();
    FILE* P = ::popen((std::string(ZENT_PYTHON3) + " " + File.string() + " 2>&1").c_str(), "r");
    if (!P)
        return -1;
    std::array<char, 4096> B;
    for (std::size_t N; (N = std::fread(B.data(), 1, B.size(), P)) > 0;)
        Out.append(B.data(), N);
    return ::pclose(P);
}
