#pragma once
#include "platform/message_box.h"

namespace widgets {

// A QMessageBox with the icon and buttons of the box type, modal over the
// application's active window.
class QtMessageBoxes final : public platform::MessageBoxes {
 public:
  platform::BoxAnswer show(const QString& text, const QString& caption, platform::BoxType type) override;
};

}  // namespace widgets
