#include "zrvclnk/serial_transport.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <linux/serial.h>
#include <string_view>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace zrvclnk {
namespace {

// Device numbers of pseudo-terminal slaves (UNIX98_PTY_SLAVE_MAJOR and the seven after it).
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

// An on-board UART hands bytes on a few character times after they came in
// (its FIFO's time-out, then the tty layer); this leaves room for a busy machine.
constexpr Duration kOnBoardGapFloor{20};
// The driver's low-latency flag, as the int that serial_struct holds it in.
constexpr int kLowLatencyFlag = static_cast<int>(ASYNC_LOW_LATENCY);

bool isPtySlave(const struct stat& info) {
  return S_ISCHR(info.st_mode) && major(info.st_rdev) >= kFirstPtySlaveMajor &&
         major(info.st_rdev) <= kLastPtySlaveMajor;
}

// A port whose hardware sits on the machine's own bus: sysfs knows the
// device behind it, and no USB bus lies on the way there. Pseudo-terminals,
// Bluetooth and other ports without a device of their own are not.
bool isOnBoardPort(const struct stat& info) {
  const std::string link = "/sys/dev/char/" + std::to_string(major(info.st_rdev)) + ':' +
                           std::to_string(minor(info.st_rdev)) + "/device";
  std::error_code error;
  const std::filesystem::path hardware = std::filesystem::canonical(link, error);
  return !error && hardware.string().find("/usb") == std::string::npos;
}

// Group names as the system tools make them; anything else is not shown.
bool isPlainGroupName(std::string_view name) {
  constexpr std::size_t kLongestGroupName = 32;
  return !name.empty() && name.size() <= kLongestGroupName && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

speed_t speedConstant(unsigned baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B9600;
  }
}

tcflag_t characterSize(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

}  // namespace

LinkError openError(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR: return LinkError::NoDevice;
    case EACCES:
    case EPERM: return LinkError::Permission;
    case EBUSY:
    case EWOULDBLOCK: return LinkError::DeviceBusy;
    default: return LinkError::DeviceIo;
  }
}

LinkError SerialTransport::open(const Deadline&) {
  close();
  const QByteArray path = QFile::encodeName(settings_.device);
  const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return openError(errno);
  if (const LinkError error = configure(fd); error != LinkError::None) {
    beforeClose(fd);
    ::close(fd);
    return error;
  }
  adopt(fd);
  return LinkError::None;
}

LinkError SerialTransport::configure(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return LinkError::NotSerial;
  pseudoTerminal_ = isPtySlave(info);
  onBoard_ = !pseudoTerminal_ && isOnBoardPort(info);
  // flock keeps out every program that locks as we do; TIOCEXCL keeps out
  // the rest (root excepted, whom the kernel lets through).
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return openError(errno);
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return errno == ENOTTY ? LinkError::NotSerial : LinkError::DeviceIo;
  heldExclusively_ = ::ioctl(fd, TIOCEXCL) == 0;

  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= characterSize(settings_.dataBits) | CLOCAL | CREAD | HUPCL;
  if (settings_.parity != Parity::None) {
    tio.c_cflag |= PARENB;
    if (settings_.parity == Parity::Odd) tio.c_cflag |= PARODD;
    tio.c_iflag |= INPCK;
  }
  if (settings_.stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const speed_t speed = speedConstant(settings_.baud);
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0) {
    return LinkError::PortSetup;
  }
  // A modem or a line-powered converter wants DTR while the port is open.
  // A pseudo-terminal has no modem lines and says so; that is fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &lines);
  if (settings_.lowLatency && !pseudoTerminal_) askLowLatency(fd);
  ::tcflush(fd, TCIOFLUSH);
  return LinkError::None;
}

void SerialTransport::askLowLatency(int fd) {
  // A USB adapter holds each answer's bytes for its latency timer (16 ms on
  // FTDI's) unless its driver is told the line wants low latency, as
  // "setserial low_latency" tells it. A driver that does not take the request
  // costs nothing but the time it would have saved.
  serial_struct serial{};
  if (::ioctl(fd, TIOCGSERIAL, &serial) != 0 || (serial.flags & kLowLatencyFlag) != 0) return;
  serial.flags |= kLowLatencyFlag;
  madeLowLatency_ = ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

bool isPseudoTerminal(const QString& device) {
  struct stat info {};
  return ::stat(QFile::encodeName(device).constData(), &info) == 0 && isPtySlave(info);
}

std::string accessGroupOf(const QString& device) {
  constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
  struct stat info {};
  // Group 0 is root's: never a group to put users in.
  if (::stat(QFile::encodeName(device).constData(), &info) != 0 || info.st_gid == 0 ||
      (info.st_mode & kGroupReadWrite) != kGroupReadWrite) {
    return kSerialDeviceGroup;
  }
  group entry{};
  group* found = nullptr;
  std::array<char, 4096> scratch{};
  if (::getgrgid_r(info.st_gid, &entry, scratch.data(), scratch.size(), &found) != 0 || found == nullptr ||
      !isPlainGroupName(found->gr_name)) {
    return kSerialDeviceGroup;
  }
  return found->gr_name;
}

Duration SerialTransport::frameGapFloor() const { return onBoard_ ? kOnBoardGapFloor : kBurstyLinkGapFloor; }

bool SerialTransport::setDtr(bool raised) {
  if (fd() < 0) return false;
  int lines = TIOCM_DTR | TIOCM_RTS;
  return ::ioctl(fd(), raised ? TIOCMBIS : TIOCMBIC, &lines) == 0;
}

ssize_t SerialTransport::readBytes(std::span<std::uint8_t> buffer) { return ::read(fd(), buffer.data(), buffer.size()); }

ssize_t SerialTransport::writeBytes(std::span<const std::uint8_t> bytes) {
  return ::write(fd(), bytes.data(), bytes.size());
}

LinkError SerialTransport::failureCode(int error) const {
  // A USB adapter pulled out takes its device node with it. A pseudo-terminal
  // loses its node too when the other end closes: that is a cut line.
  struct stat info {};
  const QByteArray path = QFile::encodeName(settings_.device);
  if (!pseudoTerminal_ && ::stat(path.constData(), &info) != 0 && errno == ENOENT) return LinkError::NoDevice;
  return error == EIO || error == 0 ? LinkError::LineCut : LinkError::DeviceIo;
}

void SerialTransport::beforeClose(int fd) {
  // Exclusive mode belongs to the tty, not to the descriptor: a pseudo-terminal,
  // or a virtual port whose driver keeps its tty, would stay exclusive after
  // the close, and every later open but root's would find the device busy.
  // Only ours is released, never that of a program holding the device.
  if (heldExclusively_) ::ioctl(fd, TIOCNXCL);
  heldExclusively_ = false;
  // The driver's mode outlives the descriptor too: what was found is put back.
  serial_struct serial{};
  if (madeLowLatency_ && ::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
    serial.flags &= ~kLowLatencyFlag;
    ::ioctl(fd, TIOCSSERIAL, &serial);
  }
  madeLowLatency_ = false;
}

void SerialTransport::flushInput() {
  if (fd() >= 0) ::tcflush(fd(), TCIFLUSH);
}

}  // namespace zrvclnk
