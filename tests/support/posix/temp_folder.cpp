/*
 * Creates a unique folder with mkdtemp, rewriting pattern's trailing XXXXXX in place.
 */
#include <cstdlib>

#include "support/temp_dir.h"

namespace testsupport {

bool MakeTempFolder(std::string& pattern) { return mkdtemp(pattern.data()) != nullptr; }

}  // namespace testsupport
