#pragma once

// Standard error, caught in a file from construction until text() is read or the object goes:
// for tests of what a program part writes to the terminal.
//
//   CapturedStandardError captured;
//   platform::log("a line");
//   EXPECT_EQ(captured.text(), "a line\n");

#include <cstdio>
#include <string>
#include <unistd.h>

namespace tavo::test {

class CapturedStandardError {
public:
    CapturedStandardError()
        : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStandardError()
    {
        restore();
        std::fclose(m_file);
    }
    std::string text()
    {
        restore();
        std::string result;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            result.push_back(static_cast<char>(c));
        return result;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    std::FILE* m_file;
    int m_saved { -1 };
};

} // namespace tavo::test
