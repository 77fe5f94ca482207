// Which tty devices count as serial ports, on a sysfs tree built for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "host/ports/port_list.h"
#include "host/ports/serial_devices.h"

namespace {

namespace fs = std::filesystem;

// Each test builds its own folder tree inside a temporary directory. sys_ stands in for the tty
// class folder, dev_ for the device nodes, and byId_ for the stable names under dev/serial/by-id.
class SerialDevices : public ::testing::Test {
protected:
    // The two driver folders exist from the start, so the driver links that Tty makes point at
    // real folders. byId_ is not created here; only UsbTty makes it, and only when it is given a
    // stable name.
    SerialDevices() : sys_(dir_.Path() / "sys"), dev_(dir_.Path() / "dev"), byId_(dev_ / "serial" / "by-id") {
        fs::create_directories(sys_);
        fs::create_directories(dev_);
        fs::create_directories(dir_.Path() / "drivers" / "ftdi_sio");
        fs::create_directories(dir_.Path() / "drivers" / "serial");
    }
    // A tty entry; type is the UART type the kernel reports ("" for none).
    void Tty(const std::string& name, bool device, const std::string& type, const std::string& driver = "",
             bool node = true) {
        // A tty is a folder named after the device under sys_, and device is a link from it into a
        // separate devices tree.
        const fs::path entry = sys_ / name;
        fs::create_directories(entry);
        if (device) {
            fs::create_directories(dir_.Path() / "devices" / name);
            fs::create_directory_symlink(dir_.Path() / "devices" / name, entry / "device");
            // The driver link sits in the device folder, not in the tty folder; with an empty
            // driver there is no link, as for ttyACM0, whose expected detail is then empty.
            if (!driver.empty())
                fs::create_directory_symlink(dir_.Path() / "drivers" / driver, dir_.Path() / "devices" / name / "driver");
        }
        // No type file is written for an empty type, so "" and "0" are different cases: ttyS1 has
        // a type file holding 0.
        if (!type.empty()) std::ofstream(entry / "type") << type << "\n";
        // node false leaves no file in dev_, which is how ttyUSB3 is "gone from /dev".
        if (node) std::ofstream(dev_ / name) << "";
    }
    // A tty on an interface of a USB device with these ids, with its stable name.
    void UsbTty(const std::string& name, const std::string& vid, const std::string& pid, const std::string& serial,
                const std::string& byId) {
        // The ids and serial live on the USB device folder, two levels above the tty, which sits
        // under the interface 1-1:1.0.
        const fs::path usb = dir_.Path() / "devices" / ("usb-" + name);
        const fs::path interface = usb / "1-1:1.0";
        fs::create_directories(interface / name);
        std::ofstream(usb / "idVendor") << vid << "\n";
        std::ofstream(usb / "idProduct") << pid << "\n";
        if (!serial.empty()) std::ofstream(usb / "serial") << serial << "\n";
        // Only vendor 0403 gets a product string, so of these devices only the FTDI one can show a
        // usbName.
        if (vid == "0403") std::ofstream(usb / "product") << "FT232R USB UART\n";
        fs::create_directories(sys_ / name);
        // The device link points at the tty's folder under the interface, not at the USB device
        // folder that holds the ids.
        fs::create_directory_symlink(interface / name, sys_ / name / "device");
        std::ofstream(dev_ / name) << "";
        if (!byId.empty()) {
            fs::create_directories(byId_);
            // The relative target "../../name" resolves from dev/serial/by-id back to dev/name, as
            // a real by-id link does.
            fs::create_symlink("../../" + name, byId_ / byId);
        }
    }
    // List passes byId_ and so sees the stable names; Names does not pass it.
    std::vector<kelpie::SerialDevice> List() { return kelpie::ListSerialDevices(sys_.string(), dev_.string(), byId_.string()); }
    // Names flattens each device to "filename kind detail", so a device with no detail ends in a
    // space.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const kelpie::SerialDevice& d : kelpie::ListSerialDevices(sys_.string(), dev_.string()))
            names.push_back(fs::path(d.path).filename().string() + " " + d.kind + " " + d.detail);
        return names;
    }

    testsupport::TempDir dir_;
    fs::path sys_, dev_, byId_;
};

// Of the nine entries only four are expected: ttyS1 (type 0), ttyS2 (no device), ttyUSB3 (no
// node), tty0 and ptmx are left out.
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
    // This compares positions in the returned list, which must put ttyUSB9 first even though plain
    // string order would put ttyUSB10 first; the sort below uses string order only for the set
    // comparison.
    EXPECT_LT(usb9, usb10);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0 USB modem (ACM) ", "ttyS0 UART serial",
                                               "ttyUSB10 USB serial ftdi_sio", "ttyUSB9 USB serial ftdi_sio"}));
}

