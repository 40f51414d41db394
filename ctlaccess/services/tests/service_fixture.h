#pragma once
// The program's state behind the tabs' buttons, as the window runs it but
// without a window: the link library answers from a controller of areas and
// objects, the user's answers are scripted, and the progress panel records
// what it was told.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "ctlaccess/core/program_state.h"
#include "tests/support/scripted_link.h"
#include "tests/support/scripted_prompts.h"

namespace servicetest {

using Bytes = std::vector<uint8_t>;

// Serves areas portion by portion and objects whole. A portion past an area's
// bytes fails with `beyondResult`, an unknown object with `unknownResult`: a
// controller's error answer as the link library reports it (not worth retrying).
struct AreaController {
  std::map<uint16_t, Bytes> areas;
  std::map<uint16_t, uint32_t> reportedSizes;  // sizes reported in place of the bytes' count
  std::map<uint16_t, Bytes> objects;
  int shortPortion = -1;  // this portion (counted from 0) comes back one byte short
  int32_t beyondResult = -30;
  int32_t unknownResult = -31;
  int portions = 0;

  scripted::Answer operator()(const Bytes& frame);
};

class RecordingPanel final : public ctlaccess::TransferView {
 public:
  void setPanelVisible(bool visible) override { panelVisible = visible; }
  void setInfoText(const QString& text) override { infoText = text; }
  void setTimeText(const QString&) override {}
  void setBarMaximum(int maximum) override { barMaximum = maximum; }
  void setBarPosition(int position) override { barPosition = position; }
  void stepBar() override { barPosition = std::min(barPosition + 1, barMaximum); }

  bool panelVisible = false;
  QString infoText;
  int barMaximum = 0;
  int barPosition = 0;
};

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest();

  // The staging file's name in the run's folder under tmp_.
  QString stagingName() const { return state_.staging().BuildTempFileName(ctlaccess::kFileNameRoom); }
  QString outputPath(const QString& name) const { return out_.filePath(name); }
  static Bytes readFile(const QString& path);
  // The frames sent of one function code, in order.
  std::vector<Bytes> framesOf(wire::FunctionCode code) const;

  QTemporaryDir program_;
  QTemporaryDir tmp_;
  QTemporaryDir out_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::CountingPendingMessages pending_;
  testsupport::ScriptedFileDialogs dialogs_;
  RecordingPanel panel_;
  ctlaccess::ProgramState state_;
  AreaController controller_;
};

// `count` bytes that differ from their neighbours, starting from `seed`.
Bytes bytesOf(std::size_t count, int seed);

}  // namespace servicetest
