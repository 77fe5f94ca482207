/*
 * Holds the added texts in both languages, with three accessors that build on one another.
 * AddedTextOf picks one language's half of an entry as UTF-16, AddedTextUtf8 converts that half to
 * UTF-8, and AddedTextFill then puts the given values into its numbered places. The table is
 * indexed by the added::Entry values, so its order must match the enum's entry for entry: a text
 * added to one and not the other shifts every later lookup.
 */
#include "host/texts/added_text.h"

#include "host/texts/fill_places.h"
#include "host/texts/text_pair.h"

#include "platform/utf.h"

namespace kelpie {

// Each literal holds the English text, an embedded zero and then the Chinese text, and the pointer
// is to the English start. The size is fixed at added::Count, so one initializer too many fails to
// compile, while one too few compiles and leaves a null pointer in the last slot. A translation
// may use the places in another order: the Chinese half of the "multiples of %1 from %2" entry
// names %2 before %1.
const char16_t* const AddedText[added::Count] = {
    u"Yes\0是",
    u"No\0否",
    u"OK\0确定",
    u"handshake: sync, clock and identity\0握手：同步、时钟与芯片识别",
    u"baud rate: %1\0波特率：%1",
    u"erase\0擦除",
    u"reset configuration\0写入复位配置",
    u"block %1\0区块 %1",
    u"verify\0校验",
    u"option words: %1\0选项字：%1",
    u"RAM loader written and started\0RAM 加载程序已写入并启动",
    u"lock\0上锁",
    u"no target answered\0没有芯片应答",
    u"the boot ROM answered (a part programmed through its RAM loader)\0Boot ROM 已应答（经 RAM 加载程序烧录的芯片）",
    u"unknown part\0未知芯片",
    u"%1: device id %2, boot ROM %3\0%1：芯片 ID %2，Boot ROM %3",
    u", customer %1\0，客户码 %1",
    u", clock %1 MHz\0，时钟 %1 MHz",
    u", up to %1 baud\0，最高 %1 波特",
    u", no rate of the link fits its clock\0，链路的波特率都不适合其时钟",
    u", unlocked\0，未上锁",
    u", locked\0，已上锁",
    u", lock state not reported\0，未报告上锁状态",
    u"device id %1 (%2) found, %3 expects %4\0发现芯片 ID %1（%2），%3 应为 %4",
    u"no part of the catalogue\0不在芯片列表中",
    u"no board answered within %1 s (--wait)\0%1 秒内没有电路板应答（--wait）",
    u"%1: the port went away (unplugged or hung up)\0%1：端口已消失（被拔出或挂断）",
    u"--baud auto: programmed at %1 baud, the highest this target makes\0--baud auto：以 %1 波特烧录，这是该芯片的最高速率",
    u"%1 of %2 KiB\0%1 / %2 KiB",
    u", %1 KiB/s, %2 s left\0，%1 KiB/s，还剩 %2 秒",
    u"%1 passed, %2 failed, %3 stopped\0%1 次通过，%2 次失败，%3 次停止",
    u"Summary: %1\0总结：%1",
    u"stopping (Ctrl-C again aborts)\0正在停止（再按 Ctrl-C 立即中止）",
    u"stopping: the RAM loader cannot be stopped, the update runs to its end (Ctrl-C again aborts)\0正在停止：RAM 加载程序无法停止，更新会运行到结束（再按 Ctrl-C 立即中止）",
    u" Yes (--lock)\0 是（--lock）",
    u" No (--no-lock)\0 否（--no-lock）",
    u" No (no terminal to ask on; --lock or --no-lock answers it)\0 否（没有可提问的终端；--lock 或 --no-lock 可回答）",
    u"Not run\0未执行",
    u"the image is empty (no bytes to program); an update would only erase the chip\0映像为空（没有要烧录的字节）；更新只会擦除芯片",
    u"Identify\0识别芯片",
    u"no serial number: %1\0没有序列号：%1",
    u"records: %1; records are kept in %2 until it can take them\0记录：%1；记录暂存于 %2，直到它能接收",
    u"records: %1 record(s) could be kept neither in %2 nor in %3\0记录：%1 条记录既未能存入 %2，也未能存入 %3",
    u"records: the spool cannot be used: %1\0记录：无法使用暂存文件：%1",
    u"records: cannot write the spool %1; records wait in memory\0记录：无法写入暂存文件 %1；记录暂留在内存中",
    u"records: %1; records wait in %2 and go on when it is back\0记录：%1；记录暂存于 %2，恢复后继续发送",
    u"records: cannot read the spool: %1\0记录：无法读取暂存文件：%1",
    u"records: this build keeps no records\0记录：此版本不保存记录",
    u"%1: no such serial device (is the adapter plugged in?)\0%1：没有这个串口设备（适配器插上了吗？）",
    u"%1: the port is in use by another program\0%1：端口正被其他程序使用",
    u"%1: not a serial device\0%1：不是串口设备",
    u"%1: permission denied\0%1：没有权限",
    u"%1: %2\0%1：%2",
    u"DUT is currently Unlock, do you want to Lock ?\0DUT当前处于解锁状态，您要上锁吗？",
    u"adapter, connected: %1\0适配器，已连接：%1",
    u"adapter, not connected\0适配器，未连接",
    u"adapter, %1\0适配器，%1",
    u"USB serial\0USB 串口",
    u"USB modem (ACM)\0USB 调制解调器 (ACM)",
    u"serial port (UART)\0串口 (UART)",
    u"serial %1\0序列号 %1",
    u"virtual target %1\0虚拟芯片 %1",
    u"no access\0无权访问",
    u"%1: the adapter went away (unplugged)\0%1：适配器已消失（被拔出）",
    u"the board fell silent for %1 s (--wait)\0电路板 %1 秒无响应（--wait）",
    u"--baud %1: the target's clock (%2 MHz) makes %3 bit/s of it, %4 % off; a UART reads within 2 %\0--baud %1：芯片时钟（%2 MHz）只能产生 %3 bit/s，偏差 %4 %；UART 只能容忍 2 % 以内",
    u"; the nearest rates that work: %1\0；可用的最近速率：%1",
    u"%1: not a regular file (a pipe, a device or a folder), so it is not read\0%1：不是普通文件（管道、设备或文件夹），不予读取",
    u"%1: cannot be opened or read\0%1：无法打开或读取",
    u"%1: %2; the file is refused as a whole\0%1：%2；整个文件不予采用",
    u"%1: the image does not end within the part's flash (0x%2 bytes)\0%1：映像超出芯片闪存的末尾（0x%2 字节）",
    u"Kelpie library %1, %2 parts\0Kelpie 库 %1，共 %2 种芯片",
    u"flash 0x%1  data area at 0x%2  %3\0闪存 0x%1  数据区起始 0x%2  %3",
    u"baud rates: %1 on a serial port; %2 over VB40 and VB60\0波特率：串口 %1；经 VB40 与 VB60 %2",
    u"boot ROM\0Boot ROM",
    u"RAM loader\0RAM 加载程序",
    u"(read from the chip by Dump Info)\0（由 Dump Info 从芯片读出）",
    u"The code buffer holds what Dump Info read from the chip, not a file. Program it into the target?\0代码缓冲区中是 Dump Info 从芯片读出的数据，而不是文件。要将其烧录到目标芯片吗？",
    u"recipe not signed\0配方未签名",
    u"serial number %1\0序列号 %1",
    u"%1 to %2\0%1 至 %2",
    u"multiples of %1 from %2\0%2 之间 %1 的倍数",
    u"ELF executables (*.elf; *.axf; *.out)\0ELF 可执行文件 (*.elf; *.axf; *.out)",
    u"Verify\0校验",
    u"Read Flash\0读取闪存",
    u"Erase\0擦除",
    u"differs at range %1\0范围 %1 与映像不同",
    u"%1 is programmed through its boot ROM, which has no read-back: %2 is not offered\0%1 通过 Boot ROM 烧录，Boot ROM 无法读回：不提供 %2",
    u"%1's boot ROM erases whole pages from address 0 only: a range must start at 0\0%1 的 Boot ROM 只能从地址 0 起按整页擦除：范围必须从 0 开始",
    u"the chip's read protection is set: its flash is not read, checked or erased page by page (a whole kelpie erase clears it, and the flash with it)\0芯片已设读保护：闪存不可读取、校验或按页擦除（整片 kelpie erase 可解除读保护，同时擦除闪存）",
    u"the loader on the chip does not know this command: it is older than this kelpie\0芯片上的加载程序不认识此命令：它比本 kelpie 旧",
    u"%1 bytes of flash from 0x%2 written to %3\0已将从 0x%2 起的 %1 字节闪存写入 %3",
};

// An entry that is negative, or at or past Count, gives an empty view and never indexes outside
// the table.
std::u16string_view AddedTextOf(int32_t entry, int32_t language) {
    if (entry < 0 || entry >= added::Count) return {};
    // The flag is true only for language 0, so 0 picks English while 1, 2 or a negative value all
    // pick Chinese.
    return TextOfPair(AddedText[entry], language == 0);
}

// The half is picked before conversion, so only the chosen language is converted.
std::string AddedTextUtf8(int32_t entry, int32_t language) {
    return platform::Utf16ToUtf8(AddedTextOf(entry, language));
}

// The values are UTF-8 and are filled into text already converted to UTF-8, so both share one
// encoding: AddedTextFill(added::Counts, 0, {"3","1","0"}) gives "3 passed, 1 failed, 0 stopped".
std::string AddedTextFill(int32_t entry, int32_t language, std::initializer_list<std::string> values) {
    return FillPlaces(AddedTextUtf8(entry, language), values);
}

}  // namespace kelpie
