/*
 * Reads a controller's handler version and journal header, and shows both in a view.
 * ReadControllerInformation asks for the header's size, allocates room, reads the version, gathers
 * the header portion by portion and has the journal library check it, calling the progress hooks
 * on the way. BtnI1Click fills those hooks with lamp and text updates, then shows the summary or
 * the library's refusal. A missing version does not stop the reading; a missing size, room or
 * portion does.
 */
#include "ctlaccess/services/controller_info.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ctlaccess/services/object_read.h"
#include "ctlaccess/transfer/transfer.h"
#include "platform/cp1251_qt.h"
#include "zarven/zarven.h"

namespace ctlaccess {
namespace {

// The header's room: its size and 16 bytes to spare.
constexpr uint64_t kHeaderRoomSpare = 16;

// The room comes from malloc, so it must go back through free; the default deleter would use
// delete.
struct FreeRoom {
  void operator()(uint8_t* room) const { std::free(room); }
};
using HeaderRoom = std::unique_ptr<uint8_t, FreeRoom>;

// Room for a header of `size` bytes, or null when it cannot be had. The bytes
// are left as they are: pages never written cost no memory.
HeaderRoom allocateHeaderRoom(uint32_t size) {
  // Added in 64 bits, as 32 would wrap: 4294967288 + 16 would become 8. The next test matters
  // where size_t is narrower than the sum.
  const uint64_t bytes = uint64_t{size} + kHeaderRoomSpare;
  if (bytes > SIZE_MAX) return nullptr;
  return HeaderRoom(static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(bytes))));
}

}  // namespace

QString HandlerVersionText(const HandlerVersion& version) {
  // The unsigned{} casts make arg() print numbers even for byte-wide fields, which could otherwise
  // be taken as characters.
  return QStringLiteral("Обработчик запросов по связи: Версия %1-%2-%3-%4 от %5.%6.%7")
      .arg(unsigned{version.Number[0]})
      .arg(unsigned{version.Number[1]})
      .arg(unsigned{version.Number[2]})
      .arg(unsigned{version.Number[3]})
      .arg(unsigned{version.Day})
      .arg(unsigned{version.Month})
      .arg(unsigned{version.Year});
}

QString HandlerVersionText(const std::optional<HandlerVersion>& version) {
  return version ? HandlerVersionText(*version) : QStringLiteral("Очень старая версия.");
}

Outcome<ControllerInformation> ReadControllerInformation(ProgramState& state, const InformationProgress& progress) {
  RequestTransport& transport = state.transport();
  // Held until the function returns, so the size, version and header requests run under one claim;
  // if it is not taken, nothing is sent.
  const ExchangeScope busy(state);
  if (!busy.taken()) return busyFailure();

  const Operation sizeOperation = Operation::JournalHeaderSize;
  const auto size = transport.ReadAreaSize(AreaJournalHeader, sizeOperation, true);
  if (!size) return size.failure();
  // The size request itself succeeded, so the failure is made and reported here. A size equal to
  // the limit is still accepted.
  if (*size > kLargestJournalHeader) {
    Failure damaged = transport.FailureOf(ZRV_ERR_ANSWER_MISMATCH, sizeOperation);
    state.exchangePolicy().reportFailure(damaged);
    return damaged;
  }
  const auto room = allocateHeaderRoom(*size);
  if (!room) {
    Failure failure;
    failure.text = QStringLiteral("no memory for a journal header of %1 bytes").arg(*size);
    return failure;
  }
  // Called only once size and room are certain: an earlier failure leaves the view's old
  // information in place.
  progress.headerRoomReady();

  ControllerInformation information;
  information.headerSize = *size;
  // A failure here is dropped and the version stays empty, which HandlerVersionText turns into its
  // text for a very old version.
  const auto version =
      ReadTypedObject<HandlerVersion>(transport, Operation::HandlerVersion, false);
  if (version) information.handlerVersion = *version;
  progress.handlerVersionRead(information.handlerVersion);

  uint32_t filled = 0;
  PortionHooks hooks;
  hooks.beforePortion = progress.beforePortion;
  // Portions are laid end to end: after one of 1000 bytes the next starts at offset 1000. This
  // relies on their coming in order and totalling no more than *size.
  hooks.takePortion = [&](std::span<const uint8_t> data) {
    std::memcpy(room.get() + filled, data.data(), data.size());
    filled += static_cast<uint32_t>(data.size());
  };
  FixedPortionSize panelSize(state.linkSettings.PortionSize);
  const auto read = ReadAreaPortions(transport, AreaJournalHeader, *size, TransferPortionSizer(state, panelSize),
                                     Operation::JournalHeader, hooks);
  if (!read) return read.failure();

  auto summary = std::make_shared<JournalHeaderInfo>();
  information.headerCheck = _zj_ChkHeadStart(room.get(), *size, summary.get());
  // The summary is handed on only when the check gives 0; otherwise it stays null, and BtnI1Click
  // tests that to choose what to show.
  if (information.headerCheck == 0) {
    information.summary = std::move(summary);
  } else {
    information.headerCheckText = platform::fromCp1251(_zj_Err2str(information.headerCheck));
  }
  return information;
}

void BtnI1Click(ProgramState& state, ControllerInfoView& view) {
  // Tested before the guard below exists, so a click during another exchange changes neither lamp
  // nor button.
  if (state.link.Busy != 0) return;
  bool headerRead = false;
  // However the reading ends, an exception included.
  struct EndOfReading {
    ControllerInfoView& view;
    // A reference, so the destructor sees the value at the end; it is still false if an exception
    // leaves early.
    const bool& headerRead;
    ~EndOfReading() {
      view.ShowLamp(headerRead ? Lamp::Green : Lamp::Red);
      view.setReadEnabled(true);
    }
  } end{view, headerRead};
  view.setReadEnabled(false);
  view.ShowLamp(Lamp::Grey);
  InformationProgress progress;
  progress.headerRoomReady = [&view] { view.clearInfo(); };
  progress.handlerVersionRead = [&view](const std::optional<HandlerVersion>& version) {
    view.setHandlerVersion(HandlerVersionText(version));
  };
  // Portions 0, 1, 2 show green, yellow, green, so the lamp blinks as the header arrives.
  progress.beforePortion = [&view](int index) { view.ShowLamp(index % 2 == 0 ? Lamp::Green : Lamp::Yellow); };
  const auto information = ReadControllerInformation(state, progress);
  // A header the library refuses still counts as read, so the lamp ends green beside the refusal's
  // text.
  headerRead = information.ok();
  if (information) {
    if (information->summary) {
      view.setControllerVersion(HeaderVersionText(*information->summary));
      for (const QString& line : HeaderSummaryLines(*information->summary)) view.addInfoLine(line);
    } else {
      view.addInfoLine(information->headerCheckText);
    }
  } else if (information.failure().kind == FailureClass::Local) {
    state.boxes().show(QStringLiteral("Не могу выделить память\nпод заголовок журнала"), QStringLiteral("ctlaccess"),
                       platform::BoxType::Error);
  }
}

}  // namespace ctlaccess
