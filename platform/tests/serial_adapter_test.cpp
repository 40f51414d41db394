// The adapter facts from a folder shaped as sysfs and /dev are: an FTDI
// adapter, a CP210x one, an on-board UART and a pseudo-terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "platform/serial_adapter.h"

namespace {

namespace fs = std::filesystem;

// Parent folders are made on the way, so attributes can be written before or after the tty that
// shares their folders. Writing an existing attribute again replaces its text.
void writeAttribute(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// One tty as the kernel lays it out: /sys/class/tty/NAME links to the tty's
// folder under the hardware, whose "device" links back to the port and whose
// port's "driver" links into the bus's drivers.
void addTty(const fs::path& root, const std::string& name, const fs::path& port, const std::string& driver,
            const std::string& bus = "usb-serial") {
  const fs::path sys = root / "sys";
  const fs::path tty = sys / "devices" / port / "tty" / name;
  fs::create_directories(tty);
  fs::create_directories(sys / "class" / "tty");
  // The link is relative, so it resolves inside the temporary root and not in the machine's real
  // /sys. For ttyUSB0 it starts with ../../devices/ and goes down to the tty's folder.
  fs::create_symlink(fs::relative(tty, sys / "class" / "tty"), sys / "class" / "tty" / name);
  // The link lies in PORT/tty/NAME, and a relative target counts from there: one step up is
  // PORT/tty, two steps up is the port.
  fs::create_symlink("../..", tty / "device");
  const fs::path driverFolder = sys / "bus" / bus / "drivers" / driver;
  fs::create_directories(driverFolder);
  // The last part of the link's target is the driver's name the tests expect, such as ftdi_sio.
  // The port's folder already exists here, because the tty's folder was made beneath it.
  fs::create_symlink(fs::relative(driverFolder, sys / "devices" / port), sys / "devices" / port / "driver");
  // An empty plain file stands for the device node, which is enough for a path to resolve.
  writeAttribute(root / "dev" / name, "");
}

// Each value ends with a line break, as sysfs gives it, while the tests expect the bare text. The
// reader therefore has to trim what it reads.
void addUsbDevice(const fs::path& root, const fs::path& device, const std::string& vendor, const std::string& product,
                  const std::string& manufacturer, const std::string& productName, const std::string& serial) {
  const fs::path folder = root / "sys" / "devices" / device;
  writeAttribute(folder / "idVendor", vendor + "\n");
  writeAttribute(folder / "idProduct", product + "\n");
  writeAttribute(folder / "manufacturer", manufacturer + "\n");
  writeAttribute(folder / "product", productName + "\n");
  writeAttribute(folder / "serial", serial + "\n");
}

class SerialAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = fs::path(dir_.path().toStdString());
    // The USB device's folder holds the ids, and the port lies two levels below it, in
    // 1-2:1.0/ttyUSB0. The ids are found only by climbing from the port.
    const fs::path ftdi = "pci0000:00/0000:00:14.0/usb1/1-2";
    addUsbDevice(root_, ftdi, "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI");
    addTty(root_, "ttyUSB0", ftdi / "1-2:1.0" / "ttyUSB0", "ftdi_sio");
    // The latency timer belongs to the port's folder and not to the USB device's, and only this
    // adapter gets one.
    writeAttribute(root_ / "sys" / "devices" / ftdi / "1-2:1.0" / "ttyUSB0" / "latency_timer", "16\n");
    // This device sits behind a hub, one folder deeper than the other, so a fixed depth would not
    // fit both.
    const fs::path cp210x = "pci0000:00/0000:00:14.0/usb1/1-3/1-3.1";
    // The vendor id is written in capitals on purpose: the test for this adapter expects 10c4.
    addUsbDevice(root_, cp210x, "10C4", "ea60", "Silicon Labs", "CP2102 USB to UART Bridge Controller", "0001");
    addTty(root_, "ttyUSB1", cp210x / "1-3.1:1.0" / "ttyUSB1", "cp210x");
    addTty(root_, "ttyS0", "pnp0/00:04", "serial", "pnp");
    // A kernel's serial core between the UART and its tty (bus serial-base).
    addTty(root_, "ttyS1", "platform/serial8250/serial8250:0/serial8250:0.1", "port", "serial-base");
    // Above ttyS1 there are now three driver links: "port" and then "ctrl" on the serial-base bus,
    // and "serial8250" on the platform bus. The first two belong to the serial core, so the search
    // has to pass them and stop at the third.
    const fs::path sys = root_ / "sys";
    fs::create_directories(sys / "bus" / "serial-base" / "drivers" / "ctrl");
    fs::create_directories(sys / "bus" / "platform" / "drivers" / "serial8250");
    // Four steps up from serial8250:0 lead to sys, and three from its parent in the next line.
    // Both folders exist only because addTty for ttyS1 has run.
    fs::create_symlink("../../../../bus/serial-base/drivers/ctrl", sys / "devices/platform/serial8250/serial8250:0/driver");
    fs::create_symlink("../../../bus/platform/drivers/serial8250", sys / "devices/platform/serial8250/driver");
    const fs::path byId = root_ / "dev" / "serial" / "by-id";
    fs::create_directories(byId);
    // Two steps up from dev/serial/by-id lead to dev, where addTty put the plain files.
    fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink("../../ttyUSB1", byId / "usb-Silicon_Labs_CP2102_0001-if00-port0");
    // With these two places the lookup works on the made-up tree, so the adapters of the machine
    // running the tests play no part.
    places_.sysfs = path("sys");
    places_.byId = path("dev/serial/by-id");
  }
  QString path(const std::string& inside) const { return QString::fromStdString((root_ / inside).string()); }

