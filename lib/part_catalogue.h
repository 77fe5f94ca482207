// The parts the library can program: one fixed row per part.
#pragma once

#include <cstdint>

namespace kelpie {

struct OptionDescriptor {
    const char16_t* name;  // "NA" marks an empty slot
    uint32_t wordIndex;    // low 8 bits used
    uint32_t mask;
    int32_t reserved;
    const char16_t* help;
};

struct PartRecord {
    const char16_t* name;
    uint32_t seriesMask;
    int32_t updatePath;         // 1: boot ROM; 2: RAM loader first
    uint32_t loaderResourceId;  // path 2: id of the embedded loader image
    uint32_t deviceId;          // reported by the target in the handshake (16 bits)
    uint32_t flashSize;
    uint32_t pageSize;
    uint32_t iapAddress;
    const uint32_t* clockList;  // Hz, descending, ends with 0
    uint32_t clockMode;         // bits 0-3 divisor mode, bit 7 extended baud-switch form
    uint32_t optionWordCount;
    const char16_t* optionDefaults;  // hexadecimal words separated by commas
    OptionDescriptor options[8];
};

constexpr int32_t kPartCount = 7;
constexpr int32_t kOptionSlots = 8;
constexpr uint32_t kMaxOptionWords = 3;
constexpr int32_t kUpdatePathBootRom = 1;
constexpr int32_t kUpdatePathLoader = 2;

extern const PartRecord kPartCatalogue[kPartCount];

// The row of a part index, or nullptr when there is no such row.
const PartRecord* CatalogueRow(int32_t partIndex);

}  // namespace kelpie
