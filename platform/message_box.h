#pragma once
// The modal message boxes of the programs, by their box type. Core code asks
// through this interface; the window supplies the Qt implementation and tests
// a scripted one.
#include <QString>

namespace platform {

enum class BoxType : int {
  Error = 16,               // error icon, OK
  Question = 36,            // question icon, Yes and No
  Warning = 48,             // warning icon, OK
  WarningYesNoCancel = 51,  // warning icon, Yes, No and Cancel
  WarningYesNo = 52,        // warning icon, Yes and No
};

enum class BoxAnswer { Ok, Yes, No, Cancel };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual BoxAnswer show(const QString& text, const QString& caption, BoxType type) = 0;
};

}  // namespace platform
