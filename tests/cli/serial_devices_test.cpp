// Which tty devices count as serial ports, on a sysfs tree built for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "app/ports/serial_devices.h"

namespace {

namespace fs = std::filesystem;

class SerialDevices : public ::testing::Test {
protected:
    SerialDevices() : sys_(dir_.Path() / "sys"), dev_(dir_.Path() / "dev") {
        fs::create_directories(sys_);
        fs::create_directories(dev_);
        fs::create_directories(dir_.Path() / "drivers" / "ftdi_sio");
        fs::create_directories(dir_.Path() / "drivers" / "serial");
    }
    // A tty entry; type is the UART type the kernel reports ("" for none).
    void Tty(const std::string& name, bool device, const std::string& type, const std::string& driver = "",
             bool node = true) {
        const fs::path entry = sys_ / name;
        fs::create_directories(entry);
        if (device) {
            fs::create_directories(dir_.Path() / "devices" / name);
            fs::create_directory_symlink(dir_.Path() / "devices" / name, entry / "device");
            if (!driver.empty())
                fs::create_directory_symlink(dir_.Path() / "drivers" / driver, dir_.Path() / "devices" / name / "driver");
        }
        if (!type.empty()) std::ofstream(entry / "type") << type << "\n";
        if (node) std::ofstream(dev_ / name) << "";
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const kelpie::SerialDevice& d : kelpie::ListSerialDevices(sys_.string(), dev_.string()))
            names.push_back(fs::path(d.path).filename().string() + " " + d.kind + " " + d.detail);
        return names;
    }

    testsupport::TempDir dir_;
    fs::path sys_, dev_;
};

TEST_F(SerialDevices, UsbAndAcmAlwaysUartsOnlyWithAUartBehindThem) {
    Tty("ttyS0", true, "4", "serial");   // a 16550A
    Tty("ttyS1", true, "0");             // a legacy name with nothing at its address
    Tty("ttyS2", false, "4");            // no device behind it
    Tty("ttyUSB10", true, "", "ftdi_sio");
    Tty("ttyUSB9", true, "", "ftdi_sio");
    Tty("ttyACM0", true, "", "");
    Tty("ttyUSB3", true, "", "ftdi_sio", false);  // gone from /dev
    Tty("tty0", false, "");
    Tty("ptmx", false, "");
    std::vector<std::string> names = Names();
    // Numbers in order: ttyUSB9 before ttyUSB10.
    const auto usb9 = std::find(names.begin(), names.end(), "ttyUSB9 USB serial ftdi_sio");
    const auto usb10 = std::find(names.begin(), names.end(), "ttyUSB10 USB serial ftdi_sio");
    EXPECT_LT(usb9, usb10);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0 USB modem (ACM) ", "ttyS0 UART serial",
                                               "ttyUSB10 USB serial ftdi_sio", "ttyUSB9 USB serial ftdi_sio"}));
}

TEST_F(SerialDevices, NoTtyFolderMeansNoDevices) {
    EXPECT_TRUE(kelpie::ListSerialDevices((dir_.Path() / "none").string(), dev_.string()).empty());
}

}  // namespace
