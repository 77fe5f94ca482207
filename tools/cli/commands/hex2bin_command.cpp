// kelpie hex2bin: the code buffer that update would program, as a file.
#include <cstdio>
#include <unistd.h>

#include "host/image/code_buffer.h"
#include "host/image/flash_base.h"
#include "platform/utf.h"
#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/options/image_load.h"
#include "tools/cli/options/job_options.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/console_view.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/json.h"

namespace cli {
namespace {

bool WriteBinary(const std::string& output, const kelpie::CodeBuffer& buffer) {
    const auto bytes = buffer.Bytes();
    if (output == "-") {
        // Standard output is flushed but not closed, so the bytes reach a pipe before the result
        // is judged; a short write still fails even when the flush succeeds.
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        return std::fflush(stdout) == 0 && ok;
    }
    // The file is opened in binary mode, and it is closed even after a short write, so a failed
    // write never leaves the handle open.
    FILE* file = platform::OpenFileUtf8(output, "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

// Parses the options that update takes, loads the images into one code buffer laid out as update
// would lay them out, and writes that buffer out. The exit status names the step that failed:
// kExitImage for loading, kExitOutput for writing, kExitPass when neither failed.
int Hex2BinCommand(const Arguments& args) {
    const Catalogue catalogue;
    JobOptions options;
    std::string error;
    if (!ParseJobOptions(Command::Hex2Bin, args, catalogue, options, error)) return UsageError(error, Hex2BinUsage());
    if (options.help) {
        Write(stdout, Hex2BinUsage());
        return kExitPass;
    }
    // The binary and the JSON document would both go to standard output and run into each other,
    // so the pair is refused before anything is loaded.
    if (options.json && options.output == "-")
        return UsageError("--json and --output - both want standard output", Hex2BinUsage());

    // Notes for people go to standard error whenever standard output carries the JSON or the
    // binary itself, so neither gets mixed with text.
    FILE* human = options.json || options.output == "-" ? stderr : stdout;
    ConsoleView view(human, isatty(fileno(human)) == 1, options.language, {""});
    view.SetVerbosity(options.verbosity);
    // Without --part, the largest flash in the catalogue bounds the image, so an image for any
    // known part fits.
    const uint32_t flashSize = options.part ? options.part->flashSize : catalogue.LargestFlash();
    // Without a part an ELF file's addresses count from 0, as a boot-ROM part's do.
    const uint32_t flashBase = options.part ? kelpie::FlashBaseOf(options.part->updatePath) : 0;

    kelpie::CodeBuffer buffer;
    std::vector<LoadRecord> loads;
    int status = kExitPass;
    if (!LoadImages(options.images, flashSize, flashBase, options.allowOverlap, buffer, view, loads, error)) {
        view.Note(-1, error);
        status = kExitImage;
    } else if (!WriteBinary(options.output, buffer)) {
        view.Note(-1, "cannot write " + options.output);
        status = kExitOutput;
    }
    // The JSON is printed after a failure too, with the status inside it, so a script always has
    // one document to read.
    if (options.json) {
        Print(stdout, "%s\n", json::Object()
                                .String("command", "hex2bin")
                                .String("part", options.part ? options.part->name : "")
                                .String("output", options.output)
                                .Add("image", ImageJson(loads, buffer))
                                .Int("exitStatus", status)
                                .Text()
                                .c_str());
    }
    return status;
}

}  // namespace cli
