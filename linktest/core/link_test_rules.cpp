/*
 * Turns typed text, open results and status codes into the values and texts that LinkTest uses.
 * The functions keep no state: port, code and the library's error text function come in as
 * arguments.
 */
#include "linktest/core/link_test_rules.h"

#include "link/port_settings.h"
#include "link/variable_read.h"
#include "platform/atol_rules.h"
#include "platform/cp1251_qt.h"

namespace linktest {
namespace {

// LinkStatusText tests kCodeUnderWay first, so with equal values the wrong-length text would never
// appear.
static_assert(kCodeUnderWay != linklib::kCodeWrongAnswerLength, "each status code has its own text");

// Converted at once, as the library's text is valid only until its next call.
QString libraryText(int32_t code, ZrvErr2strFunction errorText) { return platform::fromCp1251(errorText(code)); }

}  // namespace

// Both limits are included; a number outside them gives back `current`.
int64_t TakeNumber(const QString& text, int64_t current, NumberRange range) {
  const int64_t typed = platform::atolRules(text);
  return typed >= range.min && typed <= range.max ? typed : current;
}

// Only a result of exactly 1 counts as open.
LinkPanelLook linkPanelLook(int32_t port, int32_t isOpenResult, bool readUnderWay) {
  LinkPanelLook look;
  look.comName = u' ' + linklib::portName(port);
  look.open = isOpenResult == 1;
  look.readEnabled = look.open && !readUnderWay;
  look.openCloseCaption = look.open ? QStringLiteral("Закрыть") : QStringLiteral("Открыть");
  return look;
}

QString LinkStatusText(int32_t port, int32_t code, const std::optional<QString>& operation,
                       ZrvErr2strFunction errorText) {
  QString text = QStringLiteral(" [%1] ").arg(linklib::portName(port));
  // Without an operation the code is ignored and only the port is shown. Only negative codes go to
  // the library; a positive one without its own text, such as 5, becomes "?".
  if (operation) {
    text += *operation + QStringLiteral(": ");
    if (code == 0) {
      text += QStringLiteral("Ok");
    } else if (code < 0) {
      text += libraryText(code, errorText);
    } else if (code == kCodeUnderWay) {
      text += u' ';
    } else if (code == linklib::kCodeWrongAnswerLength) {
      text += QStringLiteral("Размер ответа не соответствует запросу");
    } else {
      text += u'?';
    }
  }
  return text.left(kStatusRoom);
}

QString TestMessageText(int32_t port, int32_t code, ZrvErr2strFunction errorText) {
  const QString text = QStringLiteral("[%1] ").arg(linklib::portName(port)) + libraryText(code, errorText) + u'\n';
  // The cut comes last, so a text that is too long loses its line break too.
  return text.left(kBoxTextRoom);
}

}  // namespace linktest
