#include "platform/quarn_fonts.h"

#include <dlfcn.h>
#include <malloc.h>

#include <system_error>
#include <thread>

namespace quarn {

struct FontsReadAhead::Reader {
    std::thread thread;
};

FontsReadAhead::FontsReadAhead() {
    // The fontconfig Qt itself is linked to, when it is: nothing is loaded for this.
    void* fontconfig = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (fontconfig == nullptr)
        return;
    const auto init = reinterpret_cast<int (*)()>(::dlsym(fontconfig, "FcInit"));
    ::dlclose(fontconfig);
    if (init == nullptr)
        return;
    // One heap for every thread. The configuration is kept for the whole run; a heap of the
    // reader's own would also keep what the reading freed, about 160 KiB more resident.
    ::mallopt(M_ARENA_MAX, 1);
    try {
        reader_ = std::make_unique<Reader>();
        reader_->thread = std::thread([init] { init(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself, as it would anyway.
        reader_.reset();
    }
}

FontsReadAhead::~FontsReadAhead() {
    Wait();
}

void FontsReadAhead::Wait() {
    if (reader_ != nullptr && reader_->thread.joinable())
        reader_->thread.join();
}

}  // namespace quarn
