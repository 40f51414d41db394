#pragma once
// QString <-> Windows-1251 bytes, for texts crossing the libraries' C interfaces.
#include <QByteArray>
#include <QString>

namespace platform {

QByteArray toCp1251(const QString& text);
QString fromCp1251(const char* zeroTerminated);
QString fromCp1251(QByteArrayView bytes);
// Whether every character of `text` has a place in the code page, so that it
// comes back unchanged.
bool fitsCp1251(const QString& text);

}  // namespace platform
