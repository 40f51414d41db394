#include "platform/file_copy.h"

#include <QFile>

#include "platform/native_file_win.h"

namespace platform {

Expected<Done> moveFileReplacing(const QString& source, const QString& target) {
  // No MOVEFILE_COPY_ALLOWED: the system's copy across volumes can leave a
  // half-written target; ours cannot.
  if (::MoveFileExW(windows::nativePath(source).c_str(), windows::nativePath(target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Done{};
  }
  if (::GetLastError() != ERROR_NOT_SAME_DEVICE) {
    return fileProblem(FileFault::CannotWrite, target, windows::lastErrorText());
  }
  if (auto copied = copyFileReplacing(source, target); !copied) return copied;
  if (!QFile::remove(source)) return fileProblem(FileFault::CannotWrite, source);
  return Done{};
}

}  // namespace platform
