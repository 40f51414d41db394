#include "tests/support/scripted_prompts.h"

namespace testsupport {

platform::BoxAnswer ScriptedMessageBoxes::show(const QString& text, const QString& caption, platform::BoxType type) {
  shown.push_back({text, caption, type});
  if (onShow) onShow(shown.back());
  if (answers_.empty()) return fallback_;
  const platform::BoxAnswer next = answers_.front();
  answers_.pop_front();
  return next;
}

}  // namespace testsupport
