/*
 * Polls every 10 ms for a visible modal window.
 */
#include "tests/support/modal_answer.h"

#include <QApplication>
#include <QTimer>

namespace testsupport {

void whenModalShows(QObject* owner, std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer(owner);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopped before the answer runs, because an event loop inside the answer could otherwise fire
    // the timer again.
    timer->stop();
    timer->deleteLater();
    answer(modal);
  });
  timer->start();
}

}  // namespace testsupport
