/*
 * Chooses the interface text that a dump or update job prints for a result code, and gives a text
 * for any code when a front end must show one. ResultTextEntry maps the low 16 bits to a UiText
 * row for each column. ResultText adds one text of the update's own and looks the row up.
 * ResultTextAlways tries this column, then the other column, then its own fixed texts, and last
 * "Unknown result n".
 */
#include "host/texts/result_text.h"

#include <string>

#include "host/texts/ui_text.h"
#include "kelpie_api.h"

namespace kelpie {

int32_t ResultTextEntry(int32_t code, JobColumn column) {
    const bool dump = column == JobColumn::Dump;
    switch (code & 0xFFFF) {
        // The numbers are UiText rows: 38 is Pass, 39 Fail, 40 Stop, and 45 to 57 are the error
        // texts, with 54 skipped.
        case ResultPass: return 38;
        case ResultStopped: return 40;
        case ResultNoDevice: return 45;
        case ResultCustomerId: return 46;
        case ResultDeviceId: return 47;
        case ResultBaudTooHigh: return dump ? -1 : 48;
        case ResultSyncFailed: return dump ? -1 : 49;
        case ResultLockFailed: return dump ? -1 : 50;
        case ResultEraseFailed: return dump ? -1 : 51;
        case ResultRegisterFailed: return dump ? -1 : 52;
        case ResultProgramFailed: return dump ? -1 : 53;
        // ResultInfoFailed prints Fail in a dump and nothing in an update, the reverse of the
        // codes above it.
        case ResultInfoFailed: return dump ? 39 : -1;
        case ResultResetFailed: return dump ? -1 : 55;
        case ResultSetProtectFailed: return dump ? -1 : 56;
        case ResultClearProtectFailed: return dump ? -1 : 57;
        default: return -1;  // 9, 102, 117 and anything unknown: only the time
    }
}

std::u16string_view ResultText(int32_t code, JobColumn column, int32_t language) {
    // The verified update's own result has no entry of the window's table.
    if ((code & 0xFFFF) == ResultVerifyFailed && column == JobColumn::Update)
        return language == 0 ? u"Verify error" : u"校验错误";
    // A negative entry means the job prints nothing, which is returned as an empty view.
    const int32_t entry = ResultTextEntry(code, column);
    return entry < 0 ? std::u16string_view{} : UiTextOf(entry, language);
}

std::u16string ResultTextAlways(int32_t code, JobColumn column, int32_t language) {
    const bool english = language == 0;
    std::u16string_view text = ResultText(code, column, language);
    // Example: ResultInfoFailed in the Update column has no text, so the Dump column's Fail is
    // used.
    if (text.empty()) text = ResultText(code, column == JobColumn::Dump ? JobColumn::Update : JobColumn::Dump, language);
    if (!text.empty()) return std::u16string(text);
    // These codes have no table text in either column, so they get a fixed text here.
    switch (code & 0xFFFF) {
        case ResultCloseFailed: return english ? u"Adapter release error" : u"适配器释放错误";
        case ResultComOpenFailed: return std::u16string(UiTextOf(text::OpenComError, language));
        case ResultOldBoot: return english ? u"Boot code too old" : u"启动代码版本过旧";
        case ResultBusy: return english ? u"In use by another job" : u"正被另一任务使用";
        case ResultNotOffered: return english ? u"Not offered by this part's boot ROM" : u"该芯片的 Boot ROM 不提供此功能";
        case ResultReadProtected: return english ? u"Read protected" : u"芯片已读保护";
        case ResultLoaderTooOld: return english ? u"Loader too old for this command" : u"加载程序版本过旧，不支持此命令";
        case ResultReadFailed: return english ? u"Read error" : u"读取错误";
        default: break;
    }
    std::u16string number;
    // The digits are ASCII, so widening each char gives the same digits in UTF-16.
    for (char c : std::to_string(code & 0xFFFF)) number += char16_t(c);
    return (english ? u"Unknown result " : u"未知结果 ") + number;
}

}  // namespace kelpie
