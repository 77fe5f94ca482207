/*
 * Builds the text that follows a result: the elapsed time, the result text with the time, and the
 * lost-port notice.
 */
#include "app/jobs/message_line.h"

#include <cstdio>

#include "platform/tick.h"
#include "platform/utf.h"

namespace kelpie {

// Wrapping uint32 difference: a start of 4294967000 and a tick of 704 give 1000 ms, printed as
// 1.000.
std::u16string ElapsedText(uint32_t startTick) {
    char text[48];
    std::snprintf(text, sizeof text, "   [%.3f\"]\r\n", double(uint32_t(platform::TickCount() - startTick)) / 1000.0);
    return platform::Utf8ToUtf16(text);
}

std::u16string ResultLine(uint16_t result, JobColumn column, int32_t language, uint32_t startTick) {
    return std::u16string(ResultText(result, column, language)) + ElapsedText(startTick);
}

std::u16string PortGoneLine(int32_t language) {
    // Language 0 gets the English line; any other value gets the Chinese one.
    return language == 0 ? u"The port went away (unplugged or hung up)\r\n" : u"端口已断开（已拔出或挂断）\r\n";
}

}  // namespace kelpie
