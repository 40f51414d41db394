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

// The code the programs use for an exchange the user stopped.
#define ZRV_ERR_STOPPED (-51)