  QTemporaryDir dir_;
  fs::path root_;
  platform::SerialAdapterPlaces places_;
};

TEST_F(SerialAdapter, TellsAnFtdiAdapterWithItsLatencyTimer) {
  const auto facts = platform::serialAdapterFacts(path("dev/ttyUSB0"), places_);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->ttyName, "ttyUSB0");
  EXPECT_EQ(facts->driver, "ftdi_sio");
  EXPECT_TRUE(facts->usb);
  EXPECT_EQ(facts->vendorId, "0403");
  EXPECT_EQ(facts->productId, "6001");
  EXPECT_EQ(facts->manufacturer, "FTDI");
  EXPECT_EQ(facts->product, "FT232R USB UART");
  EXPECT_EQ(facts->serialNumber, "A50285BI");
  EXPECT_EQ(facts->byIdPath, path("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
  // The attribute's text "16\n" comes back as the number 16.
  EXPECT_EQ(facts->latencyTimerMs, 16);
}

TEST_F(SerialAdapter, TellsACp210xAdapterWithoutALatencyTimer) {
  const auto facts = platform::serialAdapterFacts(path("dev/ttyUSB1"), places_);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->driver, "cp210x");
  EXPECT_TRUE(facts->usb);
  EXPECT_EQ(facts->vendorId, "10c4") << "ids are shown as lsusb shows them";
  EXPECT_EQ(facts->productId, "ea60");
  EXPECT_EQ(facts->manufacturer, "Silicon Labs");
  EXPECT_EQ(facts->serialNumber, "0001");
  EXPECT_EQ(facts->byIdPath, path("dev/serial/by-id/usb-Silicon_Labs_CP2102_0001-if00-port0"));
  // A missing attribute gives no value, which differs from a timer of 0.
  EXPECT_FALSE(facts->latencyTimerMs);
}

TEST_F(SerialAdapter, FindsTheAdapterThroughItsStableName) {
  const auto facts =
      platform::serialAdapterFacts(path("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), places_);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->ttyName, "ttyUSB0");
  EXPECT_EQ(facts->serialNumber, "A50285BI");
}

TEST_F(SerialAdapter, TellsAnOnBoardPortWithoutUsb) {
  const auto facts = platform::serialAdapterFacts(path("dev/ttyS0"), places_);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->driver, "serial");
  EXPECT_FALSE(facts->usb);
  // An on-board port still gives facts; only the USB ones stay empty, since no folder above it
  // holds ids.
  EXPECT_TRUE(facts->vendorId.isEmpty());
  EXPECT_TRUE(facts->byIdPath.isEmpty());
  EXPECT_FALSE(facts->latencyTimerMs);
}

TEST_F(SerialAdapter, NamesTheUartsDriverAboveTheSerialCore) {
  const auto facts = platform::serialAdapterFacts(path("dev/ttyS1"), places_);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->driver, "serial8250");
  EXPECT_FALSE(facts->usb);
}

TEST_F(SerialAdapter, KnowsNothingOfADeviceWithoutHardware) {
  // The first two names have no entry in the made-up class/tty, and the last is an empty path. The
  // answer to each is no facts at all, not facts with empty fields.
  EXPECT_FALSE(platform::serialAdapterFacts(path("dev/pts/3"), places_));
  EXPECT_FALSE(platform::serialAdapterFacts(path("dev/ttyUSB7"), places_));
  EXPECT_FALSE(platform::serialAdapterFacts(QString(), places_));
}

TEST_F(SerialAdapter, CutsAHostileDevicesNamesShort) {
  const fs::path ftdi = root_ / "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
  // This replaces the product name written in SetUp with 100000 characters and no line break, so a
  // reader waiting for a line's end gets no help. At most 256 characters may come back.
  writeAttribute(ftdi / "product", std::string(100000, 'x'));
  const auto facts = platform::serialAdapterFacts(path("dev/ttyUSB0"), places_);
  ASSERT_TRUE(facts);
  EXPECT_LE(facts->product.size(), 256);
}

TEST(LowLatency, IsNotKnownOfAPseudoTerminalNorOfADeviceNotOpen) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The name is copied out of ttyname's static buffer. Both ends stay open while the question is
  // asked, since the name under /dev/pts goes away with the pair.
  const QString name = QFile::decodeName(::ttyname(slave));
  EXPECT_FALSE(platform::lowLatencyOfOpenDevice(name)) << "a pseudo-terminal has no serial driver to ask";
  ::close(slave);
  ::close(master);
  // The first is a character device but no terminal, the second does not exist; neither gives an
  // answer.
  EXPECT_FALSE(platform::lowLatencyOfOpenDevice(QStringLiteral("/dev/null")));
  EXPECT_FALSE(platform::lowLatencyOfOpenDevice(QStringLiteral("/nonexistent/ttyUSB0")));
}

}  // namespace
