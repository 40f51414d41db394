// A link library that talks to no controller: every port is closed, every
// request fails with a time-out, and each call is written to a log that tests
// read through stand_in_calls(). The texts of the last About call are kept as
// they came, for stand_in_about_text().
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "link/zrvclnk_api.h"
#include "platform/cp1251.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string& callLog() {
  static std::string log;
  return log;
}
void logCall(const char* format, int a = 0, int b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  callLog() += line;
  callLog() += ';';
}

// Title, name and the two remarks; one passed as a null pointer is kept as missing.
std::array<std::optional<std::string>, 4>& aboutTexts() {
  static std::array<std::optional<std::string>, 4> texts;
  return texts;
}
}  // namespace

EXPORT const char* stand_in_calls() { return callLog().c_str(); }
// Text `index` (0 title .. 3 second remark) of the last About call, byte for
// byte, or null when it was passed as null or no call came yet.
EXPORT const char* stand_in_about_text(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(aboutTexts().size())) return nullptr;
  const auto& text = aboutTexts()[static_cast<std::size_t>(index)];
  return text ? text->c_str() : nullptr;
}
EXPORT void stand_in_clear_calls() { callLog().clear(); }

EXPORT int32_t _zrvCL_fInit() {
  logCall("init");
  return 0;
}
EXPORT int32_t _zrvCL_fDlgSetup(int32_t mode, int32_t port) {
  logCall("dlgSetup(%d,%d)", mode, port);
  return mode == 1 ? port : 0;
}
EXPORT int32_t _zrvCL_fOpen(int32_t port) {
  logCall("open(%d)", port);
  return -2;
}
EXPORT int32_t _zrvCL_fClose(int32_t port) {
  logCall("close(%d)", port);
  return 0;
}
EXPORT int32_t _zrvCL_fIsOpen(int32_t port) {
  logCall("isOpen(%d)", port);
  return 0;
}
EXPORT const char* _zrvCL_fErr2str(int32_t code) {
  static std::string text;
  text = platform::utf8ToCp1251("Заглушка: ошибка " + std::to_string(code));
  return text.c_str();
}
EXPORT int32_t _zrvCL_fChkErrType(int32_t code) { return code == -1 ? 0 : 1; }
EXPORT int32_t _zrvCL_fRequest(int32_t port, const uint8_t*, uint16_t length, uint8_t*, uint16_t, uint16_t*) {
  logCall("request(%d,%d)", port, length);
  return -1;
}
EXPORT int32_t _zrvCL_fSetPhone(int32_t port, const char*) {
  logCall("setPhone(%d)", port);
  return 0;
}
EXPORT uint32_t _zrvCL_fParamBaud(int32_t port) {
  logCall("paramBaud(%d)", port);
  return 0;
}
#ifndef STAND_IN_WITHOUT_SET_EVENT
EXPORT int32_t _zrvCL_fSetEvent(int32_t port, int32_t event) {
  logCall("setEvent(%d,%d)", port, event);
  return 0;
}
#endif
#ifndef STAND_IN_WITHOUT_ABOUT
EXPORT int32_t _zrv_about(const char* title, const char* name, const char* remark1, const char* remark2) {
  const char* texts[] = {title, name, remark1, remark2};
  for (std::size_t i = 0; i < aboutTexts().size(); ++i) {
    aboutTexts()[i] = texts[i] == nullptr ? std::nullopt : std::optional<std::string>(texts[i]);
  }
  callLog() += "about(";
  callLog() += platform::cp1251ToUtf8(remark2 == nullptr ? "" : remark2);
  callLog() += ");";
  return 0;
}
#endif
