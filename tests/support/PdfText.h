// The text of a PDF file as poppler's pdftotext reads it (UTF-8, a form feed after each page),
// and its page count as pdfinfo gives it: tools we did not write reading what we print.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace ZentTest {

inline std::string RunForOutput(const std::string& Command) {
    std::string Out;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[4096];
        std::size_t N;
        while ((N = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
            Out.append(Buffer, N);
        if (pclose(Pipe) != 0)
            Out = "(failed) " + Out;
    }
    return Out;
}

inline std::string PdfText(const std::filesystem::path& File) {
    return RunForOutput("pdftotext -enc UTF-8 '" + File.string() + "' - 2>&1");
}

// -1 when pdfinfo cannot read the file.
inline int PdfPages(const std::filesystem::path& File) {
    const std::string Info = RunForOutput("pdfinfo '" + File.string() + "' 2>&1");
    const std::size_t At = Info.find("Pages:");
    if (Info.rfind("(failed)", 0) == 0 || At == std::string::npos)
        return -1;
    return std::stoi(Info.substr(At + 6));
}

} // namespace ZentTest
