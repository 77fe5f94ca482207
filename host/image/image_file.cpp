#include "host/image/image_file.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "host/image/elf_image.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

// What ends a folder's name in a path: '/' everywhere, and '\' on Windows too.
constexpr std::string_view kSeparators = std::filesystem::path::preferred_separator == '/' ? "/" : "/\\";

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& content) {
    const std::filesystem::path file = platform::PathFromUtf8(path);
    // Folders, pipes and devices have no length to trust and may never end;
    // even opening a pipe waits for a writer. Asked before any open.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || ec) return FileReadResult::OpenFailed;
    std::ifstream in(file, std::ios::binary);
    if (!in) return FileReadResult::OpenFailed;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return FileReadResult::OpenFailed;
    if (size > maxBytes) return FileReadResult::TooLarge;

    // Storage the caller already holds is read into as it is: a large file then
    // costs no fresh memory, whose first touch is dearer than the reading.
    if (content.capacity() >= size) {
        content.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size()));
        if (in.bad()) {
            content.clear();
            return FileReadResult::OpenFailed;
        }
        content.resize(static_cast<std::size_t>(in.gcount()));
        return FileReadResult::Ok;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return FileReadResult::TooLarge;
    }
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return FileReadResult::OpenFailed;
    // A file that shrank since its length was taken gives what it still holds.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    content = std::move(bytes);
    return FileReadResult::Ok;
}

bool FileStartsAsElf(const std::string& path) {
    const std::filesystem::path file = platform::PathFromUtf8(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || ec) return false;
    std::ifstream in(file, std::ios::binary);
    uint8_t head[4] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    return LooksLikeElf(head);
}

std::string UpperExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return extension;
}

bool IsIntelHexExtension(std::string_view upperExtension) { return upperExtension == "HEX"; }

std::string LoadDirectoryOf(std::string_view path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

}  // namespace kelpie
