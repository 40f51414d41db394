#pragma once
// What a controller says about itself: the version of its request handler, and
// the summary of its journal header as the journal library reads it, with a
// lamp that shows how the reading goes.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"
#include "wire/objects.h"
#include "zarven/header_summary.h"
#include "zarven/journal_format.h"
#include "zarven/journal_header_info.h"

namespace ctlaccess {

// The lamp pictures, numbered as the image list holds them.
enum class Lamp { Grey = 0, Green = 1, Red = 2, Yellow = 3 };

// The header summary's texts, shared with the other programs.
using zarven::FormatHeaderDateTime;
using zarven::HeaderControllerName;
using zarven::HeaderSummaryLines;
using zarven::HeaderVersionText;
using zarven::MonthNames;

// Object ObjHandlerVersion as it travels.
using wire::HandlerVersion;

// "Обработчик запросов по связи: Версия 1-2-3-4 от 7.3.2005".
QString HandlerVersionText(const HandlerVersion& version);
// The same, or "Очень старая версия." for a controller that did not answer
// whole (an old handler knows no version object).
QString HandlerVersionText(const std::optional<HandlerVersion>& version);

// Where the information button shows its outcome.
class ControllerInfoView {
 public:
  virtual ~ControllerInfoView() = default;
  virtual void setReadEnabled(bool enabled) = 0;
  virtual void ShowLamp(Lamp lamp) = 0;
  virtual void clearInfo() = 0;
  virtual void addInfoLine(const QString& line) = 0;
  virtual void setHandlerVersion(const QString& text) = 0;
  virtual void setControllerVersion(const QString& text) = 0;
};

// What a controller says about itself.
struct ControllerInformation {
  std::optional<HandlerVersion> handlerVersion;  // nothing: it did not answer whole
  uint32_t headerSize = 0;
  // The journal library's verdict on the header: 0 and the summary, or its
  // code and text.
  int32_t headerCheck = 0;
  QString headerCheckText;
  std::shared_ptr<const JournalHeaderInfo> summary;
};

// The largest header a journal can declare (65535 variables): a size above
// it is a damaged answer, never an allocation.
inline constexpr uint32_t kLargestJournalHeader = static_cast<uint32_t>(zarven::layout::headerLength(UINT16_MAX));

struct InformationProgress {
  // The header's size is known and its room allocated.
  std::function<void()> headerRoomReady = [] {};
  std::function<void(const std::optional<HandlerVersion>& version)> handlerVersionRead =
      [](const std::optional<HandlerVersion>&) {};
  // Before each portion of the header; `index` counts from 0.
  std::function<void(int index)> beforePortion = [](int) {};
};

// The handler version, then the journal header read whole and checked by the
// journal library. A header the library refuses is a value (its code and
// text); a header not read whole is a failure.
Outcome<ControllerInformation> ReadControllerInformation(ProgramState& state, const InformationProgress& progress);

// The information button. The lamp ends red when the header could not be read
// whole (size request, room for it, a portion, or Stop), else green; a header
// the journal library refuses shows the library's text in place of the
// summary. Busy is cleared and the button enabled again however it ends.
void BtnI1Click(ProgramState& state, ControllerInfoView& view);

}  // namespace ctlaccess
