#pragma once
// What stands behind each port of the link library: its settings file
// ("zrvCLNK.ini", section "COM<n>"), and an environment variable per port
// that overrides the link for scripts and tests. The library reads it to open
// a port; a program reads it to show where the ports of the library it loaded
// lead. Every value that does not parse falls back to its default.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

#include "link/zrvclnk_api.h"

namespace platform {
class IniFile;
}

namespace linklib {

using Milliseconds = std::chrono::milliseconds;

inline constexpr int kPortCount = ZRV_PORT_COUNT;  // COM1..COM16

bool isPortIndex(int port);
// "COM1" for 0; any index a dialog may hand back stays printable.
QString portName(int port);
// The index of "COM1" … "COM16" exactly as written; nothing for anything else.
std::optional<int> portFromName(const QString& name);
// The variable that overrides the link of `port` for one run: "ZRVCLNK_COM2".
QByteArray overrideVariable(int port);
// The variable that names the trace file of `port` for one run:
// "ZRVCLNK_TRACE_COM2". The library creates the file when it first opens the
// port and writes the port's traffic to it while it is loaded.
QByteArray traceVariable(int port);
// The trace file the variable names; nothing when it is unset or empty.
std::optional<QString> traceFile(int port);

enum class LinkKind { Serial, Tcp };
enum class Parity { None, Even, Odd };

struct PortSettings {
  LinkKind kind = LinkKind::Serial;
  QString device;     // serial device path
  QString host;       // serial device server
  quint16 tcpPort = 0;
  unsigned baud = 9600;  // 0: a device server whose line rate is not known
  bool baudGiven = false;  // the rate was set for this port (Baud key or override), not taken by default
  int dataBits = 8;
  Parity parity = Parity::None;
  int stopBits = 1;
  Milliseconds responseTimeout{1000};
  QString modemInit = QStringLiteral("ATE0V1X4");
  Milliseconds connectTimeout{60000};  // modem: dial to CONNECT; TCP: connect
  Milliseconds modemGuardTime{1000};   // silence around the "+++" escape
  Milliseconds frameGap{0};            // a longer frame gap for a line that needs one; 0: the link's own
  bool lowLatency = true;              // a serial device's driver is asked for low latency while open

  // "tcp:HOST:PORT" or the device path.
  QString linkAddress() const;

  friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

PortSettings defaultSettings(int port);

// The baud rates the serial transport can set.
bool isStandardBaud(unsigned baud);

// A link address: a serial device (serial_device.h), optionally ",BAUD", or
// "tcp:HOST:PORT" (HOST may be an IPv6 address in brackets), optionally ",BAUD".
struct LinkAddress {
  LinkKind kind = LinkKind::Serial;
  QString device;
  QString host;
  quint16 tcpPort = 0;
  std::optional<unsigned> baud;
};
std::optional<LinkAddress> parseLinkAddress(const QString& text);

PortSettings readPortSettings(const platform::IniFile& ini, int port);
void writePortSettings(platform::IniFile& ini, int port, const PortSettings& settings);

// The override's text when it is set and parses, for the dialogs to show.
std::optional<QString> linkOverride(int port);
// Applies the override of `port`, when there is one, to `settings`: the
// address, and the baud rate when the override names one (a device keeps the
// file's rate otherwise, a device server has none).
PortSettings withOverride(PortSettings settings, int port);

// The settings file of a link library that lives in `libraryFolder`:
// $ZRVCLNK_INI when set, else "zrvCLNK.ini" there, or in the user's
// configuration folder when that folder cannot be written.
QString settingsFilePath(const QString& libraryFolder);
// What the next open of `port` uses: the settings file and the override.
PortSettings effectiveSettings(const QString& libraryFolder, int port);

}  // namespace linklib
