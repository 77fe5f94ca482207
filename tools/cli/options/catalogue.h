// The part catalogue as the library hands it out, with lookups by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelpie_api.h"

namespace cli {

struct PartOption {
    int slot = 0;
    std::string name;
    std::string help;
    bool onByDefault = false;
};

struct Part {
    int32_t index = -1;
    std::string name;
    uint32_t seriesMask = 0;
    int32_t updatePath = 1;
    uint32_t flashSize = 0;
    uint32_t iapAddress = 0;
    std::vector<PartOption> options;  // the slots that are not "NA"
    std::vector<std::string> Series() const;
};

class Catalogue {
public:
    Catalogue();  // asks the library once
    const std::vector<Part>& Parts() const { return parts_; }
    // By name, without regard to ASCII case.
    const Part* Find(const std::string& name) const;
    std::string Names() const;  // "RZ-310, RZ-320, ..." for messages
    uint32_t LargestFlash() const;
    uint32_t Version() const { return version_; }
    std::string VersionText() const;

private:
    std::vector<Part> parts_;
    uint32_t version_ = 0;
};

// An option of the part by its full name or by the word before its first
// blank ("RD_PROT" for "RD_PROT (LOCK)"), without regard to ASCII case.
const PartOption* FindOption(const Part& part, const std::string& name);

}  // namespace cli
