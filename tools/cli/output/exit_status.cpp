/*
 * Maps a library result code to kelpie's exit status, and folds the statuses of several passes
 * into one.
 */
#include "tools/cli/output/exit_status.h"

#include "kelpie_api.h"

namespace cli {

int ExitStatusForResult(int32_t code) {
    // Only the low 16 bits pick the status, so higher bits set on a code do not change it.
    code &= 0xFFFF;
    if (code == ResultPass) return kExitPass;
    if (code == ResultCloseFailed) return kExitCloseFailed;
    if (code == ResultVerifyFailed) return kExitVerifyFailed;
    if (code == ResultBusy) return kExitBusy;
    if (code >= ResultNotOffered && code <= ResultReadFailed) return kExitNotOffered + (code - ResultNotOffered);
    if (code >= ResultComOpenFailed && code <= ResultOldBoot) return code - 100;
    return kExitUnknownResult;
}

// Passes are skipped; the first failure is kept while every later one equals it, so {0, 20, 20}
// gives 20 and {20, 21} gives kExitMixed.
int CombinedExitStatus(const std::vector<int>& statuses) {
    int failure = kExitPass;
    for (int s : statuses) {
        if (s == kExitPass) continue;
        if (failure == kExitPass) {
            failure = s;
        } else if (failure != s) {
            return kExitMixed;
        }
    }
    return failure;
}

}  // namespace cli
