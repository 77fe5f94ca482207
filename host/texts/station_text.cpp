/*
 * Holds the station view's texts as English/Chinese pairs and returns one side of an entry, either
 * as it stands or with its %n places filled through UTF-8. A lookup refuses an entry outside the
 * table by returning an empty text.
 */
#include "host/texts/station_text.h"

#include "host/texts/fill_places.h"
#include "host/texts/text_pair.h"
#include "platform/utf.h"

namespace kelpie {

// Row k belongs to station_text::Entry k, so rows and enum entries must move together. In
// Programming and Yield, the % after the place is a plain character, because a % not followed by 1
// to 9 is copied as it is: "Programming %1 %" with "40" gives "Programming 40 %".
const char16_t* const StationText[station_text::Count] = {
    u"Station View\0工位视图",
    u"Kelpie - Station\0Kelpie - 工位",
    u"Sockets\0烧录座",
    u"Refresh\0刷新",
    u"Repeat: start again when the board is swapped\0重复：换板后自动重新开始",
    u"Start All\0全部开始",
    u"Stop All\0全部停止",
    u"Main Window\0主窗口",
    u"Idle\0空闲",
    u"Waiting for a board\0等待电路板",
    u"Handshake\0握手",
    u"Loading the loader\0载入加载程序",
    u"Erasing\0擦除中",
    u"Programming %1 %\0烧录中 %1 %",
    u"Verifying\0校验中",
    u"Writing option words\0写入选项字",
    u"Locking\0上锁中",
    u"Pass\0通过",
    u"Fail\0失败",
    u"Stopped\0已停止",
    u"Stopping\0正在停止",
    u"Passed %1   Failed %2\0通过 %1   失败 %2",
    u"Boards %1   Passed %2   Failed %3\0电路板 %1   通过 %2   失败 %3",
    u"Yield %1 %\0良率 %1 %",
    u"Yield -\0良率 -",
    u"serial device\0串口设备",
    u"VB40 adapter\0VB40 适配器",
    u"VB60 adapter\0VB60 适配器",
    u"virtual target\0虚拟芯片",
    u"Click to start\0单击开始",
    u"Click to stop\0单击停止",
    u"Tick the sockets to use on the left\0请在左侧勾选要使用的烧录座",
    u"the port went away (unplugged or hung up)\0端口已消失（被拔出或挂断）",
    u"%1 is no longer in the port list\0%1 已不在端口列表中",
    u"Choose a part in the main window first\0请先在主窗口中选择芯片",
    u"Load the image in the main window first\0请先在主窗口中载入映像文件",
};

std::u16string_view StationTextOf(int32_t entry, int32_t language) {
    if (entry < 0 || entry >= station_text::Count) return {};
    // Only language 0 gives English; any other value gives the Chinese side.
    return TextOfPair(StationText[entry], language == 0);
}

std::u16string StationTextFill(int32_t entry, int32_t language, std::initializer_list<std::string> values) {
    return platform::Utf8ToUtf16(FillPlaces(platform::Utf16ToUtf8(StationTextOf(entry, language)), values));
}

}  // namespace kelpie
