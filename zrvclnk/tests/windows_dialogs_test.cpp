// The real zrvCLNK.dll's windows called from a host with a Qt of its own, as
// the static Windows programs are: the library then makes its own Qt
// application, opens its windows over the host's, keeps the host's windows
// from the user while a modal one runs, and lets the host's messages run while
// it waits on a line. Everything is looked at through the Windows API, the
// only thing both Qt copies share. Runs under Wine in scripts/test-windows.sh.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>
#include <winsock2.h>
#include <windows.h>

#include "link/link_functions.h"
#include "link/binding.h"
#include "link/zrvclnk_api.h"
#include "platform/cp1251.h"
#include "platform/dynamic_library.h"
#include "wire/payloads.h"
#include "wire/protocol.h"

namespace {

// A device server that takes a connection and never answers: a socket that
// listens on a port of the system's choice and accepts nothing (the system
// completes connections on its own).
class SilentServer {
 public:
  SilentServer() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (socket_ != INVALID_SOCKET && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(socket_, 4) == 0 && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ::ntohs(address.sin_port);
    }
  }
  ~SilentServer() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    ::WSACleanup();
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return port_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

HWND nativeWindow(QWidget& widget) { return reinterpret_cast<HWND>(widget.winId()); }

QString windowTitle(HWND window) {
  wchar_t text[256] = {};
  const int length = ::GetWindowTextW(window, text, 256);
  return QString::fromWCharArray(text, length);
}

// The visible top-level windows of this thread that are not `host`.
std::vector<HWND> libraryWindows(HWND host) {
  struct Search {
    HWND host;
    std::vector<HWND> found;
  } search{host, {}};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (window != s->host && ::IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND libraryWindow(HWND host, const QString& title) {
  for (HWND window : libraryWindows(host)) {
    if (windowTitle(window) == title) return window;
  }
  return nullptr;
}

// How the host stood while the library's modal window was up.
struct ModalSeen {
  bool shown = false;
  bool hostDisabled = false;
  bool ownedByHost = false;
  QStringList others;  // windows of the library that showed in its place
};

class LibraryWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = platform::loadLibrary(QStringLiteral(ZRVCLNK_LIBRARY_PATH));
    ASSERT_NE(module_, nullptr);
    auto table = linklib::makeLinkFunctionTable(link_);
    ASSERT_EQ(linklib::ResolveFunctionTable(module_, table.data()), 0);
    link_.init();
  }

  void SetUp() override {
    ASSERT_NE(module_, nullptr);
    host_ = std::make_unique<QWidget>();
    host_->setWindowTitle(QStringLiteral("Host"));
    auto* layout = new QVBoxLayout(host_.get());
    edit_ = new QLineEdit;
    layout->addWidget(edit_);
    host_->resize(400, 200);
    host_->show();
    host_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    edit_->setFocus();
  }

  void TearDown() override {
    for (HWND window : libraryWindows(hostWindow())) ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return libraryWindows(hostWindow()).empty(); }));
  }

  HWND hostWindow() { return nativeWindow(*host_); }

  // Runs `call`, which opens a modal window of the library titled `title`;
  // the host's own timer, which runs inside the library's modal loop, notes
  // how things stand once the window is up and closes it as its close box
  // would. A window of another title is closed too and named in `others`.
  ModalSeen closeModal(const QString& title, const std::function<void()>& call) {
    ModalSeen seen;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      for (HWND window : libraryWindows(hostWindow())) {
        if (windowTitle(window) == title) {
          seen.shown = true;
          seen.hostDisabled = !::IsWindowEnabled(hostWindow());
          seen.ownedByHost = ::GetWindow(window, GW_OWNER) == hostWindow();
        } else {
          seen.others << windowTitle(window);
        }
        ::PostMessageW(window, WM_CLOSE, 0, 0);
      }
    });
    watcher.start();
    call();
    return seen;
  }

  void expectHostBackInReach() {
    EXPECT_TRUE(::IsWindowEnabled(hostWindow()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return ::GetActiveWindow() == hostWindow(); }))
        << "the window the dialog opened over is active again";
  }

  static void* module_;
  static linklib::LinkFunctions link_;
  std::unique_ptr<QWidget> host_;
  QLineEdit* edit_ = nullptr;
};

