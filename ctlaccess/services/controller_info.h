#pragma once
// What a controller says about itself: the version of its request handler, and
// the summary of its journal header as the journal library reads it, with a
// lamp that shows how the reading goes.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>

#include "ctlaccess/core/program_state.h"
#include "zarven/header_summary.h"
#include "zarven/journal_header_info.h"

namespace ctlaccess {

// The lamp pictures, numbered as the image list holds them.
enum class Lamp { Grey = 0, Green = 1, Red = 2, Yellow = 3 };

// The header summary's texts, shared with the other programs.
using zarven::FormatHeaderDateTime;
using zarven::HeaderSummaryLines;
using zarven::HeaderVersionText;
using zarven::MonthNames;

// The data of the handler version object, packed, its year little-endian as
// the journal summary's fields are.
#pragma pack(push, 1)
struct HandlerVersion {
  uint8_t Number[4];
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
};
#pragma pack(pop)
static_assert(sizeof(HandlerVersion) == 8);
static_assert(offsetof(HandlerVersion, Year) == 4);
static_assert(offsetof(HandlerVersion, Month) == 6);
static_assert(offsetof(HandlerVersion, Day) == 7);
inline constexpr uint16_t kHandlerVersionLength = sizeof(HandlerVersion);

// "Обработчик запросов по связи: Версия 1-2-3-4 от 7.3.2005".
QString HandlerVersionText(const HandlerVersion& version);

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

// The information button. The lamp ends red when the header could not be read
// whole (size request, room for it, a portion, or Stop), else green; a header
// the journal library refuses shows the library's text in place of the
// summary. Busy is cleared and the button enabled again however it ends.
void BtnI1Click(ProgramState& state, ControllerInfoView& view);

}  // namespace ctlaccess
