// The hex view the paint benchmarks draw: addresses, bytes and characters,
// 16 bytes a row, shown and focused in a window of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/hexview/hex_edit_base.h"
#include "platform/ui/test_driver.h"

namespace bench {

inline std::unique_ptr<CHexEditBase> MakeHexView(uint32_t length) {
    std::vector<uint8_t> bytes(length);
    // The same bytes on every row, so all sizes show the same glyphs.
    for (uint32_t i = 0; i < length; ++i) bytes[i] = uint8_t(0x20 + i % 16 * 5);
    auto view = std::make_unique<CHexEditBase>();
    view->SetShowAddress(true);
    view->SetAddressDigits(6);
    view->SetShowChars(true);
    view->SetRowBytes(16, false);
    view->SetData(bytes.data(), length);
    view->CreateTopLevel(u"bench", {640, 480});
    ui::test::ShowAndActivate(*view);
    view->SetFocus();
    ui::test::ProcessEvents();
    return view;
}

}  // namespace bench
