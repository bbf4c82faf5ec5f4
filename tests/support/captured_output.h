#pragma once
// What the command line writes, caught in temporary files by the tests that run it in their own
// process.

#include <cstdio>
#include <memory>
#include <string>

namespace quarn::test {

using TempFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

inline TempFile MakeTempFile() {
    return {std::tmpfile(), &std::fclose};
}

// Everything written to file so far.
inline std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

}  // namespace quarn::test
