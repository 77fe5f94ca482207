// A temp folder of image files for load tests, and what the buffer should then hold.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/image/code_buffer.h"
#include "hex_text.h"
#include "support/temp_dir.h"

namespace imagetest {

class ImageFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_.File(name);
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_.File(name);
        testsupport::WriteFile(path, text);
        return path;
    }
    std::string PathOf(const std::string& name) const { return dir_.File(name); }

    static Bytes Contents(const kelpie::CodeBuffer& buffer) {
        return Bytes(buffer.Bytes().begin(), buffer.Bytes().end());
    }

    testsupport::TempDir dir_;
};

// The first catalogue row: 0x7800 bytes of flash, data area from 0x7000.
constexpr uint32_t kFlashSize = 0x7800;
constexpr uint32_t kIapAddress = 0x7000;

inline kelpie::InsertArea Code(bool clear = true) { return {0, clear}; }
inline kelpie::InsertArea At(uint32_t offset, bool clear = true) { return {offset, clear}; }

}  // namespace imagetest
