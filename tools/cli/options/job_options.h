// The command line of dump, update and hex2bin, read into one record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/serial_format.h"
#include "tools/cli/options/catalogue.h"

namespace cli {

// Recipe: kelpie recipe make, which takes update's decisions without a board.
// Verify, Read and Erase: the flash beside programming.
enum class Command { Dump, Update, Hex2Bin, Info, Recipe, Verify, Read, Erase };

// --range START:END: the bytes from START up to, not including, END, counted
// from the flash's first byte.
struct FlashRange {
    uint32_t start = 0;
    uint32_t end = 0;
};

// One image file and where it goes in the code buffer.
struct ImageArg {
    std::string text;  // as given, for messages
    std::string path;
    uint32_t insertOffset = 0;
    bool ownAddresses = false;  // FILE@own: an Intel HEX file goes where its records say
};

// --serial-number START[:STEP] --serial-address ADDR --serial-format FORMAT
struct SerialOption {
    uint64_t start = 0;
    uint64_t step = 1;
    uint32_t address = 0;  // offset in the code buffer
    records::SerialFormat format;
    bool overwrite = false;  // --serial-overwrite: image bytes there may be replaced
};

struct JobOptions {
    Command command = Command::Update;
    const Part* part = nullptr;
    std::vector<std::string> ports;
    int32_t baudRate = 115200;   // the programming rate; 0 is "Auto"
    int32_t checkRate = 115200;  // the handshake rate
    int32_t options[8] = {};     // the part's option flags, defaults applied
    uint8_t modeFlags = 0;
    std::vector<ImageArg> images;
    std::optional<bool> lock;  // the answer to the lock question, when given
    bool json = false;
    bool events = false;  // one JSON line per event on standard output
    int32_t language = 0;
    int verbosity = 0;  // -1 (-q): only each pass's result line and the summary; 1 (-v): each step too
    uint32_t repeat = 1;  // passes per port; 0 until stopped
    bool stopOnFail = false;
    uint32_t waitSeconds = 0;  // how long a pass looks for its board; 0: until stopped
    bool verify = true;        // update: check the image in flash where the part can tell
    bool allBlocks = false;    // update: send blocks that are all 0xFF too
    bool allowOverlap = false; // HEX records that give the same addresses: the later wins
    // Records: --log names the store (a file or a postgresql:// URL); empty
    // leaves it to Setting.ini's [Log] section or the station's default file.
    std::string logTarget;
    bool noLog = false;
    std::string station;
    std::optional<SerialOption> serial;  // update: a number per board
    std::string output;  // dump: the data file; hex2bin: the binary file; recipe: the recipe ("-" is standard output)
    std::optional<FlashRange> range;  // read, erase: empty for the whole flash
    std::string recipeFile;     // update --recipe
    std::string recipeName;     // recipe make --name
    std::string recipeVersion;  // recipe make --version
    bool help = false;
};

// False with a sentence in `error` when the command line is wrong.
bool ParseJobOptions(Command command, const std::vector<std::string>& args, const Catalogue& catalogue,
                     JobOptions& options, std::string& error);

// en, english or 0; zh, chinese or 1 (any case).
bool ParseLanguage(const std::string& text, int32_t& language);

// The language people asked for in their locale: Chinese for zh*, else English.
int32_t LanguageFromLocale();

}  // namespace cli
