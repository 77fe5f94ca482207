// What a port's passes leave behind beyond the screen: a hook before each pass
// (it may lay a serial number into that pass's copy of the image) and one after
// it (it keeps the record). Made on the thread that runs the port; the ports
// of a run share one writer to the store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelpie_api.h"
#include "tools/cli/job/job_events.h"

namespace cli {

struct PassFacts {
    std::string port;
    int32_t linkKind = 0;
    int64_t startedMs = 0;  // UTC
    const KelpieIdentity* identity = nullptr;  // null when nobody answered
};

class PassLog {
public:
    virtual ~PassLog() = default;
    // Whether passes need their own copy of the image.
    virtual bool ChangesImage() const = 0;
    // False when the pass must not run; the reason goes to `error`.
    virtual bool BeforePass(std::vector<uint8_t>& image, PassResult& result, std::string& error) = 0;
    // Right before the library is called: an update's pass is kept as begun,
    // so that a pass never completed (the process killed) leaves a trace.
    virtual void Begun(const PassFacts& facts, const PassResult& result) = 0;
    virtual void AfterPass(const PassFacts& facts, PassResult& result) = 0;
};

using PassLogMaker = std::function<std::unique_ptr<PassLog>()>;

}  // namespace cli
