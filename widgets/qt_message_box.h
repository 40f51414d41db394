#pragma once
#include "platform/message_box.h"

namespace platform {

// A QMessageBox with the icon and buttons of the box type, modal over the
// application's active window.
class QtMessageBoxes final : public MessageBoxes {
 public:
  BoxAnswer show(const QString& text, const QString& caption, BoxType type) override;
};

}  // namespace platform
