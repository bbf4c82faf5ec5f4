#pragma once
// TZ for a scope: set on entry, put back as it was on exit, and the C library told both times,
// so that localtime and Qt's system zone follow (on Windows the C library's time functions
// alone).

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quarn::test {

namespace tz {
inline void Set(const char* value) {
#ifdef _WIN32
    ::_putenv_s("TZ", value);
#else
    ::setenv("TZ", value, 1);
#endif
}
inline void Unset() {
#ifdef _WIN32
    ::_putenv_s("TZ", "");
#else
    ::unsetenv("TZ");
#endif
}
inline void Tell() {
#ifdef _WIN32
    ::_tzset();
#else
    ::tzset();
#endif
}
}  // namespace tz

class ScopedTz {
public:
    explicit ScopedTz(const char* value) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        tz::Set(value);
        tz::Tell();
    }
    ~ScopedTz() {
        if (old_) {
            tz::Set(old_->c_str());
        } else {
            tz::Unset();
        }
        tz::Tell();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace quarn::test
