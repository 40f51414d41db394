#pragma once
// Stand-ins for the user at the prompts: message boxes answered from a script,
// and an event pump that counts how often it was asked to run.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "platform/pending_messages.h"

namespace testsupport {

struct ShownBox {
  QString text;
  QString caption;
  platform::BoxType type;
};

class ScriptedMessageBoxes final : public platform::MessageBoxes {
 public:
  // Answers given in order; when the script runs out, every box gets `fallback`.
  void answer(std::initializer_list<platform::BoxAnswer> answers) { answers_.insert(answers_.end(), answers); }
  void setFallback(platform::BoxAnswer fallback) { fallback_ = fallback; }

  platform::BoxAnswer show(const QString& text, const QString& caption, platform::BoxType type) override;

  std::vector<ShownBox> shown;
  // Runs as each box comes up, before it is answered (to look at the window then).
  std::function<void(const ShownBox&)> onShow;

 private:
  std::deque<platform::BoxAnswer> answers_;
  platform::BoxAnswer fallback_ = platform::BoxAnswer::No;
};

// The open and save dialogs: each returns `name` (nothing = cancel) and keeps
// the title and initial path it was asked with.
class ScriptedFileDialogs final : public platform::FileDialogs {
 public:
  std::optional<QString> askSaveFileName(const QString& title, const QString& initialPath) override;
  std::optional<QString> askOpenFileName(const QString& title, const QString& initialPath) override;

  std::optional<QString> name;
  std::vector<QString> titles;
  std::vector<QString> initialPaths;
};

class CountingPendingMessages final : public platform::PendingMessages {
 public:
  void letRun() override {
    ++count;
    if (onRun) onRun(count);
  }
  int count = 0;
  std::function<void(int)> onRun;  // runs inside letRun, as a click handler would
};

}  // namespace testsupport
