// The one question the library asks: lock a target that is unlocked?
#include "lib/jobs.h"
#include "lib/message_boxes.h"
#include "platform/profile.h"

namespace kelpie {

bool AskToLock(JobContext& job) {
    // The settings file of a program started from its own folder.
    const int32_t language = platform::ProfileGetInt(".//Setting.ini", u"Setting", u"Language", 0);
    const char16_t* text = language == 0 ? u"DUT is currently Unlock, do you want to Lock ?"
                                         : u"DUT当前处于解锁状态，您要上锁吗？";
    return ShowMessageBox(job, text, MessageBoxYesNoQuestion) == MessageBoxIdYes;
}

}  // namespace kelpie
