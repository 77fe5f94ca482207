// A port or an adapter serves one running job at a time. A job that asks for
// one that a running job holds is refused before it sends anything, never
// mixed into the other's exchange, and never takes the adapter over. One
// device is one claim however it is reached: a path, a link to it, another
// descriptor, or an adapter library pointed at it.
#pragma once

#include <cstdint>
#include <utility>

#include "lib/link.h"

namespace kelpie {

class LinkClaim {
public:
    // Claims the port or adapter the link names, and the device behind it,
    // for as long as this lives.
    explicit LinkClaim(const LinkState& link);
    ~LinkClaim();
    LinkClaim(const LinkClaim&) = delete;
    LinkClaim& operator=(const LinkClaim&) = delete;

    // False when a running job holds either.
    bool Held() const { return held_; }

private:
    // Who claims what: {0, device key} for a device, {LinkVB40 or LinkVB60, 1}
    // for the one adapter each library reaches; a key of 0 claims nothing.
    std::pair<int32_t, uint64_t> adapter_{0, 0};
    std::pair<int32_t, uint64_t> device_{0, 0};
    bool held_ = true;
};

}  // namespace kelpie
