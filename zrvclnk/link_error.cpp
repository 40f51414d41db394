/*
 * Keeps one row per failure code; the text and the retry class are both found by the same linear
 * search on the number. Success has no row: the text function answers 0 before it searches, and a
 * number without a row gets a fixed fallback instead of a failure. A text may hold a mark, which
 * is replaced by the access group's name at the moment the text is asked for.
 */
#include "zrvclnk/link_error.h"

#include <algorithm>
#include <array>

namespace zrvclnk {
namespace {

using enum LinkError;
// Carried by Timeout, Checksum, WrongAddress, Noise and AnswerMismatch, all of them failures of an
// exchange on a link that is already open.
constexpr RetryClass kRetry = RetryClass::WorthRetrying;
// Covers ModemBusy, ModemNoAnswer and ConnectTimeout as well: a link that could not be set up is
// not reported as worth another attempt.
constexpr RetryClass kUseless = RetryClass::Useless;

// Time-outs, checksum errors, foreign answers and noise are what a noisy or
// shared line produces now and then: another attempt usually gets through.
// Everything else stays wrong until someone changes something.
constexpr std::array kErrors{
    ErrorInfo{PortIndex, "Номер порта вне допустимого диапазона (COM1..COM16)", kUseless},
    ErrorInfo{BadArgument, "Неверный аргумент вызова библиотеки связи", kUseless},
    ErrorInfo{RequestLength, "Недопустимая длина запроса (допустимо от 2 до 1071 байт)", kUseless},
    ErrorInfo{Busy, "Библиотека связи занята другим обменом", kUseless},
    ErrorInfo{NotOpen, "Порт не открыт", kUseless},
    ErrorInfo{NoDevice, "Устройство порта не найдено: не подключено, отключено или указано неверно", kUseless},
    ErrorInfo{Permission,
              "Нет доступа к устройству порта: пользователь должен входить в группу {group} "
              "(sudo usermod -aG {group} ИМЯ, затем войти в систему заново)",
              kUseless},
    ErrorInfo{DeviceBusy, "Устройство порта занято другой программой", kUseless},
    ErrorInfo{NotSerial, "Указанное устройство не является последовательным портом", kUseless},
    ErrorInfo{PortSetup, "Не удалось установить параметры порта (скорость, формат)", kUseless},
    ErrorInfo{DeviceIo, "Ошибка ввода-вывода устройства порта (устройство отключено?)", kUseless},
    ErrorInfo{LineCut, "Связь разорвана", kUseless},
    ErrorInfo{Timeout, "Контроллер не ответил за отведённое время", kRetry},
    ErrorInfo{Checksum, "Ошибка контрольной суммы в ответе", kRetry},
    ErrorInfo{WrongAddress, "Ответ пришёл от контроллера с другим сетевым номером", kRetry},
    ErrorInfo{Noise, "Помехи на линии: ответ не распознан", kRetry},
    ErrorInfo{AnswerTooLarge, "Ответ контроллера больше буфера программы", kUseless},
    ErrorInfo{AnswerMismatch, "Ответ контроллера не соответствует запросу (неполный или на другой запрос)", kRetry},
    ErrorInfo{RefusedFunction, "Контроллер отказал: неизвестный код функции", kUseless},
    ErrorInfo{RefusedObject, "Контроллер отказал: нет такой области или объекта", kUseless},
    ErrorInfo{RefusedLength, "Контроллер отказал: неверная длина запроса или данных", kUseless},
    ErrorInfo{RefusedOffset, "Контроллер отказал: запрошенная часть выходит за границу области", kUseless},
    ErrorInfo{RefusedWrite, "Контроллер отказал: запись запрещена или значение недопустимо", kUseless},
    ErrorInfo{RefusedOther, "Контроллер отказал с неизвестным кодом ошибки", kUseless},
    ErrorInfo{HostNotFound, "Сервер последовательного порта не найден (неверное имя узла)", kUseless},
    ErrorInfo{ConnectRefused, "Сервер последовательного порта отверг соединение", kUseless},
    ErrorInfo{ConnectTimeout, "Сервер последовательного порта не отвечает", kUseless},
    ErrorInfo{ModemSilent, "Модем не отвечает на команды", kUseless},
    ErrorInfo{ModemBusy, "Модем: линия занята (BUSY)", kUseless},
    ErrorInfo{ModemNoCarrier, "Модем: нет несущей (NO CARRIER)", kUseless},
    ErrorInfo{ModemNoDialtone, "Модем: нет гудка в линии (NO DIALTONE)", kUseless},
    ErrorInfo{ModemNoAnswer, "Модем: абонент не отвечает (NO ANSWER)", kUseless},
    ErrorInfo{ModemError, "Модем отверг команду (ERROR)", kUseless},
    ErrorInfo{ModemConnectTimeout, "Модем не установил соединение за отведённое время", kUseless},
    ErrorInfo{BadPhone,
              "Недопустимый номер телефона: разрешены цифры, * # , W P T; пробелы, дефисы и скобки пропускаются",
              kUseless},
    ErrorInfo{NoGui, "Диалог недоступен: программа не имеет графического интерфейса", kUseless},
    ErrorInfo{Stopped, "Обмен остановлен пользователем", kUseless},
};

// Compares plain numbers, so the caller's value need not be a LinkError enumerator. The first
// match wins: a second row with the same code would not be reached. The pointer leads into the
// static table and stays valid; null means there is no row.
const ErrorInfo* find(std::int32_t code) {
  const auto it = std::ranges::find_if(kErrors, [code](const ErrorInfo& e) { return toCode(e.code) == code; });
  return it == kErrors.end() ? nullptr : &*it;
}

}  // namespace

std::span<const ErrorInfo> errorTable() { return kErrors; }

// A number without a row, say 7, gives the unknown-code text followed by ": 7", so the user can
// still report it.
std::string errorText(std::int32_t code, std::string_view accessGroup) {
  if (code == 0) return "Нет ошибки";
  const ErrorInfo* info = find(code);
  if (info == nullptr) return std::string(kUnknownCodeText) + ": " + std::to_string(code);
  // Copied, so the row keeps its mark for a later call with another group.
  std::string text = info->text;
  for (std::size_t at = text.find(kGroupMark); at != std::string::npos; at = text.find(kGroupMark, at)) {
    text.replace(at, kGroupMark.size(), accessGroup);
    // Goes on behind the inserted name; a name that held the mark itself would otherwise be
    // replaced without end. The Permission text has the mark twice: with "uucp", each replacement
    // makes it 3 bytes shorter, and the search resumes right after the 4 inserted.
    at += accessGroup.size();
  }
  return text;
}

// Success has no row either, so 0 comes back as Useless; the answer means something for failures
// only.
RetryClass retryClass(std::int32_t code) {
  const ErrorInfo* info = find(code);
  return info == nullptr ? RetryClass::Useless : info->retry;
}

}  // namespace zrvclnk
