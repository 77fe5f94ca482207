// The COM port functions where no port is needed: what opening a name that
// is not there, or a file that is not a port, tells the caller. Ports with a
// target behind them are the end-to-end cases (wine_cli_test.cpp).
#include <gtest/gtest.h>

#include "platform/serial_port.h"
#include "support/temp_dir.h"

namespace {

TEST(SerialOpenWin32, NamesThatAreNoPortAreRefusedWithTheirReason) {
    testsupport::TempDir dir;
    const std::string file = dir.File("plain.txt");
    testsupport::WriteFile(file, "not a port");
    struct Case {
        std::string path;
        platform::SerialOpenError error;
        std::string text;
    };
    const Case cases[] = {
        {"COM250", platform::SerialOpenError::NotFound, "COM250: no such serial device (is the adapter plugged in?)"},
        {file, platform::SerialOpenError::NotASerialPort, file + ": not a serial device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const platform::SerialOpenResult r = platform::SerialOpen(c.path);
        EXPECT_EQ(r.fd, platform::kNoSerialHandle);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(platform::SerialOpenErrorText(r, c.path), c.text);
    }
}

}  // namespace
