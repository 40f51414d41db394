// Any bytes as the record beside a partial file: no crash, and a record that
// is taken reads back the same once written again, so what a read goes on
// from is exactly what the record said.
#include <QJsonDocument>
#include <cstdlib>

#include "ctltool/resumable_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!document.isObject()) return 0;
  const auto record = ctltool::PartialRecord::fromJson(document.object());
  if (!record) return 0;
  const QJsonObject written = record->toJson();
  const auto again = ctltool::PartialRecord::fromJson(written);
  if (!again || again->toJson() != written) std::abort();
  return 0;
}
