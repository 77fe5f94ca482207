/*
 * Holds the usage texts of kelpie's command line: one for the program as a whole and one per
 * command. Each function returns a pointer to one string literal that the compiler joins from
 * adjacent pieces, so it lives for the whole program and the caller must neither free nor change
 * it. Nothing here parses options or applies defaults. The defaults and formats these texts state
 * are only words, so a change to an option's behaviour needs its line here changed as well.
 */
#include "tools/cli/help_texts.h"

namespace cli {

// The command names and their descriptions are aligned by spaces in fixed columns, so a new
// command needs a line in the same layout and a usage function of its own below. This text leaves
// the exit statuses to the manual page. It mentions --version (-V), which is not in the command
// list.
const char* MainUsage() {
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
           "  hex2bin   merge image files into a raw binary, as update would program it\n"
           "\n"
           "'kelpie <command> --help' tells more; 'man kelpie' tells everything,\n"
           "including the exit statuses. 'kelpie --version' (-V) prints the versions\n"
           "of kelpie and of its library.\n";
}

// The asterisk rule described here is the one that the --option and --no-option lines of
// UpdateUsage refer back to, so the two texts have to agree on what a starred option means.
const char* PartsUsage() {
    return "usage: kelpie parts [--json]\n"
           "\n"
           "Lists the parts the library can program: series, flash size, the start of\n"
           "the data area, how the part is programmed (boot ROM or RAM loader), and its\n"
           "options (* marks an option that is on unless --no-option turns it off).\n"
           "\n"
           "  --json    one JSON document on standard output\n";
}

// This is the only text that spells out which device names to expect and that a /dev/serial/by-id/
// name works as --port. DumpUsage, UpdateUsage and InfoUsage describe --port only as a serial
// device, VB40 or VB60.
const char* PortsUsage() {
    return "usage: kelpie ports [--json]\n"
           "\n"
           "Lists the ports a job can use: the adapters VB60 and VB40, connected (with\n"
           "their device, USB id and serial number) or not, the serial devices of this\n"
           "system (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS* with a UART behind them; on\n"
           "USB with the USB id, serial number and /dev/serial/by-id/ name, which --port\n"
           "also takes) and the virtual targets that kelpie-sim announces. A device you\n"
           "may not open is marked, with what to do about it.\n"
           "\n"
           "  --json    one JSON document on standard output\n";
}

// Unlike update, dump offers only the handshake rate and no --baud. The 256-byte size here matches
// the one MainUsage gives for the information block, so both texts change together.
const char* DumpUsage() {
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
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output; messages go to\n"
           "                        standard error\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl-C stops the job; a second Ctrl-C ends kelpie at once.\n";
}

// The FILE[@OFFSET] syntax is explained only here, and Hex2BinUsage relies on it by saying it
// merges exactly as update does. Worked example: with the files boot.hex and app.bin@0x8000,
// boot.hex is read as Intel HEX at offset 0 and replaces the buffer, then app.bin is read as raw
// binary and merged over it at 0x8000.
const char* UpdateUsage() {
    return "usage: kelpie update --part NAME --port PORT [options] FILE[@OFFSET]...\n"
           "\n"
           "Programs the image files into the target. Each FILE is Intel HEX when its\n"
           "name ends in .hex (any case), else raw binary; it goes to OFFSET in the code\n"
           "buffer (hexadecimal with 0x, or 'data' for the part's data area; default 0).\n"
           "The first file replaces the buffer, each further file is merged over it.\n"
           "\n"
           "  -p, --part NAME       the part (kelpie parts lists them)\n"
           "  -P, --port PORT       a serial device, VB40 or VB60; repeat it to program\n"
           "                        several boards at once, one process per port\n"
           "  --baud RATE           programming baud rate, or auto (default 115200)\n"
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
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output; messages go to\n"
           "                        standard error\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl-C stops the job; a second Ctrl-C ends kelpie at once.\n";
}

// The --json line names the key "identity" under which each run's identity appears, so renaming
// that key in the output means changing this text too.
const char* InfoUsage() {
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
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output (the identity of\n"
           "                        each run under \"identity\"); messages go to standard error\n"
           "  -h, --help            this text\n"
           "\n"
           "Ctrl-C stops the search; a second Ctrl-C ends kelpie at once.\n";
}

// This is the only usage text whose --part is optional and that has no --port, since nothing is
// sent to a target. Gaps filled with 0xFF work like this: a 16-byte file at 0 and another at @0x20
// leave bytes 0x10 to 0x1F as 0xFF in the output.
const char* Hex2BinUsage() {
    return "usage: kelpie hex2bin [--part NAME] --output FILE FILE[@OFFSET]...\n"
           "\n"
           "Merges the image files exactly as update does and writes the code buffer as\n"
           "a raw binary: offset 0 is the first byte of the code area, gaps are 0xFF.\n"
           "\n"
           "  -p, --part NAME       the part whose flash size limits the image (default:\n"
           "                        the largest of the catalogue)\n"
           "  -o, --output FILE     the binary to write, or - for standard output\n"
           "  --lang en|zh          language of the messages (default: from the locale)\n"
           "  --json                one JSON document on standard output\n"
           "  -h, --help            this text\n";
}

}  // namespace cli
