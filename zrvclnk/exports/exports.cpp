// The twelve functions of the link library's C interface; nothing else leaves
// the library (hidden visibility and a version script, or a .def file).
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "link/zrvclnk_api.h"
#include "platform/cp1251.h"
#include "platform/cp1251_qt.h"
#include "wire/protocol.h"
#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/link_ports.h"

#ifdef _WIN32
#define ZRV_EXPORT extern "C"  // exported by the .def file made of exports.map
#else
#define ZRV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using zrvclnk::LinkError;
using zrvclnk::LinkPorts;
using zrvclnk::toCode;
using zrvclnk::dialogs::guiAvailable;

ZRV_EXPORT int32_t _zrvCL_fInit(void) { return 0; }

ZRV_EXPORT int32_t _zrvCL_fDlgSetup(int32_t mode, int32_t port) {
  if (!guiAvailable()) return toCode(LinkError::NoGui);
  switch (mode) {
    case ZRV_DLG_SETTINGS: return zrvclnk::dialogs::showSettings(port);
    case ZRV_DLG_PORT_CHOICE: return zrvclnk::dialogs::choosePort(port);
    case ZRV_DLG_STATISTICS: return zrvclnk::dialogs::showStatistics(port);
    case ZRV_DLG_TRAFFIC_MONITOR: return zrvclnk::dialogs::showTrafficMonitor(port);
    default: return toCode(LinkError::BadArgument);
  }
}

ZRV_EXPORT int32_t _zrvCL_fOpen(int32_t port) { return LinkPorts::instance().open(port); }

ZRV_EXPORT int32_t _zrvCL_fClose(int32_t port) { return toCode(LinkPorts::instance().close(port)); }

ZRV_EXPORT int32_t _zrvCL_fIsOpen(int32_t port) { return LinkPorts::instance().isOpen(port) ? 1 : 0; }

ZRV_EXPORT const char* _zrvCL_fErr2str(int32_t code) {
  // Each text is kept while the library is loaded, so the pointer stays valid
  // on every thread. No thread-local storage: a host that unloads the library
  // would keep its threads' slots pointing into the unloaded image.
  static std::mutex guard;
  static std::set<std::string, std::less<>> texts;
  const std::scoped_lock lock(guard);
  std::string text = platform::utf8ToCp1251(zrvclnk::errorText(code, LinkPorts::instance().accessGroup()));
  // Known codes give a few dozen texts; a caller running through unknown
  // codes gets them without their numbers once the store is full.
  constexpr std::size_t kTextsKept = 1024;
  if (texts.size() >= kTextsKept && !texts.contains(text)) {
    text = platform::utf8ToCp1251(std::string(zrvclnk::kUnknownCodeText));
  }
  return texts.insert(std::move(text)).first->c_str();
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
// The published ranges hold every code of the library's table.
static_assert(ZRV_ERR_STOPPED == toCode(LinkError::Stopped));
static_assert(ZRV_ERR_CALL_LAST == toCode(LinkError::PortIndex) && ZRV_ERR_CALL_FIRST == toCode(LinkError::NotOpen));
static_assert(ZRV_ERR_DEVICE_LAST == toCode(LinkError::NoDevice) && ZRV_ERR_DEVICE_FIRST == toCode(LinkError::LineCut));
static_assert(ZRV_ERR_ANSWER_LAST == toCode(LinkError::Timeout) &&
              ZRV_ERR_ANSWER_FIRST == toCode(LinkError::AnswerMismatch));
static_assert(ZRV_ERR_REFUSED_LAST == toCode(LinkError::RefusedFunction) &&
              ZRV_ERR_REFUSED_FIRST == toCode(LinkError::RefusedOther));
static_assert(ZRV_ERR_SERVER_LAST == toCode(LinkError::HostNotFound) &&
              ZRV_ERR_SERVER_FIRST == toCode(LinkError::ConnectTimeout));
static_assert(ZRV_ERR_MODEM_LAST == toCode(LinkError::ModemSilent) && ZRV_ERR_MODEM_FIRST == toCode(LinkError::BadPhone));
// The controller's error codes 1 to 5 in order from the first refusal on.
static_assert(toCode(LinkError::RefusedWrite) - toCode(LinkError::RefusedFunction) ==
              static_cast<int>(wire::ErrorCode::UnknownFunction) - static_cast<int>(wire::ErrorCode::WriteRefused));
