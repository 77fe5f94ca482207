// The language of every line kelpie prints (--lang, else the locale), set
// once the command line is read, before any port's thread starts.
#pragma once

#include <cstdint>

namespace cli {

void SetOutputLanguage(int32_t language);
int32_t OutputLanguage();

}  // namespace cli
