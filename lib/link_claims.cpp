/*
 * Keeps one process-wide list of claims under claimsMutex: a LinkClaim adds its pairs when none is
 * listed yet and removes them when destroyed. An adapter kind is listed as {kind, 1} and every
 * device as {0, key}, so equal keys reached through a COM handle or an adapter library collide.
 */
#include "lib/link_claims.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "adapters/bridge_port.h"
#include "kelpie_api.h"

namespace kelpie {
namespace {

using Claim = std::pair<int32_t, uint64_t>;

std::mutex claimsMutex;
std::vector<Claim> claimed;

// The device an adapter library will connect to, found as the library finds
// it; 0 when none is there (the job then fails to connect on its own).
uint64_t AdapterDeviceKey(uint32_t productId, const char* variable) {
    const auto path = adapters::FindBridgeTty(BridgeVendorId, productId, variable);
    return path ? platform::SerialPathKey(*path) : 0;
}

Claim DeviceOf(const LinkState& link) {
    switch (link.kind) {
    case LinkVB40: return {0, AdapterDeviceKey(Vb40ProductId, adapters::kHopwireVariable)};
    case LinkVB60: return {0, AdapterDeviceKey(Vb60ProductId, adapters::kSpanlinkVariable)};
    default: return {0, platform::SerialDeviceKey(link.comHandle)};
    }
}

// A key of 0 is never taken, so a device whose key could not be found blocks no job.
bool Taken(const Claim& c) { return c.second != 0 && std::find(claimed.begin(), claimed.end(), c) != claimed.end(); }

void Release(const Claim& c) {
    if (c.second == 0) return;
    claimed.erase(std::find(claimed.begin(), claimed.end(), c));
}

}  // namespace

LinkClaim::LinkClaim(const LinkState& link) {
    if (link.kind == LinkVB40 || link.kind == LinkVB60) adapter_ = {link.kind, 1};
    device_ = DeviceOf(link);
    std::lock_guard lock(claimsMutex);
    if (Taken(adapter_) || Taken(device_)) {
        held_ = false;
        // Zeroed so the destructor releases nothing this claim did not add.
        adapter_.second = device_.second = 0;
        return;
    }
    for (const Claim& c : {adapter_, device_})
        if (c.second != 0) claimed.push_back(c);
}

LinkClaim::~LinkClaim() {
    std::lock_guard lock(claimsMutex);
    Release(adapter_);
    Release(device_);
}

}  // namespace kelpie
