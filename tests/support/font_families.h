// The font families installed on this machine, each once, by its first name.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> InstalledFontFamilies();
