#pragma once
// The link library's C interface: the twelve functions every program binds by
// name at run time. Texts are zero-terminated Windows-1251; a port is an index,
// 0 = COM1. Negative results are error codes that _zrvCL_fErr2str turns into
// text; _zrvCL_fChkErrType tells whether retrying is worth it (0 = worth it).
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called once after binding, before any other function.
typedef int32_t (*ZrvInitFunction)(void);
// Mode 0: settings dialog. Mode 1: port choice, returns the chosen port (the
// given one on cancel). Mode 2: statistics window. Mode 3: traffic monitor.
typedef int32_t (*ZrvDlgSetupFunction)(int32_t mode, int32_t port);
// Not negative: the port is open (the value is the port index now in use).
typedef int32_t (*ZrvOpenFunction)(int32_t port);
// Harmless on a closed port.
typedef int32_t (*ZrvCloseFunction)(int32_t port);
// 1 when open, else 0.
typedef int32_t (*ZrvIsOpenFunction)(int32_t port);
// Never null; valid until the next call.
typedef const char* (*ZrvErr2strFunction)(int32_t code);
// Not 0: retrying is useless. 0: worth retrying.
typedef int32_t (*ZrvChkErrTypeFunction)(int32_t code);
// Sends a request frame and stores the controller's answer and its length.
typedef int32_t (*ZrvRequestFunction)(int32_t port, const uint8_t* request, uint16_t requestLength,
                                      uint8_t* response, uint16_t responseCapacity, uint16_t* responseLength);
// Telephone number dialled at the next open; empty = direct line.
typedef int32_t (*ZrvSetPhoneFunction)(int32_t port, const char* phone);
// Baud rate of the port's link; 0 = none to show.
typedef uint32_t (*ZrvParamBaudFunction)(int32_t port);
// Event 1: the program ends (a modem link hangs up).
typedef int32_t (*ZrvSetEventFunction)(int32_t port, int32_t event);
typedef int32_t (*ZrvAboutFunction)(const char* title, const char* name, const char* remark1, const char* remark2);

#ifdef __cplusplus
}
#endif

// The ports a link library offers: indexes 0 to 15, COM1 to COM16.
#define ZRV_PORT_COUNT 16

// The exported names, as the binding tables list them.
#define ZRV_NAME_INIT "_zrvCL_fInit"
#define ZRV_NAME_DLG_SETUP "_zrvCL_fDlgSetup"
#define ZRV_NAME_OPEN "_zrvCL_fOpen"
#define ZRV_NAME_CLOSE "_zrvCL_fClose"
#define ZRV_NAME_IS_OPEN "_zrvCL_fIsOpen"
#define ZRV_NAME_ERR2STR "_zrvCL_fErr2str"
#define ZRV_NAME_CHK_ERR_TYPE "_zrvCL_fChkErrType"
#define ZRV_NAME_REQUEST "_zrvCL_fRequest"
#define ZRV_NAME_SET_PHONE "_zrvCL_fSetPhone"
#define ZRV_NAME_PARAM_BAUD "_zrvCL_fParamBaud"
#define ZRV_NAME_SET_EVENT "_zrvCL_fSetEvent"
#define ZRV_NAME_ABOUT "_zrv_about"

// _zrvCL_fDlgSetup's modes.
#define ZRV_DLG_SETTINGS 0
#define ZRV_DLG_PORT_CHOICE 1
#define ZRV_DLG_STATISTICS 2
#define ZRV_DLG_TRAFFIC_MONITOR 3

// Result codes, by range. _zrvCL_fErr2str gives each its text and
// _zrvCL_fChkErrType its retry class; the ranges let a program tell what kind
// of failure a code is without knowing every code.
// Calls made wrongly.
#define ZRV_ERR_PORT_INDEX (-1)
#define ZRV_ERR_BAD_ARGUMENT (-2)
#define ZRV_ERR_REQUEST_LENGTH (-3)
#define ZRV_ERR_LIBRARY_BUSY (-4)
#define ZRV_ERR_NOT_OPEN (-5)
#define ZRV_ERR_CALL_FIRST (-5)
#define ZRV_ERR_CALL_LAST (-1)
// The device behind the port; a line cut or an I/O error means the line went
// away during an exchange.
#define ZRV_ERR_NO_DEVICE (-6)
#define ZRV_ERR_PERMISSION (-7)
#define ZRV_ERR_DEVICE_BUSY (-8)
#define ZRV_ERR_NOT_SERIAL (-9)
#define ZRV_ERR_PORT_SETUP (-10)
#define ZRV_ERR_DEVICE_IO (-11)
#define ZRV_ERR_LINE_CUT (-12)
#define ZRV_ERR_DEVICE_FIRST (-12)
#define ZRV_ERR_DEVICE_LAST (-6)
// The answer: none came, or none came whole and sound.
#define ZRV_ERR_TIMEOUT (-13)
#define ZRV_ERR_CHECKSUM (-14)
#define ZRV_ERR_WRONG_ADDRESS (-15)
#define ZRV_ERR_NOISE (-16)
#define ZRV_ERR_ANSWER_TOO_LARGE (-17)
// The programs' check found the answer is not the one to their request
// (docs/wire-protocol.md, "Payloads"); worth retrying like a bad checksum.
#define ZRV_ERR_ANSWER_MISMATCH (-18)
#define ZRV_ERR_ANSWER_FIRST (-18)
#define ZRV_ERR_ANSWER_LAST (-13)
// The controller refused the request: its error codes 1 to 5 are -20 to -24,
// any other is -25.
#define ZRV_ERR_REFUSED_FIRST (-25)
#define ZRV_ERR_REFUSED_LAST (-20)
#define ZRV_ERR_REFUSED_OTHER (-25)
// Serial device servers.
#define ZRV_ERR_SERVER_FIRST (-32)
#define ZRV_ERR_SERVER_LAST (-30)
// Modem.
#define ZRV_ERR_MODEM_FIRST (-47)
#define ZRV_ERR_MODEM_LAST (-40)
#define ZRV_ERR_MODEM_NO_CARRIER (-42)
// A dialog asked of a program without a graphical interface.
#define ZRV_ERR_NO_GUI (-48)
// The code the programs use for an exchange the user stopped.
#define ZRV_ERR_STOPPED (-51)
