// The target's identity as kelpie says it: one line for a person, a JSON
// object, and the sentence for a part that is not the one asked for.
#pragma once

#include <string>

#include "kelpie_api.h"

namespace cli {

// "RZ-310: device id 0xC010, boot ROM 1.04, customer 5, clock 22.12 MHz, up to 115200 baud, unlocked"
std::string IdentityLine(const KelpieIdentity& id);
// The catalogue's name of a part index; empty for none.
std::string PartName(int32_t index);
std::string IdentityJson(const KelpieIdentity& id);
// When another part answered than the one asked for, both named:
// "device id 0xC017 (RZ-410) found, RZ-310 expects 0xC010"; else empty.
std::string WrongPartText(const KelpieIdentity& id, const std::string& expectedName);

}  // namespace cli
