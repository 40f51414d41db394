#include "platform/serial_adapter.h"

#include <QByteArray>
#include <QFile>
#include <fcntl.h>
#include <filesystem>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Longer than any attribute sysfs gives a tty or a USB device.
constexpr qint64 kLongestAttribute = 256;
// A USB device sits a few folders above its port: interface, device, hub ports.
constexpr int kDeepestUsbParent = 8;
// The driver's low-latency flag, as the int that serial_struct holds it in.
constexpr int kLowLatencyFlag = static_cast<int>(ASYNC_LOW_LATENCY);

fs::path toPath(const QString& text) { return fs::path(QFile::encodeName(text).toStdString()); }
QString fromPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// One sysfs attribute: its first line, without the line break; empty when
// it is missing or unreadable.
QString attribute(const fs::path& file) {
  QFile in(fromPath(file));
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = in.read(kLongestAttribute);
  return QString::fromUtf8(bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'))).trimmed();
}

bool isHexId(const QString& text) {
  if (text.size() != 4) return false;
  for (QChar c : text) {
    if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) return false;
  }
  return true;
}

// The path with its symbolic links followed as far as they exist.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(path, error);
  return error ? path : result;
}

// The USB device above the port's sysfs folder: the first folder up that has
// both ids.
std::optional<fs::path> usbDeviceAbove(fs::path folder) {
  for (int step = 0; step < kDeepestUsbParent && folder.has_relative_path(); ++step) {
    if (isHexId(attribute(folder / "idVendor")) && isHexId(attribute(folder / "idProduct"))) return folder;
    folder = folder.parent_path();
  }
  return std::nullopt;
}

// The driver that serves the port. Since Linux 6.5 a UART's tty hangs from
// the serial core's own "port" and "ctrl" devices (bus serial-base); the
// driver worth naming is the one of the hardware above them.
QString driverOf(fs::path device) {
  for (int step = 0; step < kDeepestUsbParent && device.has_relative_path(); ++step) {
    std::error_code error;
    const fs::path driver = fs::canonical(device / "driver", error);
    if (error) return {};
    if (driver.parent_path().parent_path().filename() != "serial-base") return fromPath(driver.filename());
    device = device.parent_path();
  }
  return {};
}

QString stableName(const fs::path& byIdFolder, const fs::path& device) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(byIdFolder, error)) {
    std::error_code linkError;
    if (!entry.is_symlink(linkError)) continue;
    if (resolved(entry.path()) == device) return fromPath(entry.path());
  }
  return {};
}

}  // namespace

std::optional<SerialAdapterFacts> serialAdapterFacts(const QString& device, const SerialAdapterPlaces& places) {
  const fs::path devicePath = resolved(toPath(device));
  const fs::path name = devicePath.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // Each tty the kernel registered has its folder; its "device" is the
  // hardware behind it, which a pseudo-terminal or a virtual console lacks.
  const fs::path ttyFolder = toPath(places.sysfs) / "class" / "tty" / name;
  std::error_code error;
  const fs::path hardware = fs::canonical(ttyFolder / "device", error);
  if (error) return std::nullopt;

  SerialAdapterFacts facts;
  facts.ttyName = fromPath(name);
  facts.driver = driverOf(hardware);
  if (const auto usb = usbDeviceAbove(hardware)) {
    facts.usb = true;
    facts.vendorId = attribute(*usb / "idVendor").toLower();
    facts.productId = attribute(*usb / "idProduct").toLower();
    facts.manufacturer = attribute(*usb / "manufacturer");
    facts.product = attribute(*usb / "product");
    facts.serialNumber = attribute(*usb / "serial");
  }
  bool isNumber = false;
  const int latency = attribute(hardware / "latency_timer").toInt(&isNumber);
  if (isNumber && latency >= 0) facts.latencyTimerMs = latency;
  facts.byIdPath = stableName(toPath(places.byId), devicePath);
  return facts;
}

std::optional<bool> lowLatencyOfOpenDevice(const QString& device) {
  struct stat wanted {};
  if (::stat(QFile::encodeName(device).constData(), &wanted) != 0 || !S_ISCHR(wanted.st_mode)) return std::nullopt;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    bool isNumber = false;
    const int fd = QString::fromStdString(entry.path().filename().string()).toInt(&isNumber);
    struct stat held {};
    if (!isNumber || ::fstat(fd, &held) != 0 || !S_ISCHR(held.st_mode) || held.st_rdev != wanted.st_rdev) continue;
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) return std::nullopt;
    return (serial.flags & kLowLatencyFlag) != 0;
  }
  return std::nullopt;
}

}  // namespace platform
