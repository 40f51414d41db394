#include "tests/support/scripted_link.h"

#include <algorithm>
#include <cstring>

#include "platform/cp1251.h"

namespace scripted {
namespace {

int32_t request(int32_t, const uint8_t* frame, uint16_t length, uint8_t* response, uint16_t capacity,
                uint16_t* responseLength) {
  // Kept before an answer is chosen, so frames that fail are recorded too.
  script().frames.emplace_back(frame, frame + length);
  Answer answer;
  if (!script().answers.empty()) {
    answer = script().answers.front();
    script().answers.pop_front();
  } else if (script().controller) {
    answer = script().controller(script().frames.back());
  } else {
    return -1;
  }
  // Any other result leaves the response buffer and its length untouched.
  if (answer.result == 0) {
    // A response longer than the caller's buffer is cut to fit: 300 bytes into a capacity of 256
    // reports 256.
    const std::size_t count = std::min<std::size_t>(answer.response.size(), capacity);
    std::memcpy(response, answer.response.data(), count);
    *responseLength = static_cast<uint16_t>(count);
  }
  return answer.result;
}

}  // namespace

Script& script() {
  static Script instance;
  return instance;
}

linklib::LinkFunctions functions() {
  linklib::LinkFunctions f;
  f.init = [] { return int32_t{0}; };
  f.setEvent = [](int32_t, int32_t) { return int32_t{0}; };
  f.request = request;
  f.chkErrType = [](int32_t code) -> int32_t { return code == -1 || code == -2 ? 0 : 1; };
  f.err2str = [](int32_t) -> const char* {
    // Static so the returned pointer outlives the call; the next call overwrites the text.
    static std::string text;
    text = platform::utf8ToCp1251(script().errorText);
    return text.c_str();
  };
  f.open = [](int32_t port) {
    script().calls.push_back("open(" + std::to_string(port) + ")");
    // A failed open also clears the flag, even if the port was open before.
    script().opened = script().openResult >= 0;
    return script().openResult;
  };
  f.close = [](int32_t port) {
    script().calls.push_back("close(" + std::to_string(port) + ")");
    script().opened = false;
    return int32_t{0};
  };
  f.isOpen = [](int32_t) { return script().opened ? int32_t{1} : int32_t{0}; };
  f.dlgSetup = [](int32_t mode, int32_t port) {
    script().calls.push_back("dlgSetup(" + std::to_string(mode) + "," + std::to_string(port) + ")");
    return script().dlgSetupResult;
  };
  f.paramBaud = [](int32_t) { return script().baud; };
  f.setPhone = [](int32_t port, const char* phone) {
    script().calls.push_back("setPhone(" + std::to_string(port) + ")");
    script().lastPhone = platform::cp1251ToUtf8(phone);
    return int32_t{0};
  };
  return f;
}

// The host is ignored, and the table reads the shared script on each call, so later script changes
// still take effect.
int32_t bind(linklib::BoundLinkLibrary& library, const linklib::BindingHost&) {
  library.functions = functions();
  return 0;
}

}  // namespace scripted
