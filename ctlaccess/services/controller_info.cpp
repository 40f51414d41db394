#include "ctlaccess/services/controller_info.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ctlaccess/transfer/transfer.h"
#include "platform/cp1251_qt.h"
#include "zarven/zarven.h"

namespace ctlaccess {
namespace {

// The header's room: its size and 16 bytes to spare.
constexpr uint64_t kHeaderRoomSpare = 16;

struct FreeRoom {
  void operator()(uint8_t* room) const { std::free(room); }
};
using HeaderRoom = std::unique_ptr<uint8_t, FreeRoom>;

// Room for a header of `size` bytes, or null when it cannot be had. The bytes
// are left as they are: pages never written cost no memory.
HeaderRoom allocateHeaderRoom(uint32_t size) {
  const uint64_t bytes = uint64_t{size} + kHeaderRoomSpare;
  if (bytes > SIZE_MAX) return nullptr;
  return HeaderRoom(static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(bytes))));
}

}  // namespace

QString HandlerVersionText(const HandlerVersion& version) {
  return QStringLiteral("Обработчик запросов по связи: Версия %1-%2-%3-%4 от %5.%6.%7")
      .arg(unsigned{version.Number[0]})
      .arg(unsigned{version.Number[1]})
      .arg(unsigned{version.Number[2]})
      .arg(unsigned{version.Number[3]})
      .arg(unsigned{version.Day})
      .arg(unsigned{version.Month})
      .arg(unsigned{version.Year});
}

void BtnI1Click(ProgramState& state, ControllerInfoView& view) {
  LinkContext& context = state.link;
  RequestTransport& transport = state.transport;
  if (context.Busy != 0) return;
  context.Busy = 1;
  bool headerRead = false;
  struct EndOfReading {
    LinkContext& context;
    ControllerInfoView& view;
    const bool& headerRead;
    ~EndOfReading() {
      view.ShowLamp(headerRead ? Lamp::Green : Lamp::Red);
      view.setReadEnabled(true);
      context.Busy = 0;
    }
  } end{context, view, headerRead};
  view.setReadEnabled(false);
  view.ShowLamp(Lamp::Grey);

  uint32_t size = 0;
  if (transport.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("Чтение размера заголовка журнала"), true) != 0) {
    return;
  }
  const auto room = allocateHeaderRoom(size);
  if (!room) {
    state.boxes().show(QStringLiteral("Не могу выделить память\nпод заголовок журнала"), QStringLiteral("ctlaccess"),
                       platform::BoxType::Error);
    return;
  }
  view.clearInfo();

  uint16_t dataOffset = 0;
  uint16_t returnedLength = 0;
  const int32_t versionResult =
      transport.ReadObject(ObjHandlerVersion, kHandlerVersionLength, QStringLiteral("Чтение версии обработчика запросов"),
                           false, &dataOffset, &returnedLength);
  // An answer shorter than the object would leave part of the version unknown.
  if (versionResult == 0 && returnedLength >= kHandlerVersionLength) {
    HandlerVersion version{};
    std::memcpy(&version, &context.Response[dataOffset], sizeof version);
    view.setHandlerVersion(HandlerVersionText(version));
  } else {
    view.setHandlerVersion(QStringLiteral("Очень старая версия."));
  }

  uint32_t filled = 0;
  PortionHooks hooks;
  hooks.beforePortion = [&view](int index) { view.ShowLamp(index % 2 == 0 ? Lamp::Green : Lamp::Yellow); };
  hooks.takePortion = [&](const uint8_t* data, uint16_t count) {
    std::memcpy(room.get() + filled, data, count);
    filled += count;
  };
  if (ReadAreaPortions(transport, AreaJournalHeader, size, state.linkSettings.PortionSize,
                       QStringLiteral("Чтение заголовка журнала"), hooks) != 0) {
    return;
  }
  headerRead = true;

  const auto summary = std::make_unique<JournalHeaderInfo>();
  const int32_t check = _zj_ChkHeadStart(room.get(), size, summary.get());
  if (check != 0) {
    view.addInfoLine(platform::fromCp1251(_zj_Err2str(check)));
    return;
  }
  view.setControllerVersion(HeaderVersionText(*summary));
  for (const QString& line : HeaderSummaryLines(*summary)) view.addInfoLine(line);
}

}  // namespace ctlaccess
