// A settings file with everything the reader must keep: comments, blank
// lines, odd spacing and case, quotes, CR LF line ends.
#pragma once

#include <string>

namespace testsupport {

inline const std::string kProfileSample =
    "; Kelpie settings\r\n"
    "[Other]\r\n"
    "Language=7\r\n"
    "\r\n"
    "[ setting ]\r\n"
    "  lastpartno =  3  \r\n"
    "LoadFilePath=\"/home/me/fw/\"\r\n"
    "; keep me\r\n"
    "UpdateTips=-12abc\r\n"
    "\r\n"
    "[Tail]\r\n"
    "x = y\r\n";

}  // namespace testsupport
