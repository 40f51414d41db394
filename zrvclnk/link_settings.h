#pragma once
// The library's own view of its port settings: the reader in link/, found
// from this library's folder, and the timing each link's settings give.
#include <QString>

#include "link/port_settings.h"
#include "zrvclnk/deadline.h"

namespace zrvclnk {

using linklib::defaultSettings;
using linklib::isPortIndex;
using linklib::isStandardBaud;
using linklib::kPortCount;
using linklib::LinkAddress;
using linklib::LinkKind;
using linklib::linkOverride;
using linklib::overrideVariable;
using linklib::Parity;
using linklib::parseLinkAddress;
using linklib::portName;
using linklib::PortSettings;
using linklib::readPortSettings;
using linklib::withOverride;
using linklib::writePortSettings;

// The rate that time-outs are computed from: a device server without a known
// rate is taken to run the slowest line in common use. The frame gap is at
// least `linkGapFloor`, what the link's delivery needs.
LineTiming lineTiming(const PortSettings& settings, Duration linkGapFloor = kBurstyLinkGapFloor);

// The settings file beside this library (see linklib::settingsFilePath).
QString settingsFilePath();
// What the next open of `port` uses: the settings file and the override.
PortSettings effectiveSettings(int port);

}  // namespace zrvclnk
