/*
 * Turns an operation code into its fixed Russian display name through a single switch, with no
 * state kept between calls.
 */
#include "ctlaccess/core/operation.h"

namespace ctlaccess {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out an operation added to the enum without a name here.
QString OperationName(Operation operation) {
  switch (operation) {
    // None leaves the switch and shares the final return with any value outside the enumerators,
    // such as one cast from an integer.
    case Operation::None: break;
    case Operation::JournalHeaderSize: return QStringLiteral("Чтение размера заголовка журнала");
    case Operation::JournalDataSize: return QStringLiteral("Чтение размера данных журнала");
    case Operation::JournalHeader: return QStringLiteral("Чтение заголовка журнала");
    case Operation::JournalData: return QStringLiteral("Чтение данных журнала");
    case Operation::FlashSize: return QStringLiteral("Чтение размера системной области FLASH");
    case Operation::Flash: return QStringLiteral("Чтение FLASH");
    case Operation::ClockRead: return QStringLiteral("Чтение системных даты и времени");
    case Operation::ClockWrite: return QStringLiteral("Установка даты и времени");
    case Operation::RecordSearch: return QStringLiteral("Поиск записи");
    case Operation::HandlerVersion: return QStringLiteral("Чтение версии обработчика запросов");
    case Operation::Power: return QStringLiteral("Получить данные по питанию");
    case Operation::Variables: return QStringLiteral("Чтение переменных");
  }
  // A default-built QString is both null and empty, so isEmpty() is enough to detect a missing
  // name.
  return {};
}

}  // namespace ctlaccess
