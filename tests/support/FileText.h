#pragma once

// The whole content of a file as bytes, for tests that check what a program wrote; empty when
// the file cannot be opened.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavo::test {

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace tavo::test
