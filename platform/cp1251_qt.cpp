#include "platform/cp1251_qt.h"

#include <QList>
#include <cstring>

#include "platform/cp1251.h"

namespace platform {

QByteArray toCp1251(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  // One byte per character: a character beyond the BMP (a surrogate pair) is
  // one '?', and so is a stray surrogate.
  for (const char32_t codePoint : text.toUcs4()) out.append(unicodeToCp1251(codePoint));
  return out;
}

QString fromCp1251(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char c : bytes) out.append(QChar(static_cast<char16_t>(cp1251ToUnicode(static_cast<unsigned char>(c)))));
  return out;
}

QString fromCp1251(const char* zeroTerminated) {
  if (zeroTerminated == nullptr) return {};
  return fromCp1251(QByteArrayView(zeroTerminated, static_cast<qsizetype>(std::strlen(zeroTerminated))));
}

bool fitsCp1251(const QString& text) { return fromCp1251(QByteArrayView(toCp1251(text))) == text; }

}  // namespace platform
