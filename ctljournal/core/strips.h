#pragma once
// How the chosen variables are laid out in strips under one time axis: a
// strip each, a strip for each unit, or all in one strip on a common 0..1
// scale, and the colours that tell their lines apart.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ctljournal {

// A variable's name as it measures something and its unit, when the name
// ends in one after a comma: "Т подачи, °C" is "Т подачи" in "°C".
struct NameAndUnit {
  QString name;
  QString unit;  // empty when the name names none
};
NameAndUnit splitUnit(const QString& name);

enum class StripArrangement {
  OnePerVariable = 0,
  SharedByUnit = 1,   // variables of one unit share a strip; one without a unit has its own
  AllNormalised = 2,  // one strip, each variable's range mapped onto 0..1
};

// The strips for the variables `chosen` (indexes of the journal's variables,
// in the order shown) whose units are `units` (one per variable of the
// journal): each strip the indexes it shows, in the order given.
std::vector<std::vector<std::size_t>> arrangeStrips(const std::vector<std::size_t>& chosen,
                                                    const std::vector<QString>& units, StripArrangement arrangement);

// Sixteen colours as 0xRRGGBB, dark enough for a white strip and far apart
// from one another, so that sixteen lines are told apart; the 17th repeats
// the first.
inline constexpr std::array<uint32_t, 16> kStripColours = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2, 0x17becf,
    0x7f7f7f, 0xbcbd22, 0x000080, 0x800000, 0x008080, 0xff00ff, 0x556b2f, 0xb8860b,
};
inline uint32_t stripColour(std::size_t index) { return kStripColours[index % kStripColours.size()]; }

}  // namespace ctljournal
