#include "tools/cli/options/image_load.h"

#include <cstdio>
#include <filesystem>

#include "host/image/hex_refusal_text.h"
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
    return "Empty";
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Something that exists but is no plain file: a pipe, a device, a folder.
bool IsOtherThanFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(platform::PathFromUtf8(path), ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}  // namespace

bool LoadImages(const std::vector<ImageArg>& images, uint32_t flashSize, kelpie::CodeBuffer& buffer,
                ConsoleView& view, std::vector<LoadRecord>& records, std::string& error) {
    const std::string operation =
        platform::Utf16ToUtf8(kelpie::UiTextOf(kelpie::LoadOperationTextEntry(kelpie::LoadMode::Normal),
                                               view.Language()));
    for (size_t i = 0; i < images.size(); ++i) {
        const uint32_t start = platform::TickCount();
        const uint32_t number = view.TakeNumber();
        const kelpie::InsertArea area{images[i].insertOffset, i == 0};
        const kelpie::LoadResult result = buffer.Load(images[i].path, area, flashSize);
        const std::string text = platform::Utf16ToUtf8(kelpie::LoadResultText(result, view.Language()));
        if (!view.Quiet() || result != kelpie::LoadResult::Pass)
            view.MessageLine(-1, number, operation, text, platform::TickCount() - start);
        records.push_back({images[i], result});
        if (result == kelpie::LoadResult::OpenFileError) {
            error = images[i].path + (IsOtherThanFile(images[i].path) ? ": not a regular file (a pipe, a device or a "
                                                                        "folder), so it is not read"
                                                                      : ": cannot be opened or read");
            return false;
        }
        if (result == kelpie::LoadResult::BadHexFile) {
            error = images[i].path + ": " +
                    platform::Utf16ToUtf8(kelpie::HexRefusalText(buffer.LastHexRefusal(), kelpie::LangEnglish)) +
                    "; the file is refused as a whole";
            return false;
        }
        if (result == kelpie::LoadResult::FileTooLarge) {
            error = images[i].text + ": the image does not end within the part's flash (0x" + Hex(flashSize, 5) +
                    " bytes)";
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
    image.Add("files", json::Array(files)).Int("size", buffer.Length()).String("checksum", Hex(buffer.CheckSum(), 4));
    if (const std::string digest = buffer.Length() ? ImageSha256(buffer.Bytes()) : ""; !digest.empty())
        image.String("sha256", digest);
    return image.String("state", StateName(buffer.State())).Text();
}

}  // namespace cli
