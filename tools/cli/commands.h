// The commands of the kelpie front end; each returns the process's exit status.
#pragma once

namespace cli {

int PartsCommand(int argc, char** argv);

}  // namespace cli
