#pragma once
// A system library loaded when it is first needed rather than at every start, or one the program
// has already loaded for another library's sake, and the symbols looked up in it.

#include <dlfcn.h>

#include <type_traits>

namespace quarn {

class LoadedLibrary {
public:
    // Stays loaded for the rest of the run: what it started may still be running.
    explicit LoadedLibrary(const char* soname) : LoadedLibrary(soname, 0) {}

    // Only when the program already has it: nothing is loaded for this.
    static LoadedLibrary IfLoaded(const char* soname) { return {soname, RTLD_NOLOAD}; }

    // Sets symbol to the library's one of that name; a missing one makes the library incomplete.
    template <typename Symbol>
    void Find(Symbol& symbol, const char* name) {
        symbol = library_ != nullptr
                     ? reinterpret_cast<std::remove_reference_t<Symbol>>(dlsym(library_, name))
                     : nullptr;
        complete_ = complete_ && symbol != nullptr;
    }

    // Loaded, with every symbol asked for.
    bool Complete() const { return library_ != nullptr && complete_; }

private:
    LoadedLibrary(const char* soname, int more)
        : library_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | more)) {}

    void* library_;
    bool complete_ = true;
};

}  // namespace quarn
