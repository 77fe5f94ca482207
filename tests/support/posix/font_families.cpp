/*
 * Runs fc-list through a pipe and keeps the first name on each line, dropping repeats, in listed
 * order; the list is empty when the pipe cannot be opened.
 */
#include "support/font_families.h"

#include <algorithm>
#include <cstdio>

// As fontconfig lists them.
std::vector<std::string> InstalledFontFamilies() {
    std::vector<std::string> families;
    FILE* list = popen("fc-list : family 2>/dev/null", "r");
    if (!list) return families;
    char line[512];
    while (std::fgets(line, sizeof line, list)) {
        std::string family = line;
        family = family.substr(0, family.find_first_of(",\n"));  // the first of its names
        if (!family.empty() && std::find(families.begin(), families.end(), family) == families.end())
            families.push_back(family);
    }
    pclose(list);
    return families;
}