void* LibraryWindows::module_ = nullptr;
linklib::LinkFunctions LibraryWindows::link_;

TEST_F(LibraryWindows, ModalDialogsOpenOverTheHostWhichTheUserCannotReachMeanwhile) {
  struct Case {
    const char* what;
    QString title;
    std::function<std::int32_t()> call;
    std::int32_t closed;  // the result when closed by its close box
  };
  const std::vector<Case> cases{
      {"settings", QStringLiteral("Настройка связи COM3"), [] { return link_.dlgSetup(ZRV_DLG_SETTINGS, 2); }, 1},
      {"port choice", QStringLiteral("Выбор порта"), [] { return link_.dlgSetup(ZRV_DLG_PORT_CHOICE, 2); }, 2},
      {"about", QStringLiteral("О связи"),
       [] {
         const std::string title = platform::utf8ToCp1251("О связи");
         return link_.about(title.c_str(), "", "", "");
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int32_t result = 0;
    const ModalSeen seen = closeModal(c.title, [&] { result = c.call(); });
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.others.isEmpty()) << seen.others.join(u',').toStdString();
    EXPECT_TRUE(seen.hostDisabled);
    EXPECT_TRUE(seen.ownedByHost);
    EXPECT_EQ(result, c.closed);
    expectHostBackInReach();
  }
}

TEST_F(LibraryWindows, LiveWindowsStayOpenOverTheHostAndTheHostsLoopRunsThem) {
  const std::vector<std::pair<int, QString>> cases{{ZRV_DLG_STATISTICS, QStringLiteral("Статистика связи COM3")},
                                                   {ZRV_DLG_TRAFFIC_MONITOR, QStringLiteral("Обмен по COM3")}};
  for (const auto& [mode, title] : cases) {
    SCOPED_TRACE(title.toStdString());
    ASSERT_EQ(link_.dlgSetup(mode, 2), 0);
    HWND window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = libraryWindow(hostWindow(), title)) != nullptr; }));
    EXPECT_EQ(::GetWindow(window, GW_OWNER), hostWindow());
    EXPECT_TRUE(::IsWindowEnabled(hostWindow())) << "a live window leaves the host in reach";
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }));
  }
}

TEST_F(LibraryWindows, AWaitOnASilentLineRunsTheHostsTimersAndLeavesItsInputQueued) {
  SilentServer silent;
  ASSERT_NE(silent.port(), 0);
  constexpr int kPort = 7;
  qputenv("ZRVCLNK_COM8", "tcp:127.0.0.1:" + QByteArray::number(silent.port()));
  ASSERT_EQ(link_.open(kPort), kPort);

  int ticks = 0;
  QTimer clock;
  QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
  clock.start(10);
  // A key the user presses meanwhile, as the keyboard gives it.
  INPUT keys[2] = {};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = 'A';
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2U);

  const wire::Bytes request = wire::areaSizeRequest(1, wire::AreaJournalHeader);
  std::uint8_t answer[wire::kMaxPayload] = {};
  std::uint16_t length = 0;
  const std::int32_t result = link_.request(kPort, request.data(), static_cast<std::uint16_t>(request.size()), answer,
                                            static_cast<std::uint16_t>(sizeof answer), &length);
  EXPECT_EQ(result, ZRV_ERR_TIMEOUT) << link_.err2str(result);
  EXPECT_GT(ticks, 0) << "the host's timer ran while the library waited";
  EXPECT_TRUE(edit_->text().isEmpty()) << "the key waits until the call returns";
  EXPECT_TRUE(QTest::qWaitFor([this] { return edit_->text() == QStringLiteral("a"); }))
      << "and then reaches the host";
  link_.close(kPort);
  qunsetenv("ZRVCLNK_COM8");
}

}  // namespace
