/*
 * Holds the help texts of the kelpie front end, one function per command plus the general one.
 * Each returns a string literal with static storage, so a caller may keep or print the pointer for
 * the whole run and never frees it. None takes an argument or reads any state, so each text is
 * fixed when the program is built and stays English whatever --lang asks for. The verify, read and
 * erase texts splice in the shared KELPIE_BOARD_OPTIONS block by joining adjacent literals; dump,
 * update and info spell out their options themselves, so a change to an option they share has to
 * be made in each copy.
 */
#include "tools/cli/commands/help_texts.h"

namespace cli {

// The general text: what kelpie does, its commands, and the options that may come before any
// command. Nothing is computed, so every call returns the same pointer.
const char* MainUsage() {
    // The command names are padded so that each description starts at column 13; the recipe entry
    // runs onto a second line indented twelve spaces to keep that column, and any new command
    // added to this list needs the same padding.
    return "usage: kelpie <command> [options]\n"
           "\n"
           "Programs and inspects RZ microcontrollers through their boot ROM or RAM loader.\n"
           "\n"
           "commands:\n"
           "  parts     list the parts the library can program, with their options\n"
           "  ports     list the adapters, serial devices and virtual targets\n"
           "  info      find a target and say who it is, changing nothing\n"
           "  dump      read a target's 256-byte information block\n"
           "  update    program image files into one or several targets\n"
           "  verify    check a target's flash against image files, changing nothing\n"
           "  read      read a target's flash into a file (RAM loader parts)\n"
           "  erase     erase a target's flash, or the pages of a range\n"
           "  hex2bin   merge image files into a raw binary, as update would program it\n"
           "  log       list the records of the boards, or write a yield report\n"
           "  recipe    make, sign, show and check recipes: a product's settings in one\n"
           "            file that 'update --recipe' runs as decided\n"
           "\n"
           "--lang en|zh, --json, --events and -q may come before the command too.\n"
           "'kelpie <command> --help' tells more; 'man kelpie' tells everything,\n"
           "including the exit statuses. 'kelpie --version' (-V) prints the versions\n"
           "of kelpie and of its library.\n";
}

// What the three flash verbs share with the other board commands.
#define KELPIE_BOARD_OPTIONS                                                                \
    "  -p, --part NAME       the part (kelpie parts lists them)\n"                          \
    "  -P, --port PORT       a serial device, VB40 or VB60\n"                               \
    "  -b, --baud RATE       the loader's rate (default 115200)\n"                          \
    "  --check-rate RATE     handshake baud rate (default 115200)\n"                        \
    "  --wait SECONDS        give up on a board that does not answer within this time\n"   \
    "  --log FILE|URL        keep the record of each pass there (as update does)\n"        \
    "  --no-log              keep no record\n"                                              \
    "  --station NAME        the station named in the records\n"                            \
    "  -q, --quiet           only the result line\n"                                       \
    "  -v, --verbose         each step as it happens too\n"                                \
    "  --lang en|zh          language of the messages (default: from the locale)\n"        \
    "  --json                one JSON document on standard output\n"                        \
    "  --events              the run as it happens, one JSON object per line\n"

// The verify text: the board options come from KELPIE_BOARD_OPTIONS, so they read exactly as in
// read and erase, and only --allow-overlap, appended after the block, belongs to verify alone.
const char* VerifyUsage() {
    // The text promises one CRC-32 for each 1 KiB range the image covers, blank ranges included:
    // an image of 3000 bytes placed at offset 0 covers 0 to 1023, 1024 to 2047 and 2048 to 3071,
    // which makes three checks. The statuses 20 and 22 are written here as numbers, so this text
    // goes on naming them if they change anywhere else.
    return "usage: kelpie verify --part NAME --port PORT [options] FILE[@PLACE]...\n"
           "\n"
           "Checks a board's flash against image files (Intel HEX, ELF or binary, placed as\n"
           "update places them) without changing it: the RAM loader's CRC-32 of each\n"
           "1 KiB range the image covers, blank ranges included. Exit status 0, or 20 with\n"
           "\"differs at range ...\". A part programmed through its boot ROM has no\n"
           "read-back: verify says so and ends with status 22.\n"
           "\n"
           KELPIE_BOARD_OPTIONS
           "  --allow-overlap       HEX records that give the same addresses: the later wins\n";
}

// The read text: the shared board options followed by read's own -o and --range, the two lines
// that decide where the bytes go and which bytes are read.
const char* ReadUsage() {
    // The range runs from START up to but not including END, both counted from the flash's first
    // byte: --range 0x100:0x200 reads the 256 bytes from 0x100 through 0x1FF. A FILE of - sends
    // the bytes to standard output; status 23 is given for read protection and 22 for a boot-ROM
    // part.
    return "usage: kelpie read --part NAME --port PORT -o FILE [--range START:END] [options]\n"
           "\n"
           "Reads a board's flash through the RAM loader into FILE (- for standard output):\n"
           "all of it, or START up to (not including) END, counted from the flash's first\n"
           "byte. Refused while the chip's read protection is set (status 23). A part\n"
           "programmed through its boot ROM has no read-back (status 22).\n"
           "\n"
           KELPIE_BOARD_OPTIONS
           "  -o, --output FILE     where the bytes go\n"
           "  --range START:END     the bytes to read (0x hexadecimal or decimal)\n";
}

// The erase text: the shared board options followed by --range, the lock answers and the part
// options, with RD_PROT named as the option that locks the chip.
const char* EraseUsage() {
    // The text keeps apart the two ways a part is erased. Through the boot ROM, erasing goes by
    // whole pages from address 0, so a range must start at 0. Through the RAM loader, a range only
    // works on an unprotected chip, and a protected chip is erased whole by clearing its
    // protection, whatever range was asked for.
    return "usage: kelpie erase --part NAME --port PORT [--range START:END] [options]\n"
           "\n"
           "Erases the whole flash, or the pages covering START up to END: through the\n"
           "boot ROM's erase (whole pages from address 0, so a range starts at 0) or the\n"
           "RAM loader's page erase (a range on a chip without read protection; a\n"
           "protected chip is erased whole by clearing its protection). The lock question\n"
           "is asked as update asks it; --lock or --no-lock answer it.\n"
           "\n"
           KELPIE_BOARD_OPTIONS
           "  --range START:END     erase only the pages of this range\n"
           "  --lock, --no-lock     the answer to the lock question\n"
           "  --option NAME, --no-option NAME   the part's options (RD_PROT locks)\n";
}

// The parts text; it takes only --json and --lang, since listing the parts needs no board and no
// port.
const char* PartsUsage() {
    // The * mark tells the reader that the option is on by default, so only --no-option turns it
    // off; an option without the mark stays off unless --option turns it on.
    return "usage: kelpie parts [--json] [--lang en|zh]\n"
           "\n"
           "Lists the parts the library can program: series, flash size, the start of\n"
           "the data area, how the part is programmed (boot ROM or RAM loader), and its\n"
           "options (* marks an option that is on unless --no-option turns it off).\n"
           "\n"
           "  --json        one JSON document on standard output\n"
           "  --lang en|zh  the language of the list (default: from the locale)\n";
}

// The ports text: adapters, serial devices and virtual targets, each shown with the details the
// list prints for it.
const char* PortsUsage() {
    // The device patterns and the /dev/serial/by-id/ names are Linux paths. The text says that
    // --port also takes a by-id name, and that a device the user may not open is marked in the
    // list together with what to do about it.
    return "usage: kelpie ports [--json] [--lang en|zh]\n"
           "\n"
           "Lists the ports a job can use: the adapters VB60 and VB40, connected (with\n"
           "their device, USB id, name and serial number) or not, the serial devices of this\n"
           "system (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS* with a UART behind them; on\n"
           "USB with the USB id, serial number and /dev/serial/by-id/ name, which --port\n"
           "also takes) and the virtual targets that kelpie-sim announces. A device you\n"
           "may not open is marked, with what to do about it.\n"
           "\n"
           "  --json        one JSON document on standard output\n"
           "  --lang en|zh  the language of the list (default: from the locale)\n";
}

// The dump text does not use KELPIE_BOARD_OPTIONS: it has no --baud, it adds -o, --recipe and -h,
// and it explains the defaults of --log and --station at more length than the shared block does.
const char* DumpUsage() {
    // The -o line writes the 256-byte block to a file instead of printing it. --wait is what turns
    // an endless wait into "Not find device"; without it the job waits until Ctrl-C, and a second
    // Ctrl-C ends kelpie at once.
    return "usage: kelpie dump --part NAME --port PORT [options]\n"
           "\n"
           "Reads the 256-byte information block of a boot-ROM target and prints it\n"
           "(or writes it to a file). Power the board on (again) when kelpie asks for it.\n"
           "\n"
           "  -p, --part NAME       the part (kelpie parts lists them)\n"
           "  -P, --port PORT       a serial device, VB40 or VB60; repeat it to read\n"
           "                        several boards at once\n"
           "  --check-rate RATE     handshake baud rate (default 115200)\n"
           "  --wait SECONDS        give up on a board that does not answer within this\n"
           "                        time (\"Not find device\"); default: wait until Ctrl-C\n"
           "  -o, --output FILE     write the 256 bytes to FILE instead of printing them\n"
           "  --recipe FILE         run a recipe (kelpie recipe --help): its part, images,\n"
           "                        options, rates, lock, serial numbers and log; only\n"
           "                        the ports and how the run goes are the line's\n"
           "  --log FILE|URL        keep the record of each pass in this SQLite file or on\n"
           "                        this PostgreSQL server (postgresql://...); default:\n"
           "                        Setting.ini's [Log] Target, else\n"
           "                        ~/.local/share/kelpie/production.db\n"
           "  --no-log              keep no record\n"
           "  --station NAME        the station named in the records (default: [Log]\n"
           "                        Station, else the host name)\n"
           "  -q, --quiet           only the result line of each pass and the summary\n"
           "  -v, --verbose         each step as it happens too (handshake, rate, erase,\n"
           "                        blocks, verify, option words)\n"
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output; messages go to\n"
           "                        standard error\n"
           "  --events              the run as it happens, one JSON object per line on\n"
           "                        standard output (see the man page); messages go to\n"
           "                        standard error\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl-C stops the job; a second Ctrl-C ends kelpie at once.\n";
}

// The update text, the longest here; it gives the second usage form for a recipe run, in which
// only the ports and how the run goes come from the command line.
const char* UpdateUsage() {
    // How an offset places a file, by example: app.hex@own goes to the HEX file's own addresses,
    // cal.bin@data goes to the start of the part's data area, and a plain boot.bin goes to 0.
    // Whichever file comes first replaces the code buffer, and each later file is merged over it,
    // so the order of the files decides which one wins where two overlap.
    return "usage: kelpie update --part NAME --port PORT [options] FILE[@OFFSET]...\n"
           "       kelpie update --recipe FILE --port PORT [options]\n"
           "\n"
           "Programs the image files into the target. Each FILE is Intel HEX when its\n"
           "name ends in .hex (any case), else raw binary; it goes to OFFSET in the code\n"
           "buffer (hexadecimal with 0x, 'data' for the part's data area, or 'own' for\n"
           "a HEX file's own addresses; default 0). The first file replaces the buffer,\n"
           "each further file is merged over it.\n"
           "\n"
           "  -p, --part NAME       the part (kelpie parts lists them)\n"
           "  -P, --port PORT       a serial device, VB40 or VB60; repeat it to program\n"
           "                        several boards at once, one thread per port\n"
           "  -b, --baud RATE       programming baud rate, or auto (default 115200)\n"
           "  --check-rate RATE     handshake baud rate (default 115200)\n"
           "  --wait SECONDS        give up on a board that does not answer within this\n"
           "                        time (\"Not find device\"); default: wait until Ctrl-C\n"
           "  --option NAME         turn a part option on (kelpie parts lists them;\n"
           "  --no-option NAME      the word before a blank is enough), or off\n"
           "  --erase-by-file-size  erase only what the image needs (boot-ROM parts)\n"
           "  --external-rstn-cold-reset\n"
           "                        configure the external RSTN cold reset (boot-ROM parts)\n"
           "  --lock, --no-lock     the answer when an unlocked target asks whether to lock\n"
           "                        it; without them kelpie asks on the terminal, and\n"
           "                        answers No when there is none\n"
           "  --repeat N|forever    program board after board: N passes, or until Ctrl-C;\n"
           "                        a summary of passes and failures follows\n"
           "  --stop-on-fail        end the repetition at the first failure\n"
           "  --no-verify           skip the check of the image in flash after programming\n"
           "                        (parts programmed through their RAM loader)\n"
           "  --all-blocks          send every block, those all 0xFF too (see the man page)\n"
           "  --allow-overlap       HEX records that give the same addresses: the later\n"
           "                        line wins (else the file is refused)\n"
           "  --serial-number START[:STEP]\n"
           "                        give each board the next number of this series,\n"
           "                        reserved from the log so no two boards share one\n"
           "  --serial-address ADDR where the number goes in each board's copy of the\n"
           "                        image (0x hexadecimal or decimal)\n"
           "  --serial-format FMT   u32le, u32be, ascii:N (N decimal digits) or hex:N\n"
           "  --serial-overwrite    let the number replace image data there (else refused)\n"
           "  --recipe FILE         run a recipe (kelpie recipe --help): its part, images,\n"
           "                        options, rates, lock, serial numbers and log; only\n"
           "                        the ports and how the run goes are the line's\n"
           "  --log FILE|URL        keep the record of each pass in this SQLite file or on\n"
           "                        this PostgreSQL server (postgresql://...); default:\n"
           "                        Setting.ini's [Log] Target, else\n"
           "                        ~/.local/share/kelpie/production.db\n"
           "  --no-log              keep no record\n"
           "  --station NAME        the station named in the records (default: [Log]\n"
           "                        Station, else the host name)\n"
           "  -q, --quiet           only the result line of each pass and the summary\n"
           "  -v, --verbose         each step as it happens too (handshake, rate, erase,\n"
           "                        blocks, verify, option words)\n"
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output; messages go to\n"
           "                        standard error\n"
           "  --events              the run as it happens, one JSON object per line on\n"
           "                        standard output (see the man page); messages go to\n"
           "                        standard error\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl-C stops the job; a second Ctrl-C ends kelpie at once.\n";
}

// The info text. Like dump, it lists its own options rather than the shared block, and it says
// that nothing on the target changes.
const char* InfoUsage() {
    // For a part programmed through its RAM loader, the text promises only that the boot ROM is
    // present, not the full identity list a boot-ROM part answers with. Under --json, each run's
    // identity sits under "identity".
    return "usage: kelpie info --part NAME --port PORT [options]\n"
           "\n"
           "Finds the target and says who it is: device id and the part it belongs to,\n"
           "boot ROM version, customer byte, clock, the highest rate it makes and\n"
           "whether it is locked. Nothing on the target changes. A part programmed\n"
           "through its RAM loader only answers that its boot ROM is there.\n"
           "\n"
           "  -p, --part NAME       the part expected (kelpie parts lists them)\n"
           "  -P, --port PORT       a serial device, VB40 or VB60; repeat it for several boards\n"
           "  --check-rate RATE     handshake baud rate (default 115200)\n"
           "  --wait SECONDS        give up on a board that does not answer within this\n"
           "                        time (\"Not find device\"); default: wait until Ctrl-C\n"
           "  --log FILE|URL        keep the record of each pass in this SQLite file or on\n"
           "                        this PostgreSQL server (postgresql://...); default:\n"
           "                        Setting.ini's [Log] Target, else\n"
           "                        ~/.local/share/kelpie/production.db\n"
           "  --no-log              keep no record\n"
           "  --station NAME        the station named in the records (default: [Log]\n"
           "                        Station, else the host name)\n"
           "  -q, --quiet           only the result line of each pass and the summary\n"
           "  -v, --verbose         each step as it happens too (handshake, rate, erase,\n"
           "                        blocks, verify, option words)\n"
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output (the identity of\n"
           "                        each run under \"identity\"); messages go to standard error\n"
           "  --events              the search as it happens, one JSON object per line on\n"
           "                        standard output (see the man page)\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl-C stops the search; a second Ctrl-C ends kelpie at once.\n";
}

// The hex2bin text: it needs no board, and --part is optional, since without it the largest flash
// in the catalogue sets the size limit.
const char* Hex2BinUsage() {
    // Offset 0 of the output is the first byte of the code area and gaps are filled with 0xFF. For
    // example, a.bin@0x20 as the only file gives 0x20 bytes of 0xFF ahead of a.bin's own bytes. An
    // output of - writes the binary to standard output.
    return "usage: kelpie hex2bin [--part NAME] --output FILE FILE[@OFFSET]...\n"
           "\n"
           "Merges the image files exactly as update does and writes the code buffer as\n"
           "a raw binary: offset 0 is the first byte of the code area, gaps are 0xFF.\n"
           "\n"
           "  -p, --part NAME       the part whose flash size limits the image (default:\n"
           "                        the largest of the catalogue)\n"
           "  -o, --output FILE     the binary to write, or - for standard output\n"
           "  --allow-overlap       HEX records that give the same addresses: the later\n"
           "                        line wins (else the file is refused)\n"
           "  -q, --quiet           no Load File lines unless a file cannot be loaded\n"
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output\n"
           "  -h, --help            this text\n";
}

// The log text, in three forms: a listing, an HTML report, or a JSON summary; all three take the
// same filters.
const char* LogUsage() {
    // The filters narrow the records the way the lines below describe. --result takes pass, fail,
    // a numeric code such as 106, or a name such as ResultPass. --limit keeps only the newest N
    // records, even though the listing runs oldest first.
    return "usage: kelpie log [filters] [--json | --csv]\n"
           "       kelpie log report --output FILE.html [filters]\n"
           "       kelpie log summary [filters]\n"
           "\n"
           "Lists the records that dump, info and update keep of every pass, oldest\n"
           "first, or writes one self-contained HTML page (printable on A4): yield and\n"
           "passes an hour per part, station, port and image and over time, failures by\n"
           "cause as a Pareto, cycle times per part, boards against passes where serial\n"
           "numbers are in use, the slowest passes. summary writes the same figures as\n"
           "one JSON document.\n"
           "\n"
           "  --log FILE|URL        the records to read (default: as update keeps them)\n"
           "  --since TIME          from this time on (UTC; 2026-12-01 or 2026-12-01T08:00)\n"
           "  --until TIME          before this time\n"
           "  --part NAME           of this part\n"
           "  --port PORT           on this port\n"
           "  --station NAME        at this station\n"
           "  --result R            pass, fail, a result code (106) or name (ResultPass)\n"
           "  --serial N            the board with this serial number\n"
           "  --limit N             only the newest N\n"
           "  --json                one JSON document\n"
           "  --csv                 comma-separated values with a header line\n"
           "  -o, --output FILE     report: the page to write\n"
           "  --lang en|zh          report, summary: language of the result texts\n"
           "  -h, --help            this text\n";
}

// The recipe text: six subcommands, each with its own usage line, and the rules a station uses to
// decide whether it will run a recipe.
const char* RecipeUsage() {
    // Status 66 is the refusal given before any board is touched. In the Windows folder, each
    // doubled backslash in the literal prints as a single one, so the path reads
    // %ProgramData%\Kelpie\trusted. Setting.ini's [Recipe] Unsigned=refuse makes a station run
    // signed recipes only; otherwise an unsigned recipe runs with a warning on every result line.
    return "usage: kelpie recipe key --output NAME\n"
           "       kelpie recipe make --name NAME [--version V] --output FILE --part NAME\n"
           "                          --lock|--no-lock [update's options] FILE[@OFFSET]...\n"
           "       kelpie recipe sign --key NAME.key [--output OUT] FILE\n"
           "       kelpie recipe show [--json] FILE\n"
           "       kelpie recipe check FILE\n"
           "       kelpie recipe trust NAME.pub | --list\n"
           "\n"
           "A recipe is what an engineer decides for one product, in one JSON file: the\n"
           "part, the images with their places and SHA-256, the options, the rates,\n"
           "verify and blank blocks, the lock, the serial numbers and the log. The\n"
           "operator runs it with 'kelpie update --recipe FILE -P PORT...', which refuses\n"
           "any option that contradicts it, and refuses the recipe itself (exit status\n"
           "66) before any board is touched when an image is not the file it names, its\n"
           "signature does not hold, its key is not trusted here, or it is newer.\n"
           "\n"
           "  key      make an Ed25519 key pair: NAME.key (secret) and NAME.pub\n"
           "  make     write a recipe of update's options (not signed); image names are\n"
           "           kept relative to the recipe's folder where they lie in it\n"
           "  sign     sign the recipe (in place, or into OUT)\n"
           "  show     print it, or its JSON\n"
           "  check    say whether this station runs it: its images, its signature\n"
           "  trust    install a public key where this station looks for trusted keys,\n"
           "           writable by its owner only, and say where; --list lists them\n"
           "\n"
           "A station trusts the keys (*.pub) in /etc/kelpie/trusted (Windows:\n"
           "%ProgramData%\\Kelpie\\trusted) and in \"trusted\" beside its Setting.ini.\n"
           "Setting.ini's [Recipe] Unsigned=refuse makes it run signed recipes only;\n"
           "else an unsigned recipe runs with a warning on every result line.\n";
}

}  // namespace cli
