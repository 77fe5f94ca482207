/*
 * Loads libpq at run time with dlopen and looks up its functions by name; on failure, why holds
 * the loader's message or the library name.
 */
#include <dlfcn.h>

#include "records/postgres_library.h"

namespace records::postgres {

void* OpenClientLibrary(std::string& why) {
    void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        why = error ? error : "libpq.so.5";
    }
    return library;
}

void* ClientLibraryEntry(void* library, const char* name) { return dlsym(library, name); }

}  // namespace records::postgres
