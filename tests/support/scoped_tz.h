#pragma once
// TZ for a scope (POSIX): set on entry, put back as it was on exit, and the C library told
// both times, so that localtime and Qt's system zone follow.

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quarn::test {

class ScopedTz {
public:
    explicit ScopedTz(const char* value) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        ::setenv("TZ", value, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace quarn::test
