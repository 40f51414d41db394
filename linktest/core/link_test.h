#pragma once
// linktest's program: the state the user sets, the bound link functions, the
// result grid and the handlers of the link panel and the read test. It exists
// only once the link library is bound, so no link function is ever called
// without it. The window hands in clicks and typed texts and shows what the
// view calls say.
#include <QString>
#include <cstdint>
#include <optional>

#include "link/link_functions.h"
#include "link/variable_read.h"
#include "linktest/core/link_test_rules.h"
#include "linktest/core/variable_grid.h"
#include "platform/message_box.h"

namespace linktest {

class LinkTestView {
 public:
  virtual ~LinkTestView() = default;
  virtual void showLinkPanel(const LinkPanelLook& look) = 0;
  virtual void showLinkStatus(const QString& text) = 0;
  virtual void setReadEnabled(bool enabled) = 0;
};

inline const QString kOperationOpen = QStringLiteral("Открыть");
inline const QString kOperationClose = QStringLiteral("Закрыть");
inline const QString kOperationReadUnderWay = QStringLiteral("Запрос переменных...");
inline const QString kOperationRead = QStringLiteral("Запрос переменных");

class LinkTest {
 public:
  // `link` holds the six bound functions.
  LinkTest(const linklib::LinkFunctions& link, platform::MessageBoxes& boxes, LinkTestView& view);

  const LinkTestState& state() const { return state_; }
  VariableGrid& grid() { return grid_; }

  // Brings the panel in line with the open state, asked of the library.
  void UpdateLinkPanel();
  void ShowLinkStatus(int32_t port, int32_t code, const std::optional<QString>& operation);
  void TestMessageBox(int32_t port, int32_t code);

  void BtBtnSelComClick();
  void SBtnComOpenCloseClick();
  void SBtnComStatClick();
  void SBtnComSetClick();

  // Each takes an edit's text into the state and returns what the edit is to
  // show: the value in use.
  QString TakeNetNumber(const QString& text);
  QString TakeByteCount(const QString& text);
  QString TakeStartVariable(const QString& text);

  void SBtnReadClick();

 private:
  linklib::LinkFunctions link_;
  platform::MessageBoxes& boxes_;
  LinkTestView& view_;
  LinkTestState state_;
  VariableGrid grid_;
  linklib::AnswerBuffer answer_{};
  bool readUnderWay_ = false;
};

}  // namespace linktest
