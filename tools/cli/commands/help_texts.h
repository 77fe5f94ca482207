// What --help prints, for kelpie and for each of its commands.
#pragma once

namespace cli {

const char* MainUsage();
const char* PartsUsage();
const char* PortsUsage();
const char* DumpUsage();
const char* UpdateUsage();
const char* InfoUsage();
const char* Hex2BinUsage();
const char* VerifyUsage();
const char* ReadUsage();
const char* EraseUsage();
const char* LogUsage();
const char* RecipeUsage();

}  // namespace cli
