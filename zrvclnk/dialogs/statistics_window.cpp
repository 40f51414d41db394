/*
 * Builds one live window per port that shows the link counters and timings. A table of rows pairs
 * each caption with a function that reads its figure from LinkStatistics, and the window builder
 * turns those rows into labels. A single refresh closure then asks LinkPorts for the port's state
 * and rewrites every label, on a timer and right after a reset. The window keeps no figures of its
 * own, so what it shows is what LinkPorts held at the last refresh.
 */
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/dialogs/window_support.h"
#include "zrvclnk/link_ports.h"

namespace zrvclnk::dialogs {
namespace {

// Goes through a floating-point duration so the fraction survives: 12345 microseconds is shown as
// 12.3, where a cast to whole milliseconds would lose the .3.
QString milliseconds(Clock::duration time) {
  return QStringLiteral("%1 мс").arg(std::chrono::duration<double, std::milli>(time).count(), 0, 'f', 1);
}

// One line of the form. `value` is called again at each refresh with the current statistics.
// `baud` is passed to all rows so they share one signature, though only the payload rate uses it.
// `objectName` is a bare pointer, so it must point to text that outlives the row, as the string
// literals below do.
struct Row {
  const char* objectName;
  QString caption;
  QString description;
  std::function<QString(const LinkStatistics&, unsigned baud)> value;
};

QString count(std::uint64_t n) { return QString::number(n); }

// The order here is the order on screen. An entry added here gets its label, tool tip and refresh
// without changes elsewhere. Each call builds a new vector, which lets makeWindow move the rows
// out of it.
std::vector<Row> rows() {
  return {
      {"StTxtRequests", QStringLiteral("Запросы"), QStringLiteral("Кадров запроса отправлено"),
       [](const LinkStatistics& s, unsigned) { return count(s.requests); }},
      {"StTxtAnswers", QStringLiteral("Ответы"), QStringLiteral("Обменов, закончившихся ответом контроллера"),
       [](const LinkStatistics& s, unsigned) { return count(s.answers); }},
      {"StTxtRetries", QStringLiteral("Повторы"), QStringLiteral("Запросов, повторивших предыдущий кадр"),
       [](const LinkStatistics& s, unsigned) { return count(s.retries); }},
      {"StTxtTimeouts", QStringLiteral("Нет ответа"),
       QStringLiteral("Ответ не пришёл вовремя. Много при отсутствии помех: неверные устройство, скорость "
                      "или сетевой номер"),
       [](const LinkStatistics& s, unsigned) { return count(s.timeouts); }},
      {"StTxtChecksum", QStringLiteral("Ошибки контрольной суммы"),
       QStringLiteral("Кадров с искажёнными байтами. Много: плохая линия, заземление или скорость"),
       [](const LinkStatistics& s, unsigned) { return count(s.checksumErrors); }},
      {"StTxtWrongAddress", QStringLiteral("Чужие ответы"),
       QStringLiteral("Кадров от другого сетевого номера или на другую функцию: на линии второй контроллер "
                      "или запоздавший ответ"),
       [](const LinkStatistics& s, unsigned) { return count(s.wrongAddress); }},
      {"StTxtNoise", QStringLiteral("Байты помех"),
       QStringLiteral("Байтов вне кадров. Много при малом числе ответов: другая скорость или формат у "
                      "контроллера"),
       [](const LinkStatistics& s, unsigned) { return count(s.noiseBytes); }},
      {"StTxtBadHeaders", QStringLiteral("Ложные заголовки"),
       QStringLiteral("Начал кадра с невозможной длиной: помехи"),
       [](const LinkStatistics& s, unsigned) { return count(s.badHeaders); }},
      {"StTxtCutFrames", QStringLiteral("Оборванные кадры"),
       QStringLiteral("Кадров, на середине которых линия замолчала"),
       [](const LinkStatistics& s, unsigned) { return count(s.cutFrames); }},
      {"StTxtRefusals", QStringLiteral("Отказы контроллера"), QStringLiteral("Ответов с кодом ошибки контроллера"),
       [](const LinkStatistics& s, unsigned) { return count(s.refusals); }},
      {"StTxtOversized", QStringLiteral("Слишком большие ответы"), QStringLiteral("Ответов больше буфера программы"),
       [](const LinkStatistics& s, unsigned) { return count(s.oversized); }},
      {"StTxtLineErrors", QStringLiteral("Ошибки линии"), QStringLiteral("Ошибок устройства порта и разрывов связи"),
       [](const LinkStatistics& s, unsigned) { return count(s.lineErrors); }},
      {"StTxtBytesSent", QStringLiteral("Передано байт"), QStringLiteral("Байтов, отправленных в линию"),
       [](const LinkStatistics& s, unsigned) { return count(s.bytesSent); }},
      {"StTxtBytesReceived", QStringLiteral("Принято байт"), QStringLiteral("Байтов, принятых из линии"),
       [](const LinkStatistics& s, unsigned) { return count(s.bytesReceived); }},
      {"StTxtLastRoundTrip", QStringLiteral("Последний обмен"),
       QStringLiteral("Время от начала запроса до конца ответа в последнем обмене"),
       [](const LinkStatistics& s, unsigned) { return milliseconds(s.lastRoundTrip); }},
      {"StTxtAverageRoundTrip", QStringLiteral("Средний обмен"), QStringLiteral("Среднее время обмена с ответом"),
       [](const LinkStatistics& s, unsigned) { return milliseconds(s.averageRoundTrip()); }},
      {"StTxtTurnaround", QStringLiteral("Начало ответа"),
       QStringLiteral("Время от конца запроса на линии до первого байта ответа, последний чистый ответ"),
       [](const LinkStatistics& s, unsigned) { return milliseconds(s.lastTurnaround); }},
      {"StTxtAnswerWait", QStringLiteral("Ожидание ответа"),
       QStringLiteral("Сколько последний обмен ждал начала ответа после конца запроса: по измеренному "
                      "началу ответов, не дольше времени ответа из настроек"),
       [](const LinkStatistics& s, unsigned) { return milliseconds(s.answerWait); }},
      {"StTxtFrameGap", QStringLiteral("Пауза конца кадра"),
       QStringLiteral("Тишина, после которой последний обмен считал кадр оборванным: по измеренным паузам "
                      "внутри ответов"),
       [](const LinkStatistics& s, unsigned) { return milliseconds(s.frameGap); }},
      {"StTxtPayloadRate", QStringLiteral("Скорость данных"),
       QStringLiteral("Байтов ответов в секунду обмена; в скобках доля от предела линии (скорость/10), "
                      "когда у линии есть своя скорость"),
       [](const LinkStatistics& s, unsigned baud) {
         // The line's limit is taken as baud/10 bytes per second, so the share in percent is rate
         // / (baud/10) * 100, or rate * 1000 / baud. For example, 480 bytes per second at 9600
         // baud gives 480000 / 9600 = 50 %.
         const double rate = s.payloadRate();
         QString text = QStringLiteral("%1 байт/с").arg(rate, 0, 'f', 0);
         // A rate of 0 means the line has no speed of its own; the percentage is then left out,
         // which also avoids dividing by zero.
         if (baud > 0) text += QStringLiteral("  (%1 %)").arg(rate * 1000.0 / baud, 0, 'f', 0);
         return text;
       }},
  };
}

// Builds the widgets first and fills them last: the labels stay empty until keepRefreshed makes
// its first call to `refresh`.
QWidget* makeWindow(int port) {
  QWidget* window = makeLiveWindow("WndStatistics", QStringLiteral("Статистика связи %1").arg(portName(port)));
  auto* layout = new QVBoxLayout(window);

  auto* link = described(new QLabel, "StTxtLink", QStringLiteral("Линия порта и её состояние"));
  layout->addWidget(link);
  auto* form = new QFormLayout;
  // Keeps each value label with the row that computes its text, so a refresh needs no lookup by
  // name.
  std::vector<std::pair<QLabel*, Row>> shown;
  // The temporary vector lives until the loop ends, and the reference is non-const so that its
  // rows can be moved from.
  for (Row& row : rows()) {
    auto* value = described(new QLabel, row.objectName, row.description);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* caption = new QLabel(row.caption + u':');
    caption->setToolTip(row.description);
    form->addRow(caption, value);
    // The move must stay last in the loop body, because the caption and description are still read
    // from `row` above it.
    shown.emplace_back(value, std::move(row));
  }
  // Adding the form to the window's layout makes the window the parent of the labels, which were
  // created without one. They are then deleted together with it.
  layout->addLayout(form);

  auto* reset = named(new QPushButton(QStringLiteral("Сбросить")), "BtnReset", QStringLiteral("Сбросить"),
                      QStringLiteral("Обнулить счётчики этого порта"));
  layout->addLayout(closingButtons(window, {reset}));

  // Captures by value, because the closure is called long after this function returns. The label
  // pointers in it stay usable since both the timer and the button's connection end with the
  // window that owns the labels.
  const auto refresh = [port, link, shown] {
    const LinkPorts& ports = LinkPorts::instance();
    const QString address = ports.openAddress(port);
    const unsigned baud = ports.lineRate(port);
    // An empty address means the port is closed; the line then shows the address from the settings
    // in effect instead of the one in use. Both values go into a single arg call, so a percent
    // sign inside the first is not taken for a place marker.
    link->setText(address.isEmpty()
                      ? QStringLiteral("%1: закрыт, линия %2").arg(portName(port), effectiveSettings(port).linkAddress())
                      : QStringLiteral("%1: открыт, %2").arg(portName(port), address));
    const LinkStatistics& statistics = ports.statistics(port);
    for (const auto& [label, row] : shown) label->setText(row.value(statistics, baud));
  };
  // Refreshes at once, so the zeroed counters appear without waiting up to 250 ms for the timer.
  // With `window` as the context object, the connection is dropped when the window is destroyed.
  QObject::connect(reset, &QPushButton::clicked, window, [port, refresh] {
    LinkPorts::instance().resetStatistics(port);
    refresh();
  });
  // Has to follow the building of the form, since it runs `refresh` immediately.
  keepRefreshed(window, refresh);
  return window;
}

}  // namespace

// The static array belongs to this kind of window alone, so a port can have its statistics and its
// traffic monitor open together. The port number is checked in showPortWindow before makeWindow
// sees it.
std::int32_t showStatistics(int port) {
  static PortWindows windows;
  return showPortWindow(windows, port, makeWindow);
}

}  // namespace zrvclnk::dialogs
