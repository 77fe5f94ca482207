// Image files into the code buffer, through the same Load as the window: the
// first file replaces the buffer, each further one is merged over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/image/code_buffer.h"
#include "tools/cli/options/job_options.h"
#include "tools/cli/output/console_view.h"

namespace cli {

struct LoadRecord {
    ImageArg image;
    kelpie::LoadResult result = kelpie::LoadResult::Pass;
};

// Prints one "Load File" line per file. Stops at the first file that does not
// load, with a sentence saying why in `error`; so does an Intel HEX file
// whose records overlap, unless allowed. An ELF file's segments go to their
// own addresses, counted from flashBase.
bool LoadImages(const std::vector<ImageArg>& images, uint32_t flashSize, uint32_t flashBase, bool allowOverlap,
                kelpie::CodeBuffer& buffer, ConsoleView& view, std::vector<LoadRecord>& records, std::string& error);

// Why the serial number would lay itself over the image's own bytes without
// --serial-overwrite, or empty: it would change the program without a word.
std::string SerialOverwriteProblem(const JobOptions& options, const kelpie::CodeBuffer& buffer);

// The buffer for machine-readable output: files, size, checksum, state.
std::string ImageJson(const std::vector<LoadRecord>& records, const kelpie::CodeBuffer& buffer);

}  // namespace cli
