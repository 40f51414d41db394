#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <stdexcept>

#include "widgets/guarded_application.h"

namespace {

// Runs `body` under runGuarded and gives the text of the box it showed, or
// nothing when no box came up.
std::optional<QString> boxOf(const std::function<void()>& body, int* result) {
  std::optional<QString> text;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      box->accept();
    }
  });
  closer.start(20);
  *result = widgets::runGuarded(body);
  return text;
}

TEST(RunGuarded, AnyExceptionAtTheEntryPointIsShownAndTheResultIsZero) {
  int result = -1;
  EXPECT_EQ(boxOf([] { throw std::runtime_error("журнал не прочитан"); }, &result), QStringLiteral("журнал не прочитан"));
  EXPECT_EQ(result, 0);

  result = -1;
  EXPECT_EQ(boxOf([] { throw 42; }, &result), QString()) << "an exception of no standard type still gets its box";
  EXPECT_EQ(result, 0);

  result = -1;
  EXPECT_EQ(boxOf([] {}, &result), std::nullopt);
  EXPECT_EQ(result, 0);
}

}  // namespace
