#include "lib/link_claims.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kelpie_api.h"

namespace kelpie {
namespace {

std::mutex claimsMutex;
std::vector<std::pair<int32_t, uint64_t>> claimed;  // link kind, which one

// Each adapter library reaches one adapter of its kind; a serial port is known
// by its device, so that two handles or two names of one port are one port.
uint64_t KeyOf(const LinkState& link) {
    return link.kind == LinkVB40 || link.kind == LinkVB60 ? 1 : platform::SerialDeviceKey(link.comHandle);
}

}  // namespace

LinkClaim::LinkClaim(const LinkState& link) : kind_(link.kind), key_(KeyOf(link)) {
    if (key_ == 0) return;
    std::lock_guard lock(claimsMutex);
    if (std::find(claimed.begin(), claimed.end(), std::pair(kind_, key_)) != claimed.end()) {
        held_ = false;
        key_ = 0;
        return;
    }
    claimed.emplace_back(kind_, key_);
}

LinkClaim::~LinkClaim() {
    if (key_ == 0) return;
    std::lock_guard lock(claimsMutex);
    claimed.erase(std::find(claimed.begin(), claimed.end(), std::pair(kind_, key_)));
}

}  // namespace kelpie