// Devices on USB carry their ids, serial number and stable name; the adapters
// are the devices with their USB ids, and only those.
TEST_F(SerialDevices, UsbDevicesTellWhatTheyAre) {
    UsbTty("ttyACM0", "1209", "0001", "VB40-0042", "usb-Kelpie_VB40_VB40-0042-if00");
    UsbTty("ttyUSB0", "0403", "6001", "A10KX", "usb-FTDI_FT232R_USB_UART_A10KX-if00-port0");
    UsbTty("ttyUSB1", "067b", "2303", "", "");
    Tty("ttyS0", true, "4", "serial");
    struct Expected {
        std::string name, usbId, serialNumber, byId;
    };
    // The listing is expected in this exact order, since devices[i] is checked against
    // expected[i].
    const std::vector<Expected> expected = {
        {"ttyACM0", "1209:0001", "VB40-0042", "usb-Kelpie_VB40_VB40-0042-if00"},
        {"ttyS0", "", "", ""},
        {"ttyUSB0", "0403:6001", "A10KX", "usb-FTDI_FT232R_USB_UART_A10KX-if00-port0"},
        {"ttyUSB1", "067b:2303", "", ""},
    };
    const std::vector<kelpie::SerialDevice> devices = List();
    ASSERT_EQ(devices.size(), expected.size());
    for (size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(devices[i].path, (dev_ / expected[i].name).string());
        EXPECT_EQ(devices[i].usbId, expected[i].usbId);
        EXPECT_EQ(devices[i].serialNumber, expected[i].serialNumber);
        // A device without a stable name has an empty byId; one with a name has the full path of
        // its link in byId_.
        EXPECT_EQ(devices[i].byId, expected[i].byId.empty() ? "" : (byId_ / expected[i].byId).string());
    }
    EXPECT_EQ(devices[2].usbName, "FT232R USB UART");
    kelpie::PortChoice usb;
    usb.port = devices[2].path;
    usb.device = devices[2];
    // The second argument picks the language: 0 gives English and 1 gives Chinese.
    EXPECT_EQ(kelpie::PortChoiceText(usb, 0), "USB serial, FT232R USB UART, serial A10KX");
    EXPECT_EQ(kelpie::PortChoiceText(usb, 1), "USB 串口, FT232R USB UART, 序列号 A10KX");

    // The FTDI and PL2303 devices are not adapters. Both known adapters are listed even when
    // absent: VB60 with no device, and VB40 matched to ttyACM0 by its 1209:0001 id.
    const std::vector<kelpie::AdapterPort> adapters = kelpie::FindAdapters(devices);
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].name, "VB60");
    EXPECT_EQ(adapters[0].usbId, "1209:0002");
    EXPECT_FALSE(adapters[0].device.has_value());
    EXPECT_EQ(adapters[1].name, "VB40");
    ASSERT_TRUE(adapters[1].device.has_value());
    EXPECT_EQ(adapters[1].device->path, (dev_ / "ttyACM0").string());
    EXPECT_EQ(adapters[1].device->serialNumber, "VB40-0042");
}

// A sys folder that does not exist gives an empty list rather than a failure.
TEST_F(SerialDevices, NoTtyFolderMeansNoDevices) {
    EXPECT_TRUE(kelpie::ListSerialDevices((dir_.Path() / "none").string(), dev_.string()).empty());
}

// What each kind of entry says, and which one is chosen at start-up.
TEST(PortChoices, SayWhatTheyAreAndWhichIsChosenFirst) {
    using Kind = kelpie::PortChoice::Kind;
    auto adapter = [](const std::string& name, bool connected) {
        kelpie::PortChoice c;
        c.kind = Kind::Adapter;
        c.port = name;
        c.connected = connected;
        // Only a connected adapter has a device path, which its text then shows.
        if (connected) c.device.path = "/dev/ttyACM0";
        return c;
    };
    auto target = [](const std::string& port, const std::string& part, bool accessible = true) {
        kelpie::PortChoice c;
        c.kind = Kind::VirtualTarget;
        c.port = port;
        c.part = part;
        c.device.path = port;
        // accessible false adds "no access" to the text of a virtual target.
        c.device.accessible = accessible;
        return c;
    };
    EXPECT_EQ(kelpie::PortChoiceText(adapter("VB60", false), 0), "adapter, not connected");
    EXPECT_EQ(kelpie::PortChoiceText(adapter("VB60", false), 1), "适配器，未连接");
    EXPECT_EQ(kelpie::PortChoiceText(adapter("VB40", true), 0), "adapter, connected: /dev/ttyACM0");
    EXPECT_EQ(kelpie::PortChoiceText(target("/dev/pts/3", "RZ-510"), 0), "virtual target RZ-510");
    EXPECT_EQ(kelpie::PortChoiceText(target("/dev/pts/3", "RZ-510", false), 0), "virtual target RZ-510, no access");
    EXPECT_EQ(kelpie::PortChoiceText(target("/dev/pts/3", "RZ-510", false), 1), "虚拟芯片 RZ-510, 无权访问");

    struct Case {
        std::vector<kelpie::PortChoice> choices;
        std::string last;
        // chosen is an index into choices, or -1 when no port is preselected.
        int chosen;
    };
    const kelpie::PortChoice vb60 = adapter("VB60", false), vb40 = adapter("VB40", false);
    // Where several connected adapters or virtual targets compete, only an exact match with last
    // decides. In the last case, "/dev/pts/9" matches neither target, so the result is -1 rather
    // than a guess.
    const std::vector<Case> cases = {
        {{vb60, vb40}, "", -1},                                           // never an adapter not connected
        {{vb60, vb40}, "VB40", -1},                                       // not even the one used last
        {{vb60, adapter("VB40", true)}, "", 1},                           // the one connected adapter
        {{adapter("VB60", true), adapter("VB40", true)}, "", -1},         // two: no guess
        {{vb60, vb40, target("/dev/pts/3", "RZ-310")}, "", 2},            // the one virtual target
        {{vb60, vb40, target("/dev/pts/3", "RZ-310"), target("/dev/pts/4", "RZ-510")}, "/dev/pts/4", 3},  // last used
        {{vb60, vb40, target("/dev/pts/3", "RZ-310"), target("/dev/pts/4", "RZ-510")}, "/dev/pts/9", -1},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(kelpie::PreselectedPort(cases[i].choices, cases[i].last), cases[i].chosen) << "case " << i;
}

}  // namespace
