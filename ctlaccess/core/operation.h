#pragma once
// The operations of the program with the controller, each named once: the
// name is the window's, in the caption of the boxes that tell of a failed
// exchange (ctltool says them in its own words).
#include <QString>

namespace ctlaccess {

enum class Operation {
  None,  // a request of no named operation: the boxes carry the program's name alone
  JournalHeaderSize,
  JournalDataSize,
  JournalHeader,
  JournalData,
  FlashSize,
  Flash,
  ClockRead,
  ClockWrite,
  RecordSearch,
  HandlerVersion,
  Power,
  Variables,
};

// The window's name of `operation`; a null text for None.
QString OperationName(Operation operation);

}  // namespace ctlaccess
