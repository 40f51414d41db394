#include "linktest/core/link_test_rules.h"

#include "platform/atol_rules.h"
#include "platform/cp1251_qt.h"

namespace linktest {
namespace {

// The port as users count: 0 is COM1. Any index the port dialog may give
// stays printable.
QString portNumber(int32_t port) { return QString::number(int64_t{port} + 1); }

QString libraryText(int32_t code, ZrvErr2strFunction errorText) { return platform::fromCp1251(errorText(code)); }

}  // namespace

int64_t TakeNumber(const QString& text, int64_t current, NumberRange range) {
  const int64_t typed = platform::atolRules(text);
  return typed >= range.min && typed <= range.max ? typed : current;
}

LinkPanelLook linkPanelLook(int32_t port, int32_t isOpenResult, bool readUnderWay) {
  LinkPanelLook look;
  look.comName = QStringLiteral(" COM") + portNumber(port);
  look.open = isOpenResult == 1;
  look.readEnabled = look.open && !readUnderWay;
  look.openCloseCaption = look.open ? QStringLiteral("Закрыть") : QStringLiteral("Открыть");
  return look;
}

QString LinkStatusText(int32_t port, int32_t code, const std::optional<QString>& operation,
                       ZrvErr2strFunction errorText) {
  QString text = QStringLiteral(" [COM%1] ").arg(portNumber(port));
  if (operation) {
    text += *operation + QStringLiteral(": ");
    if (code == 0) {
      text += QStringLiteral("Ok");
    } else if (code < 0) {
      text += libraryText(code, errorText);
    } else if (code == kCodeUnderWay) {
      text += u' ';
    } else if (code == kCodeWrongAnswerLength) {
      text += QStringLiteral("Размер ответа не соответствует запросу");
    } else {
      text += u'?';
    }
  }
  return text.left(kStatusRoom);
}

QString TestMessageText(int32_t port, int32_t code, ZrvErr2strFunction errorText) {
  const QString text = QStringLiteral("[COM%1] ").arg(portNumber(port)) + libraryText(code, errorText) + u'\n';
  return text.left(kBoxTextRoom);
}

}  // namespace linktest
