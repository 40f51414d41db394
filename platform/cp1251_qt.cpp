#include "platform/cp1251_qt.h"

#include <cstring>

#include "platform/cp1251.h"

namespace platform {

QByteArray toCp1251(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  // Every character of the code page lies in the BMP; a surrogate maps to '?'.
  for (QChar c : text) out.append(unicodeToCp1251(c.unicode()));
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
