/*
 * Takes one OutputFile through open, write and commit, stopping at the first failure, whereupon
 * its destructor discards the unfinished file.
 */
#include "platform/output_file.h"

namespace platform {

Expected<Done> WriteWholeFile(const QString& target, QByteArrayView bytes, Replacing replacing) {
  OutputFile file(target, replacing);
  if (auto opened = file.open(); !opened) return opened;
  if (auto written = file.write(bytes); !written) return written;
  return file.commit();
}

}  // namespace platform
