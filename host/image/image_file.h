// Image files on disk: reading one whole, and what its name says about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelpie {

enum class FileReadResult : uint8_t {
    Ok = 0,
    OpenFailed = 1,  // missing, unreadable, or not a regular file
    TooLarge = 2,    // longer than maxBytes, or more than memory holds
};

// Reads the whole file into `content`; on failure `content` is left as it was,
// except that a read failing midway into storage `content` already had (its
// capacity held the file) leaves it empty. A length check before reading keeps
// an oversized file from being read at all.
FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& content);

// True when the file's first bytes are the ELF identification; false for a
// file that is shorter, unreadable or no plain file.
bool FileStartsAsElf(const std::string& path);

// The text after the last dot of the file name, upper-cased (ASCII letters);
// empty when the name has no dot. Dots in folder names do not count.
std::string UpperExtension(std::string_view path);

// Only this extension, exactly, is read as Intel HEX; everything else is raw binary.
bool IsIntelHexExtension(std::string_view upperExtension);

// The folder part of a path with its trailing separator, where the next
// open-file dialog starts; empty for a bare file name.
std::string LoadDirectoryOf(std::string_view path);

}  // namespace kelpie
