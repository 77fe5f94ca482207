#include "records/postgres_library.h"

namespace records::postgres {

// libpq.dll is linked: a program without it does not start.
bool ClientUsable(std::string&) { return true; }

}  // namespace records::postgres
