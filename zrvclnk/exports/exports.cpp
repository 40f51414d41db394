// The twelve functions of the link library's C interface; nothing else leaves
// the library (hidden visibility and a version script).
#include <string>
#include <type_traits>

#include "link/zrvclnk_api.h"
#include "platform/cp1251.h"
#include "platform/cp1251_qt.h"
#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/link_ports.h"

#define ZRV_EXPORT extern "C" __attribute__((visibility("default")))

using zrvclnk::LinkError;
using zrvclnk::LinkPorts;
using zrvclnk::toCode;
using zrvclnk::dialogs::guiAvailable;

ZRV_EXPORT int32_t _zrvCL_fInit(void) { return 0; }

ZRV_EXPORT int32_t _zrvCL_fDlgSetup(int32_t mode, int32_t port) {
  if (!guiAvailable()) return toCode(LinkError::NoGui);
  switch (mode) {
    case 0: return zrvclnk::dialogs::showSettings(port);
    case 1: return zrvclnk::dialogs::choosePort(port);
    case 2: return zrvclnk::dialogs::showStatistics(port);
    case 3: return zrvclnk::dialogs::showTrafficMonitor(port);
    default: return toCode(LinkError::BadArgument);
  }
}

ZRV_EXPORT int32_t _zrvCL_fOpen(int32_t port) { return LinkPorts::instance().open(port); }

ZRV_EXPORT int32_t _zrvCL_fClose(int32_t port) { return toCode(LinkPorts::instance().close(port)); }

ZRV_EXPORT int32_t _zrvCL_fIsOpen(int32_t port) { return LinkPorts::instance().isOpen(port) ? 1 : 0; }

ZRV_EXPORT const char* _zrvCL_fErr2str(int32_t code) {
  // Valid until the next call, as the callers expect.
  thread_local std::string text;
  text = platform::utf8ToCp1251(zrvclnk::errorText(code, LinkPorts::instance().accessGroup()));
  return text.c_str();
}

ZRV_EXPORT int32_t _zrvCL_fChkErrType(int32_t code) { return static_cast<int32_t>(zrvclnk::retryClass(code)); }

ZRV_EXPORT int32_t _zrvCL_fRequest(int32_t port, const uint8_t* request, uint16_t requestLength, uint8_t* response,
                                   uint16_t responseCapacity, uint16_t* responseLength) {
  return toCode(
      LinkPorts::instance().request(port, request, requestLength, response, responseCapacity, responseLength));
}

ZRV_EXPORT int32_t _zrvCL_fSetPhone(int32_t port, const char* phone) {
  return toCode(LinkPorts::instance().setPhone(port, phone));
}

ZRV_EXPORT uint32_t _zrvCL_fParamBaud(int32_t port) { return LinkPorts::instance().paramBaud(port); }

ZRV_EXPORT int32_t _zrvCL_fSetEvent(int32_t port, int32_t event) {
  return toCode(LinkPorts::instance().setEvent(port, event));
}

ZRV_EXPORT int32_t _zrv_about(const char* title, const char* name, const char* remark1, const char* remark2) {
  if (!guiAvailable()) return toCode(LinkError::NoGui);
  return zrvclnk::dialogs::showAbout(platform::fromCp1251(title), platform::fromCp1251(name),
                                     platform::fromCp1251(remark1), platform::fromCp1251(remark2));
}

// The signatures the programs bind must be exactly these.
static_assert(std::is_same_v<decltype(&_zrvCL_fInit), ZrvInitFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fDlgSetup), ZrvDlgSetupFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fOpen), ZrvOpenFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fClose), ZrvCloseFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fIsOpen), ZrvIsOpenFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fErr2str), ZrvErr2strFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fChkErrType), ZrvChkErrTypeFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fRequest), ZrvRequestFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fSetPhone), ZrvSetPhoneFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fParamBaud), ZrvParamBaudFunction>);
static_assert(std::is_same_v<decltype(&_zrvCL_fSetEvent), ZrvSetEventFunction>);
static_assert(std::is_same_v<decltype(&_zrv_about), ZrvAboutFunction>);
static_assert(ZRV_ERR_STOPPED == toCode(LinkError::Stopped));
