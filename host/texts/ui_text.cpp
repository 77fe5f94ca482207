/*
 * Holds the main window's 60 interface texts as English/Chinese pairs and returns one side of a
 * row by index. Other code reaches the rows by number, through the text namespace constants and
 * ResultTextEntry's indexes. A row therefore cannot be reordered or inserted here without changing
 * those numbers as well.
 */
#include "host/texts/ui_text.h"

#include <string>

#include "host/texts/text_pair.h"

namespace kelpie {

// The first two rows are the same in both languages, so Maker and Product read alike whichever
// language is chosen.
const char16_t* const UiText[kUiTextCount] = {
    u"norvale\0norvale",
    u"Kelpie\0Kelpie",
    u"Check\0检测",
    u"Download\0下载",
    u"Can't connect server\0无法连接伺服器",
    u"Server information error\0伺服器资讯错误",
    u"Already the latest version\0已经是最新版本",
    u"Have new version\0有新版本",
    u"Please click Download to update\0请点击下载进行更新",
    u"MCU Type\0芯片",
    u"COM Port Setting\0串口设置",
    u"Download Setting\0下载设置",
    u"MCU Options\0芯片选项",
    u"Message\0消息框",
    u"Code Buffer\0代码缓冲区",
    u"Part No\0芯片型号",
    u"Port No\0串口选择",
    u"Baudrate\0下载波特率",
    u"Checkrate\0通讯波特率",
    u"FileSize\0文件大小",
    u"CheckSum\0检验和",
    u"Auto Reload Code\0自动重载",
    u"Erase by file size\0依文件大小擦除",
    u"External RSTN Cold Reset\0外部RSTN脚冷复位",
    u"Enable Modify Buffer\0开启修改缓冲区",
    u"Update Target\0更新芯片",
    u"Repeat Update\0重覆更新",
    u"Dump Info\0读取芯片信息",
    u"Load File\0打开文件",
    u"Assistant\0串口助手",
    u"Exit\0离开",
    u"Select Insert Area\0选择插入区域",
    u"AP (Code)\0AP (程序)",
    u"IAP (Data)\0IAP (资料)",
    u"Address : 0x\0位置 : 0x",
    u"Clear Buffer\0清除缓冲区",
    u"OK\0确定",
    u"Cancel\0取消",
    u"Pass\0成功",
    u"Fail\0失败",
    u"Stop\0停止",
    u"Open file error\0开启文件错误",
    u"File is too large !\0文件太大了",
    u"Opten COM error\0开启COM错误",
    u"Please repower on DUT\0请将装置重新上电",
    u"Not find device\0找不到装置",
    u"CustomerID error\0CustomerID错误",
    u"DeviceID error\0DeviceID错误",
    u"BaudRate too large\0波特率太高",
    u"Set sync error\0设定同步错误",
    u"Write OR error\0写入OR错误",
    u"Erase error\0擦除错误",
    u"Register error\0写入选项错误",
    u"Program error\0烧录错误",
    u"Show update message when start\0开启时提示更新",
    u"Reset error\0重置错误",
    u"Set Protect error\0设置保护错误",
    u"Clear Protect error\0解除保護错误",
    u"Clear Message\0清除消息框",
    u"Finding Devices\0查找设备",
};

std::u16string_view UiTextOf(int32_t entry, int32_t language) {
    if (entry < 0 || entry >= kUiTextCount) return {};
    // Only LangEnglish gives English; LangChinese and any other value give the Chinese side. An
    // index outside 0 to 59 gives an empty view.
    return TextOfPair(UiText[entry], language == LangEnglish);
}

}  // namespace kelpie
