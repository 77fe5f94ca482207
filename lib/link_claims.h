// A port or an adapter serves one running job at a time. A job that asks for
// one that a running job holds is refused before it sends anything, never
// mixed into the other's exchange, and never takes the adapter over.
#pragma once

#include <cstdint>

#include "lib/link.h"

namespace kelpie {

class LinkClaim {
public:
    // Claims the port or adapter the link names, for as long as this lives.
    explicit LinkClaim(const LinkState& link);
    ~LinkClaim();
    LinkClaim(const LinkClaim&) = delete;
    LinkClaim& operator=(const LinkClaim&) = delete;

    // False when a running job holds it.
    bool Held() const { return held_; }

private:
    int32_t kind_;
    uint64_t key_ = 0;  // 0: nothing to claim (no port given)
    bool held_ = true;
};

}  // namespace kelpie
