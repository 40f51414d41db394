#pragma once
// The library's own windows. Each needs a QApplication and is called on its
// thread; modal ones open over the host's active window.
#include <QString>
#include <cstdint>

namespace zrvclnk::dialogs {

// Whether the windows can be shown: an application of this library's Qt runs
// on this thread. Where the library holds a Qt of its own (Windows), it makes
// that application when the host has none of this Qt.
bool guiAvailable();

// Mode 0: the link of `port`, saved to the settings file. 0 when saved, 1 when
// cancelled, negative for a port out of range.
std::int32_t showSettings(int port);
// Mode 1: COM1..COM16 with their devices; the chosen index, or `port` on cancel.
std::int32_t choosePort(int port);
// Mode 2: the port's statistics, in a window that stays open and follows the traffic.
std::int32_t showStatistics(int port);
// Mode 3: the last frames of the port, in hex with time stamps; stays open too.
std::int32_t showTrafficMonitor(int port);
std::int32_t showAbout(const QString& title, const QString& name, const QString& remark1, const QString& remark2);

}  // namespace zrvclnk::dialogs
