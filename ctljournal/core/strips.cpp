#include "ctljournal/core/strips.h"

#include <algorithm>

namespace ctljournal {
namespace {

// Longer than this after the last comma is more of the name than a unit.
constexpr qsizetype kLongestUnit = 12;

}  // namespace

NameAndUnit splitUnit(const QString& name) {
  const qsizetype comma = name.lastIndexOf(u',');
  if (comma <= 0) return {name, {}};
  const QString unit = name.mid(comma + 1).trimmed();
  // A unit has a letter or a sign such as % or °: a bare number is part of a name.
  const bool unitLike = !unit.isEmpty() && unit.size() <= kLongestUnit &&
                        std::any_of(unit.begin(), unit.end(), [](QChar c) { return !c.isDigit() && !c.isSpace(); });
  if (!unitLike) return {name, {}};
  return {name.left(comma).trimmed(), unit};
}

std::vector<std::vector<std::size_t>> arrangeStrips(const std::vector<std::size_t>& chosen,
                                                    const std::vector<QString>& units, StripArrangement arrangement) {
  std::vector<std::vector<std::size_t>> strips;
  if (chosen.empty()) return strips;
  switch (arrangement) {
    case StripArrangement::AllNormalised: strips.push_back(chosen); break;
    case StripArrangement::OnePerVariable:
      for (const std::size_t variable : chosen) strips.push_back({variable});
      break;
    case StripArrangement::SharedByUnit: {
      std::vector<QString> stripUnits;
      for (const std::size_t variable : chosen) {
        const QString& unit = units.at(variable);
        const auto same = std::find(stripUnits.begin(), stripUnits.end(), unit);
        if (unit.isEmpty() || same == stripUnits.end()) {
          strips.push_back({variable});
          stripUnits.push_back(unit.isEmpty() ? QString() : unit);
        } else {
          strips[static_cast<std::size_t>(same - stripUnits.begin())].push_back(variable);
        }
      }
      break;
    }
  }
  return strips;
}

}  // namespace ctljournal
