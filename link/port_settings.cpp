/*
 * Turns the text settings of a port into PortSettings and back, and lets environment variables
 * replace the link address. effectiveSettings runs the whole path: find the settings file, read
 * the port's section over the defaults, then apply the override. A value that fails its check is
 * passed over and the earlier one stands, so reading reports no error. Ports count from 0 in the
 * code and from 1 in section and variable names.
 */
#include "link/port_settings.h"

#include <QFile>
#include <algorithm>
#include <array>

#include "link/serial_device.h"
#include "platform/environment.h"
#include "platform/ini_file.h"
#include "platform/settings_location.h"

namespace linklib {
namespace {

// A rate outside this list is refused wherever one is parsed, in the Baud key as well as after an
// address.
constexpr std::array<unsigned, 13> kStandardBauds{300,   600,   1200,   2400,   4800,   9600,  19200,
                                                  38400, 57600, 115200, 230400, 460800, 921600};
constexpr int kMaxModemInit = 60;

const QString kDevice = QStringLiteral("Device");
const QString kBaud = QStringLiteral("Baud");
const QString kDataBits = QStringLiteral("DataBits");
const QString kParity = QStringLiteral("Parity");
const QString kStopBits = QStringLiteral("StopBits");
const QString kResponseTimeout = QStringLiteral("ResponseTimeout");
const QString kModemInit = QStringLiteral("ModemInit");
const QString kConnectTimeout = QStringLiteral("ConnectTimeout");
const QString kModemGuardTime = QStringLiteral("ModemGuardTime");
const QString kFrameGap = QStringLiteral("FrameGap");
const QString kLowLatency = QStringLiteral("LowLatency");

// A whole decimal number within [low, high], else nothing.
std::optional<long long> parseNumber(const QString& text, long long low, long long high) {
  bool ok = false;
  // An empty text fails the conversion, so a missing key counts as no value.
  const long long value = text.trimmed().toLongLong(&ok, 10);
  if (!ok || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<unsigned> parseBaud(const QString& text) {
  // The range check comes before the cast, so a negative number cannot turn into a large unsigned
  // one.
  const auto value = parseNumber(text, 1, 4000000);
  if (!value || !isStandardBaud(static_cast<unsigned>(*value))) return std::nullopt;
  return static_cast<unsigned>(*value);
}

std::optional<Parity> parseParity(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == u"N" || t == u"NONE") return Parity::None;
  if (t == u"E" || t == u"EVEN") return Parity::Even;
  if (t == u"O" || t == u"ODD") return Parity::Odd;
  return std::nullopt;
}

QString parityLetter(Parity parity) {
  switch (parity) {
    case Parity::Even: return QStringLiteral("E");
    case Parity::Odd: return QStringLiteral("O");
    case Parity::None: break;
  }
  return QStringLiteral("N");
}

// A modem command line: printable ASCII beginning with "AT"; anything else
// could end the command line early or reach the modem as a second command.
bool isModemCommand(const QString& text) {
  if (text.size() < 2 || text.size() > kMaxModemInit || !text.startsWith(u"AT", Qt::CaseInsensitive)) return false;
  return std::ranges::all_of(text, [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Takes what follows "tcp:". Brackets separate a host with colons from its port: "[a::b]:4001"
// gives host "a::b" and port 4001. Without brackets the last colon divides, as in "box:4001".
std::optional<LinkAddress> parseTcpAddress(const QString& rest) {
  QString host;
  QString portText;
  if (rest.startsWith(u'[')) {
    const qsizetype close = rest.indexOf(u']');
    // The closing bracket must be followed by a colon; "[a::b]" alone has no port and is refused.
    if (close < 0 || rest.mid(close + 1, 1) != u":") return std::nullopt;
    // In "[a::b]:4001" the bracket closes at 5, so the host is the 4 characters from 1 and the
    // port begins at 7.
    host = rest.mid(1, close - 1);
    portText = rest.mid(close + 2);
  } else {
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon < 0) return std::nullopt;
    host = rest.left(colon);
    portText = rest.mid(colon + 1);
  }
  const auto port = parseNumber(portText, 1, 65535);
  const bool hostOk = !host.isEmpty() && std::ranges::all_of(host, [](QChar c) {
    // The ASCII limit is needed because isLetterOrNumber also accepts letters of other scripts.
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':');
  });
  if (!port || !hostOk) return std::nullopt;
  LinkAddress address;
  address.kind = LinkKind::Tcp;
  address.host = host;
  address.tcpPort = static_cast<quint16>(*port);
  return address;
}

}  // namespace

QString PortSettings::linkAddress() const {
  if (kind == LinkKind::Serial) return device;
  // Puts back the brackets that parsing removed, so the written address can be read again.
  const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
  return QStringLiteral("tcp:%1:%2").arg(shownHost).arg(tcpPort);
}

bool isPortIndex(int port) { return port >= 0 && port < kPortCount; }

// Widened before adding 1, so even the largest int does not overflow.
QString portName(int port) { return QStringLiteral("COM%1").arg(qint64{port} + 1); }

// Compares with the exact names, so "com1" and "COM01" give nothing.
std::optional<int> portFromName(const QString& name) {
  for (int port = 0; port < kPortCount; ++port) {
    if (name == portName(port)) return port;
  }
  return std::nullopt;
}

PortSettings defaultSettings(int port) {
  PortSettings settings;
  settings.device = defaultSerialDevice(port);
  return settings;
}

bool isStandardBaud(unsigned baud) { return std::ranges::find(kStandardBauds, baud) != kStandardBauds.end(); }

// Accepts a serial device or "tcp:host:port", either with ",baud" behind it: "tcp:box:4001,9600"
// gives host "box", port 4001 and baud 9600.
std::optional<LinkAddress> parseLinkAddress(const QString& text) {
  QString address = text.trimmed();
  std::optional<unsigned> baud;
  const qsizetype comma = address.lastIndexOf(u',');
  if (comma >= 0) {
    baud = parseBaud(address.mid(comma + 1));
    // A comma must be followed by a standard rate; otherwise the whole address is refused, not
    // just the rate.
    if (!baud) return std::nullopt;
    address = address.left(comma).trimmed();
  }
  std::optional<LinkAddress> parsed;
  if (address.startsWith(u"tcp:", Qt::CaseInsensitive)) {
    parsed = parseTcpAddress(address.mid(4));
  } else if (const auto device = serialDeviceName(address)) {
    parsed = LinkAddress{};
    parsed->device = *device;
  }
  // Left empty when no rate was written, so withOverride can tell "not given" from a value.
  if (parsed) parsed->baud = baud;
  return parsed;
}

// Starts from the port's defaults and replaces each setting only when its key holds a valid value,
// so one bad key does not affect the others.
PortSettings readPortSettings(const platform::IniFile& ini, int port) {
  PortSettings settings = defaultSettings(port);
  const QString section = portName(port);
  const auto value = [&](const QString& key) { return ini.read(section, key, QString()); };

  if (const auto address = parseLinkAddress(value(kDevice))) {
    settings.kind = address->kind;
    settings.device = address->kind == LinkKind::Serial ? address->device : QString();
    settings.host = address->host;
    settings.tcpPort = address->tcpPort;
    // Clears the default rate for a network link. This must come before the Baud key is read,
    // which may set one again.
    if (settings.kind == LinkKind::Tcp) settings.baud = 0;
  }
  if (const auto baud = parseBaud(value(kBaud))) {
    settings.baud = *baud;
    settings.baudGiven = true;
  }
  if (const auto bits = parseNumber(value(kDataBits), 5, 8)) settings.dataBits = static_cast<int>(*bits);
  if (const auto parity = parseParity(value(kParity))) settings.parity = *parity;
  if (const auto stop = parseNumber(value(kStopBits), 1, 2)) settings.stopBits = static_cast<int>(*stop);
  if (const auto ms = parseNumber(value(kResponseTimeout), 250, 60000)) settings.responseTimeout = Milliseconds(*ms);
  const QString init = value(kModemInit).trimmed();
  // An unsuitable command is dropped whole, not trimmed to fit, and the default stays.
  if (isModemCommand(init)) settings.modemInit = init;
  // The file holds seconds, the settings milliseconds: "30" becomes 30000, and writing divides by
  // 1000 again.
  if (const auto s = parseNumber(value(kConnectTimeout), 1, 300)) settings.connectTimeout = Milliseconds(*s * 1000);
  if (const auto ms = parseNumber(value(kModemGuardTime), 100, 3000)) settings.modemGuardTime = Milliseconds(*ms);
  if (const auto ms = parseNumber(value(kFrameGap), 20, 10000)) settings.frameGap = Milliseconds(*ms);
  if (const auto on = parseNumber(value(kLowLatency), 0, 1)) settings.lowLatency = *on == 1;
  return settings;
}

// Uses the same keys and units as readPortSettings; the two must change together.
void writePortSettings(platform::IniFile& ini, int port, const PortSettings& settings) {
  const QString section = portName(port);
  ini.write(section, kDevice, settings.linkAddress());
  // A rate of 0 means none is set. It is written as an empty text, which reading takes as no
  // value.
  ini.write(section, kBaud, settings.baud == 0 ? QString() : QString::number(settings.baud));
  ini.write(section, kDataBits, QString::number(settings.dataBits));
  ini.write(section, kParity, parityLetter(settings.parity));
  ini.write(section, kStopBits, QString::number(settings.stopBits));
  ini.write(section, kResponseTimeout, QString::number(settings.responseTimeout.count()));
  ini.write(section, kModemInit, settings.modemInit);
  ini.write(section, kConnectTimeout, QString::number(settings.connectTimeout.count() / 1000));
  ini.write(section, kModemGuardTime, QString::number(settings.modemGuardTime.count()));
  // Set by hand for a line that needs it; nothing is added where it is not.
  if (settings.frameGap.count() > 0) ini.write(section, kFrameGap, QString::number(settings.frameGap.count()));
  // Written when off, or when the key already has a value: an old "0" must be replaced once the
  // setting is on again, while a file without the key stays without it.
  if (!settings.lowLatency || !ini.read(section, kLowLatency, QString()).isEmpty()) {
    ini.write(section, kLowLatency, settings.lowLatency ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

// Port 0 gives ZRVCLNK_COM1.
QByteArray overrideVariable(int port) { return QByteArrayLiteral("ZRVCLNK_COM") + QByteArray::number(port + 1); }

QByteArray traceVariable(int port) { return QByteArrayLiteral("ZRVCLNK_TRACE_COM") + QByteArray::number(port + 1); }

std::optional<QString> traceFile(int port) {
  auto text = platform::readEnvironment(traceVariable(port).constData(), 4096);
  // A variable that is set but empty means no trace, the same as one that is not set.
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> linkOverride(int port) {
  const auto text = platform::readEnvironment(overrideVariable(port).constData(), 4096);
  // An override that does not parse counts as absent, so the settings from the file stay in force.
  if (!text || !parseLinkAddress(*text)) return std::nullopt;
  return text;
}

// Replaces the address as a whole, kind included, so no part of the old one is left; timeouts,
// parity and the other line settings are kept.
PortSettings withOverride(PortSettings settings, int port) {
  const auto text = linkOverride(port);
  if (!text) return settings;
  // Needs no check: linkOverride returns only text that this same function has already parsed.
  const LinkAddress address = *parseLinkAddress(*text);
  settings.kind = address.kind;
  settings.device = address.device;
  settings.host = address.host;
  settings.tcpPort = address.tcpPort;
  // A rate in the override wins. A network address without one clears the rate, even one given in
  // the file; a serial address without one keeps the rate already in the settings.
  if (address.baud) {
    settings.baud = *address.baud;
    settings.baudGiven = true;
  } else if (address.kind == LinkKind::Tcp) {
    settings.baud = 0;
    settings.baudGiven = false;
  }
  return settings;
}

QString settingsFilePath(const QString& libraryFolder) {
  // When the variable is set, its value is the full path and the library's folder plays no part.
  if (const auto path = platform::readEnvironment("ZRVCLNK_INI", 4096)) return *path;
  return platform::settingsFilePath(libraryFolder, QStringLiteral("zrvCLNK.ini"));
}

PortSettings effectiveSettings(const QString& libraryFolder, int port) {
  // The override goes on last, so it takes precedence over the file.
  return withOverride(readPortSettings(platform::IniFile::load(settingsFilePath(libraryFolder)), port), port);
}

}  // namespace linklib
