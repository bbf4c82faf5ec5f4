#pragma once
// The system's font configuration, read on a thread of its own while the application object
// connects to the display. Qt reads it at the first font it needs, after that connection; read
// beside it, it no longer adds to the time before the window shows.

#include <thread>

namespace quarn {

// Made before the application object (and after signals are held: the thread keeps them held),
// waited for before the first font. Where Qt takes no fonts from fontconfig (Windows, a Qt
// without it), nothing is read and Wait returns at once.
class FontsReadAhead {
public:
    FontsReadAhead();
    // Waits: the configuration is never left half read.
    ~FontsReadAhead() { Wait(); }
    void Wait() {
        if (reader_.joinable())
            reader_.join();
    }

private:
    std::thread reader_;
};

}  // namespace quarn
