// Any bytes as a round plan: no crash, and a plan said to run holds only
// what a round may act on: controllers with names that make a folder of
// their own, no name twice, a network number in range and at least one task.
#include <QSet>
#include <cstdlib>

#include "ctltool/round_plan.h"
#include "wire/protocol.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ctltool::RoundPlan plan =
      ctltool::ReadRoundPlan(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!plan.problems.isEmpty()) return 0;
  QSet<QString> names;
  for (const ctltool::PlannedController& controller : plan.controllers) {
    require(ctltool::IsControllerName(controller.name));
    require(!names.contains(controller.name));
    names.insert(controller.name);
    require(controller.net >= wire::kMinNetNumber && controller.net <= wire::kMaxNetNumber);
    require(!controller.tasks.empty());
    require(ctltool::ParseRoundLine(controller.line.text).has_value());
  }
  return 0;
}
