// hexview-demo FILE: the hex view over a file's bytes in a window of its own,
// editable, with the address and character columns.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/hexview/hex_edit_base.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    // Exit status 2 means wrong usage; 1 means a file that cannot be opened or is too large.
    if (argc != 2) {
        std::fprintf(stderr, "usage: hexview-demo FILE\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "hexview-demo: cannot open %s\n", argv[1]);
        return 1;
    }
    // The whole file is read into memory; the extra parentheses keep the line from parsing as a
    // function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    // SetData takes a uint32_t length, so a larger file would be cut short by the cast below.
    if (bytes.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "hexview-demo: %s is larger than the view's 4 GiB\n", argv[1]);
        return 1;
    }

    CHexEditBase view;
    view.SetShowAddress(true);
    view.SetAddressDigits(6);
    view.SetShowChars(true);
    view.SetRowBytes(16, false);
    view.SetData(bytes.data(), uint32_t(bytes.size()));
    std::u16string title = u"hexview-demo";
    view.CreateTopLevel(title, {720, 480});
    // EditNibble and Paste report each edit with EN_CHANGE; only that code is logged.
    view.SetParentListener([](int, uint16_t code) {
        if (code == ui::EN_CHANGE) std::fprintf(stderr, "hexview-demo: data changed\n");
    });
    view.Show();
    view.SetFocus();
    return app.Run();
}
