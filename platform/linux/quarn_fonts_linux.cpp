#include "platform/quarn_fonts.h"

#include <malloc.h>

#include <system_error>

#include "platform/linux/loaded_library.h"

namespace quarn {

FontsReadAhead::FontsReadAhead() {
    // The fontconfig Qt itself is linked to, when it is.
    LoadedLibrary fontconfig = LoadedLibrary::IfLoaded("libfontconfig.so.1");
    int (*init)() = nullptr;
    fontconfig.Find(init, "FcInit");
    if (!fontconfig.Complete())
        return;
    // One heap for every thread. The configuration is kept for the whole run; a heap of the
    // reader's own would also keep what the reading freed, about 160 KiB more resident.
    ::mallopt(M_ARENA_MAX, 1);
    try {
        reader_ = std::thread(init);
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself, as it would anyway.
    }
}

}  // namespace quarn
