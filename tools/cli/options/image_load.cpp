/*
 * Loads image files into the code buffer one by one and describes the result for JSON and for the
 * serial check. For each non-ELF file, PlaceHexFile first inspects the Intel HEX layout, which
 * refuses overlapping records or sets the @own offset. Then the buffer's Load runs, a message line
 * is printed and a LoadRecord is kept. A failed load becomes a translated sentence that ends the
 * loop. ImageJson and SerialOverwriteProblem read the buffer afterwards.
 */
#include "tools/cli/options/image_load.h"

#include <cstdio>
#include <filesystem>

#include "host/image/elf_refusal_text.h"
#include "host/image/hex_refusal_text.h"
#include "host/image/image_file.h"
#include "host/image/intel_hex.h"
#include "host/texts/added_text.h"
#include "host/texts/ui_text.h"
#include "platform/tick.h"
#include "platform/utf.h"
#include "tools/cli/job/pass_records.h"
#include "tools/cli/output/json.h"

namespace cli {
namespace {

std::string StateName(kelpie::BufferState state) {
    switch (state) {
        case kelpie::BufferState::Empty: return "Empty";
        case kelpie::BufferState::OneFile: return "OneFile";
        case kelpie::BufferState::MixedFile: return "MixedFile";
        case kelpie::BufferState::DeviceData: return "DeviceData";
    }
    // Reached only for a value outside the four named states.
    return "Empty";
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    // Zero-padded, upper-case hex with at least `digits` places: Hex(0x7000, 5) gives "07000".
    // Wider values are not cut.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Something that exists but is no plain file: a pipe, a device, a folder.
bool IsOtherThanFile(const std::string& path) {
    std::error_code ec;
    // The error_code form keeps a missing or unreachable path from throwing; any error counts as
    // not "other than a file".
    const auto status = std::filesystem::status(platform::PathFromUtf8(path), ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

// `to` is one past the end, so the shown end is to-1: from 0x100 to 0x110 gives "0x0100-0x010F".
std::string Range(uint64_t from, uint64_t to) { return "0x" + Hex(uint32_t(from), 4) + "-0x" + Hex(uint32_t(to - 1), 4); }

// An Intel HEX file's own addresses against where it goes: @own places it at
// its lowest address, any other place is said, and records that give the
// same addresses twice are refused unless allowed. A file that does not read
// or parse is left to the load, which says why.
bool PlaceHexFile(ImageArg& image, bool allowOverlap, ConsoleView& view, std::string& error) {
    // Files without a HEX extension go to Load unchanged.
    if (!kelpie::IsIntelHexExtension(kelpie::UpperExtension(image.path))) return true;
    // SIZE_MAX sets no size limit on the read. A read or parse failure returns true so that Load
    // reports it in its own words.
    std::vector<uint8_t> text;
    kelpie::HexLayout layout;
    if (kelpie::ReadWholeFile(image.path, SIZE_MAX, text) != kelpie::FileReadResult::Ok ||
        kelpie::InspectIntelHex(text, layout) != kelpie::HexResult::Ok)
        return true;
    // A nonzero firstLine marks a pair of overlapping records.
    if (const kelpie::HexOverlap& o = layout.overlap; o.firstLine) {
        const std::string lines = image.path + ": lines " + std::to_string(o.firstLine) + " and " +
                                  std::to_string(o.secondLine) + " both give " + Range(o.from, o.to);
        if (!allowOverlap) {
            error = lines + "; the later line would win (--allow-overlap lets it)";
            return false;
        }
        view.Note(-1, lines + "; the later line wins");
    }
    // A file with no data records has no lowest address to place or compare.
    if (!layout.anyData) return true;
    if (image.ownAddresses) {
        // With @own, the file's lowest address becomes the offset that Load receives and that the
        // record keeps.
        image.insertOffset = uint32_t(layout.lowest);
    } else if (layout.lowest != image.insertOffset) {
        view.Note(-1, image.path + ": its records start at 0x" + Hex(uint32_t(layout.lowest), 4) + " but it goes to 0x" +
                          Hex(image.insertOffset, 4) + " in the code buffer (" + image.path +
                          "@own keeps the file's addresses)");
    }
    return true;
}

}  // namespace

bool LoadImages(const std::vector<ImageArg>& images, uint32_t flashSize, uint32_t flashBase, bool allowOverlap,
                kelpie::CodeBuffer& buffer, ConsoleView& view, std::vector<LoadRecord>& records, std::string& error) {
    const std::string operation =
        platform::Utf16ToUtf8(kelpie::UiTextOf(kelpie::LoadOperationTextEntry(kelpie::LoadMode::Normal),
                                               view.Language()));
    for (size_t i = 0; i < images.size(); ++i) {
        // A copy, so PlaceHexFile and the ELF step can change the offset used by Load and the
        // record without touching the caller's list.
        ImageArg image = images[i];
        const bool elf = kelpie::FileStartsAsElf(image.path);
        // ELF files skip the HEX inspection; their segments carry their own addresses.
        if (!elf && !PlaceHexFile(image, allowOverlap, view, error)) return false;
        const uint32_t start = platform::TickCount();
        // The number is taken before the load starts.
        const uint32_t number = view.TakeNumber();
        // The flag is true only for the first file, which marks it as the one that replaces the
        // buffer.
        const kelpie::InsertArea area{image.insertOffset, i == 0};
        const kelpie::LoadResult result = buffer.Load(image.path, area, flashSize, flashBase);
        // An ELF file went where its segments say: the record keeps that place.
        if (elf && result == kelpie::LoadResult::Pass && !buffer.Files().empty())
            image.insertOffset = buffer.Files().back().insertOffset;
        const std::string text = platform::Utf16ToUtf8(kelpie::LoadResultText(result, view.Language()));
        // Quiet mode still prints the line of a load that failed.
        if (!view.Quiet() || result != kelpie::LoadResult::Pass)
            view.MessageLine(-1, number, operation, text, platform::TickCount() - start);
        // The record is kept even for a failed load, before the failure returns.
        records.push_back({image, result});
        using namespace kelpie;
        const int32_t language = view.Language();
        // An open failure is told apart by whether the path exists as something other than a plain
        // file (a folder or pipe) or is simply unreadable.
        if (result == LoadResult::OpenFileError) {
            error = AddedTextFill(IsOtherThanFile(image.path) ? added::FileNotRegular : added::FileUnreadable, language,
                                  {image.path});
            return false;
        }
        if (result == LoadResult::BadHexFile) {
            error = AddedTextFill(added::HexRefusedWhole, language,
                                  {image.path, platform::Utf16ToUtf8(HexRefusalText(buffer.LastHexRefusal(), language))});
            return false;
        }
        // ELF refusals reuse the HEX refusal sentence, filled with the ELF refusal text.
        if (result == LoadResult::BadElfFile) {
            error = AddedTextFill(added::HexRefusedWhole, language,
                                  {image.path, platform::Utf16ToUtf8(ElfRefusalText(buffer.LastElfRefusal(), language))});
            return false;
        }
        if (result == LoadResult::FileTooLarge) {
            // The flash size is shown in at least five hex digits: 0x10000 shows as "10000".
            // Results not handled above fall through to the next file.
            error = AddedTextFill(added::ImagePastFlash, language, {image.text, Hex(flashSize, 5)});
            return false;
        }
    }
    return true;
}

std::string ImageJson(const std::vector<LoadRecord>& records, const kelpie::CodeBuffer& buffer) {
    std::vector<std::string> files;
    for (const LoadRecord& r : records) {
        files.push_back(json::Object()
                            .String("path", r.image.path)
                            .Int("offset", r.image.insertOffset)
                            .String("result", platform::Utf16ToUtf8(
                                                  kelpie::LoadResultText(r.result, kelpie::LangEnglish)))
                            .Text());
    }
    json::Object image;
    // The checksum is printed in at least four hex digits.
    image.Add("files", json::Array(files)).Int("size", buffer.Length()).String("checksum", Hex(buffer.CheckSum(), 4));
    // The SHA-256 field appears only for a non-empty buffer whose digest came back non-empty.
    if (const std::string digest = buffer.Length() ? ImageSha256(buffer.Bytes()) : ""; !digest.empty())
        image.String("sha256", digest);
    return image.String("state", StateName(buffer.State())).Text();
}

std::string SerialOverwriteProblem(const JobOptions& options, const kelpie::CodeBuffer& buffer) {
    // With no serial option, or with overwriting allowed, there is nothing to check.
    if (!options.serial || options.serial->overwrite) return {};
    const SerialOption& serial = *options.serial;
    const auto bytes = buffer.Bytes();
    // Checks the serial's Width bytes from its address and stops at the buffer's end, so bytes
    // past the image are not looked at. Any byte other than 0xFF counts as image data. With
    // address 0x100 and width 4, bytes 0x100 to 0x103 are checked.
    for (size_t at = serial.address; at < serial.address + serial.format.Width() && at < bytes.size(); ++at)
        if (bytes[at] != 0xFF) {
            char where[32];
            std::snprintf(where, sizeof where, "0x%llX", static_cast<unsigned long long>(at));
            return std::string("--serial-address: the image has data at ") + where +
                   ", which the serial number would overwrite (--serial-overwrite allows it)";
        }
    return {};
}

}  // namespace cli
