// The update through a RAM loader. This build carries no loader image, so the
// path ends as a missing image does.
#include "lib/jobs.h"

namespace kelpie {

uint16_t LoaderUpdate(JobRequest*) { return ResultComOpenFailed; }

}  // namespace kelpie
