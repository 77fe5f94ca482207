// The PostgreSQL client library, opened on first use.
#pragma once

#include <string>

namespace records::postgres {

// Whether the client library can be used; else the sentence that says why.
bool ClientUsable(std::string& why);

// The system's part: the library opened (nullptr, with the loader's reason),
// and one of its entry points by name.
void* OpenClientLibrary(std::string& why);
void* ClientLibraryEntry(void* library, const char* name);

}  // namespace records::postgres
