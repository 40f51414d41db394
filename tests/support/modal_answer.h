#pragma once
// Answering a modal window that a click opens: armed before the click, the
// answer runs once the window is up, inside the click's own event loop, as a
// user would answer it.
#include <QObject>
#include <QWidget>
#include <functional>

namespace testsupport {

// Runs `answer` once on the application's modal window when one is up. The
// watch belongs to `owner` and ends with it when no modal window ever shows.
void whenModalShows(QObject* owner, std::function<void(QWidget*)> answer);

}  // namespace testsupport
