#pragma once
// The link behind each port index: the library's own settings file, section
// "COM<n>", with an environment variable per port that overrides the link for
// scripts and tests. Every value that does not parse falls back to its default.
#include <QString>
#include <optional>

#include "link/zrvclnk_api.h"
#include "zrvclnk/deadline.h"

namespace platform {
class IniFile;
}

namespace zrvclnk {

constexpr int kPortCount = ZRV_PORT_COUNT;  // COM1..COM16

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
  Duration responseTimeout{1000};
  QString modemInit = QStringLiteral("ATE0V1X4");
  Duration connectTimeout{60000};  // modem: dial to CONNECT; TCP: connect
  Duration modemGuardTime{1000};   // silence around the "+++" escape
  Duration frameGap{0};            // a longer frame gap for a line that needs one; 0: the link's own

  // "tcp:HOST:PORT" or the device path.
  QString linkAddress() const;
  // The rate that time-outs are computed from: a device server without a known
  // rate is taken to run the slowest line in common use. The frame gap is at
  // least `linkGapFloor`, what the link's delivery needs.
  LineTiming lineTiming(Duration linkGapFloor = kBurstyLinkGapFloor) const;

  friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

bool isPortIndex(int port);
QString portName(int port);  // "COM1" for 0
PortSettings defaultSettings(int port);

// The baud rates the serial transport can set.
bool isStandardBaud(unsigned baud);

// A link address: a device path (absolute), optionally ",BAUD", or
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

// The name of the variable that overrides the link of `port` ("ZRVCLNK_COM2").
QByteArray overrideVariable(int port);
// The override's text when it is set and parses, for the dialogs to show.
std::optional<QString> linkOverride(int port);
// Applies the override of `port`, when there is one, to `settings`: the
// address, and the baud rate when the override names one (a device keeps the
// file's rate otherwise, a device server has none).
PortSettings withOverride(PortSettings settings, int port);

// The library's settings file: $ZRVCLNK_INI when set, else "zrvCLNK.ini"
// beside the library, or in the user's configuration folder when the
// library's folder cannot be written.
QString settingsFilePath();
// What the next open of `port` uses: the settings file and the override.
PortSettings effectiveSettings(int port);

}  // namespace zrvclnk
