/*
 * Answers prompts without a user: each call is first recorded, then answered from what the test
 * set beforehand, so that a test can check afterwards what was asked.
 */
#include "tests/support/scripted_prompts.h"

namespace testsupport {

platform::BoxAnswer ScriptedMessageBoxes::show(const QString& text, const QString& caption, platform::BoxType type) {
  shown.push_back({text, caption, type});
  if (onShow) onShow(shown.back());
  // Looked at only after the callback, so an answer queued inside onShow can still serve this very
  // box.
  if (answers_.empty()) return fallback_;
  const platform::BoxAnswer next = answers_.front();
  answers_.pop_front();
  return next;
}

std::optional<QString> ScriptedFileDialogs::askSaveFileName(const QString& title, const QString& initialPath) {
  titles.push_back(title);
  initialPaths.push_back(initialPath);
  return name;
}

std::optional<QString> ScriptedFileDialogs::askOpenFileName(const QString& title, const QString& initialPath) {
  return askSaveFileName(title, initialPath);
}

}  // namespace testsupport
