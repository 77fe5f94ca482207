// The PostgreSQL client library, as this system provides it: linked in on
// Windows, opened on first use on Linux.
#pragma once

#include <string>

namespace records::postgres {

// Whether the client library can be used; else the sentence that says why.
bool ClientUsable(std::string& why);

}  // namespace records::postgres
