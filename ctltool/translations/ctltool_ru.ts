<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Text</name>
    <message>
        <source>read the controller&apos;s journal into FILE, byte for byte</source>
        <translation>прочитать журнал контроллера в FILE байт в байт</translation>
    </message>
    <message>
        <source>read the software image into FILE</source>
        <translation>прочитать ПО контроллера в FILE</translation>
    </message>
    <message>
        <source>read the controller clock, or set it with --set (the time set is printed)</source>
        <translation>прочитать часы контроллера или установить их по --set (установленное время выводится)</translation>
    </message>
    <message>
        <source>bad date &quot;%1&quot;: find takes last or &quot;YYYY-MM-DD hh:mm:ss[.mmm]&quot;</source>
        <translation>неверная дата «%1»: find принимает last или &quot;ГГГГ-ММ-ДД чч:мм:сс[.ммм]&quot;</translation>
    </message>
    <message>
        <source>find the journal record of a moment, or the last one: its number, then the window&apos;s text</source>
        <translation>найти запись журнала для момента времени или последнюю: её номер, затем текст окна</translation>
    </message>
    <message>
        <source>handler version, version text and journal summary</source>
        <translation>версия обработчика, текст версии и сводка журнала</translation>
    </message>
    <message>
        <source>supply voltage, frequency, temperature</source>
        <translation>напряжение питания, частота, температура</translation>
    </message>
    <message>
        <source>bad first variable &quot;%1&quot;: 0 to %2</source>
        <translation>неверная первая переменная «%1»: от 0 до %2</translation>
    </message>
    <message>
        <source>bad count &quot;%1&quot;: 1 to %2</source>
        <translation>неверное количество «%1»: от 1 до %2</translation>
    </message>
    <message>
        <source>COUNT variables from START: number, float, unsigned, bits, hexadecimal</source>
        <translation>COUNT переменных начиная с START: номер, вещественное, беззнаковое, биты, шестнадцатеричное</translation>
    </message>
    <message>
        <source>check and summarise a journal file, offline; only its header is read</source>
        <translation>проверить файл журнала и показать его сводку, без связи; читается только заголовок</translation>
    </message>
    <message>
        <source>a journal file&apos;s records as CSV or JSON Lines, offline, to -o FILE or standard output</source>
        <translation>записи файла журнала в CSV или JSON Lines, без связи, в -o FILE или на стандартный вывод</translation>
    </message>
    <message>
        <source>COM1 to COM16: the link each maps to, and whether its device exists</source>
        <translation>COM1–COM16: с каким каналом связан каждый порт и есть ли его устройство</translation>
    </message>
    <message>
        <source>a servicing round: the tasks of every controller of PLAN, several lines at once, files in DIR/NAME/ (see Round plans below)</source>
        <translation>обход: задачи каждого контроллера из PLAN, по нескольким линиям сразу, файлы в DIR/NAME/ (см. «Планы обхода» ниже)</translation>
    </message>
    <message>
        <source>ctltool: %1: series %2 of %3 failed (%4), trying again</source>
        <translation>ctltool: %1: серия %2 из %3 не удалась (%4), повторяю</translation>
    </message>
    <message>
        <source>asking the journal header&apos;s size</source>
        <translation>запрос размера заголовка журнала</translation>
    </message>
    <message>
        <source>asking the journal data&apos;s size</source>
        <translation>запрос размера данных журнала</translation>
    </message>
    <message>
        <source>reading the journal header</source>
        <translation>чтение заголовка журнала</translation>
    </message>
    <message>
        <source>reading the journal data</source>
        <translation>чтение данных журнала</translation>
    </message>
    <message>
        <source>asking the software image&apos;s size</source>
        <translation>запрос размера ПО</translation>
    </message>
    <message>
        <source>reading the software image</source>
        <translation>чтение ПО</translation>
    </message>
    <message>
        <source>reading the clock</source>
        <translation>чтение часов</translation>
    </message>
    <message>
        <source>setting the clock</source>
        <translation>установка часов</translation>
    </message>
    <message>
        <source>finding the record</source>
        <translation>поиск записи</translation>
    </message>
    <message>
        <source>reading the handler&apos;s version</source>
        <translation>чтение версии обработчика</translation>
    </message>
    <message>
        <source>reading the supply</source>
        <translation>чтение данных питания</translation>
    </message>
    <message>
        <source>reading the variables</source>
        <translation>чтение переменных</translation>
    </message>
    <message>
        <source>%1: portion at offset %2: %3 bytes of %4</source>
        <translation>%1: порция по смещению %2: %3 байт из %4</translation>
    </message>
    <message>
        <source>%1: short answer: %2 bytes of %3</source>
        <translation>%1: неполный ответ: %2 байт из %3</translation>
    </message>
    <message>
        <source>%1: no answer: %2; check the network number (--net) and the line</source>
        <translation>%1: нет ответа: %2; проверьте сетевой номер (--net) и линию</translation>
    </message>
    <message>
        <source>%1: damaged answers: %2; check the line (noise, baud rate) and the network number</source>
        <translation>%1: искажённые ответы: %2; проверьте линию (помехи, скорость) и сетевой номер</translation>
    </message>
    <message>
        <source>%1: line lost: %2</source>
        <translation>%1: связь потеряна: %2</translation>
    </message>
    <message>
        <source>%1: refused by the controller (its error %2): %3</source>
        <translation>%1: контроллер отказал (его ошибка %2): %3</translation>
    </message>
    <message>
        <source>ctltool: stopped</source>
        <translation>ctltool: остановлено</translation>
    </message>
    <message>
        <source>%1: another exchange runs</source>
        <translation>%1: идёт другой обмен</translation>
    </message>
    <message>
        <source>done</source>
        <translation>выполнено</translation>
    </message>
    <message>
        <source>bad usage (nothing sent on the line)</source>
        <translation>неверный вызов (в линию ничего не отправлено)</translation>
    </message>
    <message>
        <source>link could not be opened</source>
        <translation>канал связи не открыт</translation>
    </message>
    <message>
        <source>no answer, damaged answers, the line lost in the middle, or a short answer</source>
        <translation>нет ответа, искажённые ответы, связь потеряна посреди обмена или неполный ответ</translation>
    </message>
    <message>
        <source>controller refused</source>
        <translation>контроллер отказал</translation>
    </message>
    <message>
        <source>file not written, a journal header the journal library refuses (info, check), or (export) data cut short</source>
        <translation>файл не записан, заголовок журнала отвергнут библиотекой журналов (info, check) или (export) данные журнала обрезаны</translation>
    </message>
    <message>
        <source>odd size or other question left unanswered</source>
        <translation>нестандартный размер или другой вопрос остался без ответа</translation>
    </message>
    <message>
        <source>(export) no record lies in the range of --from and --to</source>
        <translation>(export) в промежутке --from и --to нет ни одной записи</translation>
    </message>
    <message>
        <source>an internal failure of ctltool; please report it</source>
        <translation>внутренний сбой ctltool; пожалуйста, сообщите о нём</translation>
    </message>
    <message>
        <source>stopped by Ctrl+C, by a kill (SIGTERM) or by a closed terminal (SIGHUP), what came whole kept as --resume keeps it</source>
        <translation>остановлено по Ctrl+C, командой kill (SIGTERM) или закрытием терминала (SIGHUP); полученное целиком сохранено, как это делает --resume</translation>
    </message>
    <message>
        <source>%1 dialling %2</source>
        <translation>%1 с набором номера %2</translation>
    </message>
    <message>
        <source>ctltool: the link library cannot be used</source>
        <translation>ctltool: библиотекой связи воспользоваться нельзя</translation>
    </message>
    <message>
        <source>ctltool: %1 is no command of a link</source>
        <translation>ctltool: %1 не команда обмена по линии</translation>
    </message>
    <message>
        <source>ctltool: cannot open %1: &quot;%2&quot;</source>
        <translation>ctltool: не удалось открыть %1: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>the software image&apos;s size %1 is neither %2 nor %3 bytes: nothing read; answer with --odd-size standard or --odd-size reported</source>
        <translation>размер ПО %1 байт не равен ни %2, ни %3: ничего не прочитано; ответьте --odd-size standard или --odd-size reported</translation>
    </message>
    <message>
        <source>ctltool: the controller&apos;s journal header (%1 bytes) is refused by the journal library: &quot;%2&quot;</source>
        <translation>ctltool: заголовок журнала контроллера (%1 байт) отвергнут библиотекой журналов: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>ctltool: %1 exists; --force replaces it</source>
        <translation>ctltool: %1 уже существует; заменить его можно с --force</translation>
    </message>
    <message>
        <source>ctltool: %1 (ctltool --help lists commands and options)</source>
        <translation>ctltool: %1 (команды и параметры перечисляет ctltool --help)</translation>
    </message>
    <message>
        <source>ctltool: internal failure: %1</source>
        <translation>ctltool: внутренний сбой: %1</translation>
    </message>
    <message>
        <source>ctltool: internal failure</source>
        <translation>ctltool: внутренний сбой</translation>
    </message>
    <message>
        <source>ctltool: cannot open %1</source>
        <translation>ctltool: не удалось открыть %1</translation>
    </message>
    <message>
        <source>ctltool: %1 is too small for a journal</source>
        <translation>ctltool: %1 слишком мал для журнала</translation>
    </message>
    <message>
        <source>ctltool: cannot read %1</source>
        <translation>ctltool: не удалось прочитать %1</translation>
    </message>
    <message>
        <source>ctltool: %1: the journal library refuses it: &quot;%2&quot;</source>
        <translation>ctltool: %1: библиотека журналов его отвергает: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>ctltool: cannot open %1: %2</source>
        <translation>ctltool: не удалось открыть %1: %2</translation>
    </message>
    <message>
        <source>ctltool: %1 is a folder, not a journal file</source>
        <translation>ctltool: %1 — папка, а не файл журнала</translation>
    </message>
    <message>
        <source>ctltool: %1 is no regular file (a pipe, device or socket): a journal is read from a file only</source>
        <translation>ctltool: %1 — не обычный файл (канал, устройство или сокет): журнал читается только из файла</translation>
    </message>
    <message>
        <source>ctltool: %1 is too large for the memory</source>
        <translation>ctltool: %1 не помещается в память</translation>
    </message>
    <message>
        <source>ctltool: no record to export: --from %1 lies after --to %2</source>
        <translation>ctltool: нечего выгружать: --from %1 позже --to %2</translation>
    </message>
    <message>
        <source>ctltool: no record to export: %1 holds none</source>
        <translation>ctltool: нечего выгружать: в %1 нет записей</translation>
    </message>
    <message>
        <source>ctltool: no record to export between %1 and %2: %3 holds records from %4 to %5</source>
        <translation>ctltool: нечего выгружать между %1 и %2: в %3 записи с %4 по %5</translation>
    </message>
    <message>
        <source>the first</source>
        <translation>первой</translation>
    </message>
    <message>
        <source>the last</source>
        <translation>последней</translation>
    </message>
    <message>
        <source>ctltool: cannot write to standard output</source>
        <translation>ctltool: не удалось писать на стандартный вывод</translation>
    </message>
    <message>
        <source>ctltool: %1: data cut short, %2 of %3 records exported</source>
        <translation>ctltool: %1: данные обрезаны, выгружено записей: %2 из %3</translation>
    </message>
    <message>
        <source>option -o needs a file name</source>
        <translation>параметру -o нужно имя файла</translation>
    </message>
    <message>
        <source>replace an existing FILE; without it an existing FILE is kept and nothing is read</source>
        <translation>заменить существующий FILE; без этого параметра существующий FILE сохраняется и ничего не читается</translation>
    </message>
    <message>
        <source>keep what comes whole in FILE.partial as it comes, described by FILE.partial.json, whatever ends the read; go on from there when the controller still reports the same sizes and journal header, and otherwise start over and say why</source>
        <translation>сохранять полученное целиком в FILE.partial по мере поступления, с описанием в FILE.partial.json, чем бы ни закончилось чтение; продолжать с этого места, если контроллер сообщает те же размеры и тот же заголовок журнала, иначе читать заново и сказать почему</translation>
    </message>
    <message>
        <source>read only the journal&apos;s header</source>
        <translation>читать только заголовок журнала</translation>
    </message>
    <message>
        <source>a software image whose size is neither %1 nor %2 KiB is read at the standard size or at the size reported; without it nothing is read (exit code %3)</source>
        <translation>ПО, размер которого не равен ни %1, ни %2 КиБ, читается стандартного размера или сообщённого контроллером; без этого параметра ничего не читается (код выхода %3)</translation>
    </message>
    <message>
        <source>--odd-size takes standard or reported, not &quot;%1&quot;</source>
        <translation>--odd-size принимает standard или reported, а не «%1»</translation>
    </message>
    <message>
        <source>set the controller clock to the PC&apos;s time or to the moment given</source>
        <translation>установить часы контроллера по времени ПК или на указанный момент</translation>
    </message>
    <message>
        <source>bad date &quot;%1&quot;: --set takes now or &quot;YYYY-MM-DD hh:mm:ss&quot;</source>
        <translation>неверная дата «%1»: --set принимает now или &quot;ГГГГ-ММ-ДД чч:мм:сс&quot;</translation>
    </message>
    <message>
        <source>only the records stamped at T or later; T is &quot;YYYY-MM-DD hh:mm:ss[.mmm]&quot;, or a date alone for the start of that day</source>
        <translation>только записи с отметкой времени T или позже; T — &quot;ГГГГ-ММ-ДД чч:мм:сс[.ммм]&quot; или одна дата — начало этого дня</translation>
    </message>
    <message>
        <source>bad date &quot;%1&quot;: --from takes &quot;YYYY-MM-DD[ hh:mm:ss[.mmm]]&quot;</source>
        <translation>неверная дата «%1»: --from принимает &quot;ГГГГ-ММ-ДД[ чч:мм:сс[.ммм]]&quot;</translation>
    </message>
    <message>
        <source>only the records stamped at T or earlier, T as --from takes it</source>
        <translation>только записи с отметкой времени T или раньше; T как у --from</translation>
    </message>
    <message>
        <source>bad date &quot;%1&quot;: --to takes &quot;YYYY-MM-DD[ hh:mm:ss[.mmm]]&quot;</source>
        <translation>неверная дата «%1»: --to принимает &quot;ГГГГ-ММ-ДД[ чч:мм:сс[.ммм]]&quot;</translation>
    </message>
    <message>
        <source>CSV (RFC 4180, UTF-8) or JSON Lines (default csv)</source>
        <translation>CSV (RFC 4180, UTF-8) или JSON Lines (по умолчанию csv)</translation>
    </message>
    <message>
        <source>--format takes csv or jsonl, not &quot;%1&quot;</source>
        <translation>--format принимает csv или jsonl, а не «%1»</translation>
    </message>
    <message>
        <source>CSV for a Russian spreadsheet: semicolons, a decimal comma and a byte-order mark</source>
        <translation>CSV для русской электронной таблицы: точки с запятой, десятичная запятая и метка порядка байтов</translation>
    </message>
    <message>
        <source>serve up to N lines at once, 1 to %1, each in a process of its own (default %2)</source>
        <translation>обслуживать до N линий сразу, от 1 до %1, каждую в своём процессе (по умолчанию %2)</translation>
    </message>
    <message>
        <source>bad --jobs &quot;%1&quot;: 1 to %2</source>
        <translation>неверное значение --jobs «%1»: от 1 до %2</translation>
    </message>
    <message>
        <source>write the round&apos;s report to FILE, one JSON object a line per task; FILE is replaced</source>
        <translation>записать отчёт обхода в FILE, по объекту JSON в строке на задачу; FILE заменяется</translation>
    </message>
    <message>
        <source>option --report needs a file name</source>
        <translation>параметру --report нужно имя файла</translation>
    </message>
    <message>
        <source>one JSON object with typed fields (numbers as numbers, time stamps in ISO 8601) in place of the window&apos;s texts</source>
        <translation>один объект JSON с типизированными полями (числа числами, отметки времени в ISO 8601) вместо текстов окна</translation>
    </message>
    <message>
        <source>show a transfer&apos;s progress on standard error even when it is no terminal (on a terminal it is always shown)</source>
        <translation>показывать ход передачи в стандартном потоке ошибок, даже если это не терминал (на терминале он показывается всегда)</translation>
    </message>
    <message>
        <source>the port, %1 to %2 (default %3)</source>
        <translation>порт, от %1 до %2 (по умолчанию %3)</translation>
    </message>
    <message>
        <source>bad port &quot;%1&quot;: %2 to %3</source>
        <translation>неверный порт «%1»: от %2 до %3</translation>
    </message>
    <message>
        <source>map the port to this serial device for this run</source>
        <translation>связать порт с этим последовательным устройством на время запуска</translation>
    </message>
    <message>
        <source>map the port to this serial device server for this run</source>
        <translation>связать порт с этим сервером последовательных портов на время запуска</translation>
    </message>
    <message>
        <source>bad --tcp &quot;%1&quot;: HOST:PORT</source>
        <translation>неверное значение --tcp «%1»: HOST:PORT</translation>
    </message>
    <message>
        <source>network number of the controller, %1 to %2 (default %3)</source>
        <translation>сетевой номер контроллера, от %1 до %2 (по умолчанию %3)</translation>
    </message>
    <message>
        <source>bad network number &quot;%1&quot;: %2 to %3</source>
        <translation>неверный сетевой номер «%1»: от %2 до %3</translation>
    </message>
    <message>
        <source>portion size of a transfer: auto (the default) moves among the sizes as the line&apos;s measured noise pays best; or a fixed size: %1</source>
        <translation>размер порции передачи: auto (по умолчанию) выбирает размер, выгоднейший при измеренных помехах линии; или постоянный размер: %1</translation>
    </message>
    <message>
        <source>bad portion size &quot;%1&quot;: %2</source>
        <translation>неверный размер порции «%1»: %2</translation>
    </message>
    <message>
        <source>dial this number through a modem</source>
        <translation>набрать этот номер через модем</translation>
    </message>
    <message>
        <source>series of ten attempts before a failing exchange is given up, 1 to %1 (default %2)</source>
        <translation>серий по десять попыток, прежде чем отказаться от неудачного обмена, от 1 до %1 (по умолчанию %2)</translation>
    </message>
    <message>
        <source>bad --attempts-series &quot;%1&quot;: 1 to %2</source>
        <translation>неверное значение --attempts-series «%1»: от 1 до %2</translation>
    </message>
    <message>
        <source>show this help (after a command: that command&apos;s) and end</source>
        <translation>показать эту справку (после команды — справку по команде) и завершиться</translation>
    </message>
    <message>
        <source> and </source>
        <translation> и </translation>
    </message>
    <message>
        <source>it was read for %1</source>
        <translation>он прочитан для %1</translation>
    </message>
    <message>
        <source>it holds a %1 read</source>
        <translation>в нём чтение %1</translation>
    </message>
    <message>
        <source>it came from network number %1, not %2</source>
        <translation>он получен от сетевого номера %1, а не %2</translation>
    </message>
    <message>
        <source>the areas were %1 bytes, now %2</source>
        <translation>размеры областей были %1 байт, теперь %2</translation>
    </message>
    <message>
        <source>the controller reported %1 bytes, now %2</source>
        <translation>контроллер сообщал %1 байт, теперь %2</translation>
    </message>
    <message>
        <source>its record says %1 bytes of %2</source>
        <translation>его описание говорит о %1 байтах из %2</translation>
    </message>
    <message>
        <source>ctltool: %1 is not joined to this read (%2): reading from the start</source>
        <translation>ctltool: %1 не подходит к этому чтению (%2): читаю с начала</translation>
    </message>
    <message>
        <source>no readable record %1 beside it</source>
        <translation>рядом нет читаемого описания %1</translation>
    </message>
    <message>
        <source>its bytes are not those its record describes</source>
        <translation>его байты не те, что в описании</translation>
    </message>
    <message>
        <source>the controller&apos;s journal header changed</source>
        <translation>заголовок журнала контроллера изменился</translation>
    </message>
    <message>
        <source>ctltool: going on from byte %1 of %2 kept in %3</source>
        <translation>ctltool: продолжаю с байта %1 из %2, сохранённых в %3</translation>
    </message>
    <message>
        <source>ctltool: %1 cannot be described (%2): it will not be resumed</source>
        <translation>ctltool: описание для %1 не записано (%2): продолжить с него не получится</translation>
    </message>
    <message>
        <source>ctltool: %1 of %2 bytes kept in %3; --resume goes on from there</source>
        <translation>ctltool: %1 из %2 байт сохранено в %3; с --resume чтение продолжится с этого места</translation>
    </message>
    <message>
        <source>the round was stopped before this task began</source>
        <translation>обход остановлен до начала этой задачи</translation>
    </message>
    <message>
        <source>the line&apos;s process ended abnormally</source>
        <translation>процесс линии завершился аварийно</translation>
    </message>
    <message>
        <source>the line&apos;s process ended early</source>
        <translation>процесс линии завершился раньше времени</translation>
    </message>
    <message>
        <source>line</source>
        <translation>линия</translation>
    </message>
    <message>
        <source>controller</source>
        <translation>контроллер</translation>
    </message>
    <message>
        <source>task</source>
        <translation>задача</translation>
    </message>
    <message>
        <source>progress</source>
        <translation>ход</translation>
    </message>
    <message>
        <source>rate</source>
        <translation>скорость</translation>
    </message>
    <message>
        <source>lines: %1 at work, %2 waiting, %3 finished; tasks: %4 of %5 ended; %6 s</source>
        <translation>линии: в работе %1, ждут %2, завершены %3; задачи: закончено %4 из %5; %6 с</translation>
    </message>
    <message>
        <source>ctltool: report not written: %1</source>
        <translation>ctltool: отчёт не записан: %1</translation>
    </message>
    <message>
        <source>ctltool: nothing was run</source>
        <translation>ctltool: ничего не выполнено</translation>
    </message>
    <message>
        <source>ctltool: --report %1 would replace the plan; nothing was run</source>
        <translation>ctltool: --report %1 заменил бы план; ничего не выполнено</translation>
    </message>
    <message>
        <source>ctltool: cannot make the folder %1</source>
        <translation>ctltool: не удалось создать папку %1</translation>
    </message>
    <message>
        <source>cannot read the job</source>
        <translation>не удалось прочитать задание</translation>
    </message>
    <message>
        <source>no job for a line on standard input</source>
        <translation>на стандартном вводе нет задания для линии</translation>
    </message>
    <message>
        <source>unknown task &quot;%1&quot; in the job</source>
        <translation>неизвестная задача «%1» в задании</translation>
    </message>
    <message>
        <source>a bad controller in the job</source>
        <translation>неверный контроллер в задании</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>пропущено</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>не удалось</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>остановлено</translation>
    </message>
    <message>
        <source>not started</source>
        <translation>не начато</translation>
    </message>
    <message>
        <source>%1 bytes kept; --resume or the same round goes on</source>
        <translation>сохранено %1 байт; продолжит --resume или тот же обход</translation>
    </message>
    <message>
        <source>%1 (%2 bytes kept)</source>
        <translation>%1 (сохранено %2 байт)</translation>
    </message>
    <message>
        <source>name</source>
        <translation>имя</translation>
    </message>
    <message>
        <source>status</source>
        <translation>итог</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>код</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>байт</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>секунд</translation>
    </message>
    <message>
        <source>file or what happened</source>
        <translation>файл или что случилось</translation>
    </message>
    <message numerus="yes">
        <source>%n task(s):</source>
        <translation>
            <numerusform>%n задача:</numerusform>
            <numerusform>%n задачи:</numerusform>
            <numerusform>%n задач:</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 done, %2 skipped as done before, %3 failed, %4 stopped, %5 not started; exit code %6</source>
        <translation>выполнено %1, пропущено как сделанные раньше %2, не удалось %3, остановлено %4, не начато %5; код выхода %6</translation>
    </message>
    <message>
        <source> (exit %1): %2</source>
        <translation> (код %1): %2</translation>
    </message>
    <message>
        <source>: %1 bytes, %2 s</source>
        <translation>: %1 байт, %2 с</translation>
    </message>
    <message>
        <source>, went on from byte %1</source>
        <translation>, продолжено с байта %1</translation>
    </message>
    <message>
        <source>%1: %2 requests, %3 answers, %4 bytes sent, %5 bytes received</source>
        <translation>%1: запросов %2, ответов %3, отправлено байт %4, получено байт %5</translation>
    </message>
    <message>
        <source>%1: %2 failed with %3%4</source>
        <translation>%1: %2 раз ошибка %3%4</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes: %n portion(s), %2% of answers damaged</source>
        <translation>
            <numerusform>%1 байт: %n порция, искажено %2% ответов</numerusform>
            <numerusform>%1 байт: %n порции, искажено %2% ответов</numerusform>
            <numerusform>%1 байт: %n порций, искажено %2% ответов</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: portion sizes: %2</source>
        <translation>%1: размеры порций: %2</translation>
    </message>
    <message>
        <source> (did you mean %1?)</source>
        <translation> (может быть, %1?)</translation>
    </message>
    <message>
        <source>unknown option %1%2</source>
        <translation>неизвестный параметр %1%2</translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation>параметру %1 нужно значение</translation>
    </message>
    <message>
        <source>option %1 given twice with different values</source>
        <translation>параметр %1 задан дважды с разными значениями</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;%2</source>
        <translation>неизвестная команда «%1»%2</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>команда не задана</translation>
    </message>
    <message>
        <source>option %1 does not belong to command %2</source>
        <translation>параметр %1 не относится к команде %2</translation>
    </message>
    <message>
        <source>command %1 needs %2</source>
        <translation>команде %1 нужен %2</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>лишний аргумент «%1»</translation>
    </message>
    <message>
        <source>--excel belongs to --format csv</source>
        <translation>--excel относится к --format csv</translation>
    </message>
    <message>
        <source>read the journal of the controller on a USB-serial adapter</source>
        <translation>прочитать журнал контроллера через USB-адаптер последовательного порта</translation>
    </message>
    <message>
        <source>the same through a serial device server; run it again after a lost line and it reads only what is missing</source>
        <translation>то же через сервер последовательных портов; после обрыва связи повторный запуск дочитает только недостающее</translation>
    </message>
    <message>
        <source>set the controller clock on COM3 to the PC&apos;s time</source>
        <translation>установить часы контроллера на COM3 по времени ПК</translation>
    </message>
    <message>
        <source>the controller&apos;s versions and journal summary as JSON</source>
        <translation>версии контроллера и сводка журнала в JSON</translation>
    </message>
    <message>
        <source>the records of 1 June 2024 for a Russian spreadsheet</source>
        <translation>записи за 1 июня 2024 года для русской электронной таблицы</translation>
    </message>
    <message>
        <source>a servicing round over every controller of plan.csv, eight lines at once</source>
        <translation>обход всех контроллеров из plan.csv, по восьми линиям сразу</translation>
    </message>
    <message>
        <source>Options of the commands:</source>
        <translation>Параметры команд:</translation>
    </message>
    <message>
        <source>Output:</source>
        <translation>Вывод:</translation>
    </message>
    <message>
        <source>Link options (the commands that talk to a controller):</source>
        <translation>Параметры связи (для команд обмена с контроллером):</translation>
    </message>
    <message>
        <source>PLAN is a CSV file with the header name,line,net,tasks (in any order; &quot;&quot; quotes a field holding a comma), one controller a row: name, a folder name for its files (letters, digits, - _ and ., not first a point); line, COMn, a device PATH[,BAUD], tcp:HOST:PORT, or phone:NUMBER@COMn (a modem); net, its network number, %1 to %2; tasks, among %3, separated by blanks.</source>
        <translation>PLAN — файл CSV с заголовком name,line,net,tasks (в любом порядке; поле с запятой берётся в &quot;&quot;), по контроллеру в строке: name — имя папки для его файлов (буквы, цифры, - _ и ., не с точки); line — COMn, устройство PATH[,BAUD], tcp:HOST:PORT или phone:NUMBER@COMn (модем); net — его сетевой номер, от %1 до %2; tasks — задачи из %3 через пробел.</translation>
    </message>
    <message>
        <source>On a terminal a live table shows each line at work on standard error; the summary (with --json the report&apos;s lines) goes to standard output. A plan with an unknown column, a name given twice, a bad line or an unknown task runs nothing: each problem is named with its line number, exit code 1.</source>
        <translation>На терминале живая таблица в стандартном потоке ошибок показывает каждую работающую линию; итог (с --json — строки отчёта) выводится на стандартный вывод. План с неизвестным столбцом, повторённым именем, неверной линией или неизвестной задачей ничего не запускает: каждая ошибка называется с номером строки, код выхода 1.</translation>
    </message>
    <message>
        <source>Usage: ctltool COMMAND [ARGUMENTS] [OPTIONS]</source>
        <translation>Вызов: ctltool КОМАНДА [АРГУМЕНТЫ] [ПАРАМЕТРЫ]</translation>
    </message>
    <message>
        <source>The services of ctlaccess from the command line. Options may stand before or after the command; an option given twice with different values is a usage error.</source>
        <translation>Службы ctlaccess из командной строки. Параметры могут стоять до или после команды; параметр, заданный дважды с разными значениями, — ошибка вызова.</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>Команды:</translation>
    </message>
    <message>
        <source>Round plans:</source>
        <translation>Планы обхода:</translation>
    </message>
    <message>
        <source>Exit codes:</source>
        <translation>Коды выхода:</translation>
    </message>
    <message>
        <source>Examples:</source>
        <translation>Примеры:</translation>
    </message>
    <message>
        <source>Usage: ctltool %1 [OPTIONS]</source>
        <translation>Вызов: ctltool %1 [ПАРАМЕТРЫ]</translation>
    </message>
    <message>
        <source>%1 exists; --force replaces it</source>
        <translation>%1 уже существует; заменить его можно с --force</translation>
    </message>
    <message>
        <source>cannot create a file in %1%2</source>
        <translation>не удалось создать файл в %1%2</translation>
    </message>
    <message>
        <source>cannot read %1%2</source>
        <translation>не удалось прочитать %1%2</translation>
    </message>
    <message>
        <source>cannot write %1%2</source>
        <translation>не удалось записать %1%2</translation>
    </message>
    <message>
        <source>%1 is not a regular file of this user&apos;s alone</source>
        <translation>%1 — не обычный файл, принадлежащий только этому пользователю</translation>
    </message>
    <message>
        <source>%1 is a symbolic link</source>
        <translation>%1 — символическая ссылка</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>строка %1: %2</translation>
    </message>
    <message>
        <source>the plan is empty: it needs the header name,line,net,tasks and a controller</source>
        <translation>план пуст: нужен заголовок name,line,net,tasks и хотя бы один контроллер</translation>
    </message>
    <message>
        <source>unknown column &quot;%1&quot;: the columns are name, line, net, tasks</source>
        <translation>неизвестный столбец «%1»: столбцы — name, line, net, tasks</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; given twice</source>
        <translation>столбец «%1» указан дважды</translation>
    </message>
    <message>
        <source>no column &quot;%1&quot;</source>
        <translation>нет столбца «%1»</translation>
    </message>
    <message>
        <source>a quote is not closed</source>
        <translation>кавычка не закрыта</translation>
    </message>
    <message>
        <source>%1 fields, the header has %2%3</source>
        <translation>полей %1, а в заголовке %2%3</translation>
    </message>
    <message>
        <source> (a field holding a comma goes in double quotes)</source>
        <translation> (поле с запятой берётся в двойные кавычки)</translation>
    </message>
    <message>
        <source>bad name &quot;%1&quot;: letters, digits, - _ and ., not first a point, at most %2 characters</source>
        <translation>неверное имя «%1»: буквы, цифры, - _ и ., не с точки, не длиннее %2 символов</translation>
    </message>
    <message>
        <source>name &quot;%1&quot; is line %2&apos;s already</source>
        <translation>имя «%1» уже занято строкой %2</translation>
    </message>
    <message>
        <source>bad line &quot;%1&quot;: COMn, a device PATH[,BAUD], tcp:HOST:PORT or phone:NUMBER@COMn</source>
        <translation>неверная линия «%1»: COMn, устройство PATH[,BAUD], tcp:HOST:PORT или phone:NUMBER@COMn</translation>
    </message>
    <message>
        <source>network number %1 on line %2 is line %3&apos;s controller already</source>
        <translation>сетевой номер %1 на линии %2 уже у контроллера строки %3</translation>
    </message>
    <message>
        <source>no task: journal flash info clock clock-set power</source>
        <translation>нет задач: journal flash info clock clock-set power</translation>
    </message>
    <message>
        <source>unknown task &quot;%1&quot;: journal flash info clock clock-set power</source>
        <translation>неизвестная задача «%1»: journal flash info clock clock-set power</translation>
    </message>
    <message>
        <source>task &quot;%1&quot; named twice</source>
        <translation>задача «%1» названа дважды</translation>
    </message>
    <message>
        <source>the plan names no controller</source>
        <translation>в плане нет ни одного контроллера</translation>
    </message>
    <message>
        <source>cannot read the plan: %1</source>
        <translation>не удалось прочитать план: %1</translation>
    </message>
    <message>
        <source>the plan is no regular file</source>
        <translation>план — не обычный файл</translation>
    </message>
    <message>
        <source>the plan is larger than %1 bytes</source>
        <translation>план больше %1 байт</translation>
    </message>
    <message>
        <source>Options of a round:</source>
        <translation>Параметры обхода:</translation>
    </message>
    <message>
        <source>[%1%2] %3% %4  %5 B/s  left %6 s </source>
        <translation>[%1%2] %3% %4  %5 Б/с  осталось %6 с </translation>
    </message>
    <message>
        <source>ctltool: %1: cannot read the journal to its end</source>
        <translation>ctltool: %1: журнал не читается до конца</translation>
    </message>
    <message>
        <source>the run&apos;s link statistics on standard error at the end: requests, answers, bytes each way, time and data rate, when answers began and what an attempt without one cost, failures by code, and the portion sizes chosen with the damage at each</source>
        <translation>статистика связи за запуск в конце, в стандартный поток ошибок: запросы, ответы, байты в каждую сторону, время и скорость данных, когда начинались ответы и чего стоила попытка без ответа, сбои по кодам и выбранные размеры порций с повреждениями при каждом</translation>
    </message>
    <message>
        <source>%1 s in requests</source>
        <translation>%1 с в запросах</translation>
    </message>
    <message>
        <source>%1 data bytes a second</source>
        <translation>%1 байт данных в секунду</translation>
    </message>
    <message>
        <source>answers began %1 ms after their requests</source>
        <translation>ответы начинались через %1 мс после запросов</translation>
    </message>
    <message>
        <source>an answered attempt took %1 ms</source>
        <translation>попытка с ответом длилась %1 мс</translation>
    </message>
    <message>
        <source>an attempt without an answer %1 ms</source>
        <translation>попытка без ответа %1 мс</translation>
    </message>
    <message>
        <source>ctltool: stopped while %1 opened</source>
        <translation>ctltool: остановлено, пока открывалась линия %1</translation>
    </message>
    <message>
        <source>the file to write, never a link, device, pipe or socket (round: the folder DIR of its files; export: standard output when not given or -)</source>
        <translation>файл, в который писать, но не ссылка, устройство, канал или сокет (обход: папка DIR его файлов; export: без параметра или с - — стандартный вывод)</translation>
    </message>
    <message>
        <source>bad --device &quot;%1&quot;: PATH[,BAUD], BAUD a standard rate</source>
        <translation>неверный --device «%1»: PATH[,BAUD], BAUD — стандартная скорость</translation>
    </message>
    <message>
        <source>the controller&apos;s bytes %1 to %2 are not those kept</source>
        <translation>байты контроллера с %1 по %2 не те, что сохранены</translation>
    </message>
    <message>
        <source>it is not a file of this user&apos;s own that only they may write</source>
        <translation>это не собственный файл пользователя, в который может писать только он</translation>
    </message>
    <message>
        <source>it holds %1 bytes, its record says %2 of %3</source>
        <translation>в нём %1 байт, а в его записи — %2 из %3</translation>
    </message>
    <message>
        <source>ctltool: %1 is a symbolic link; a round writes only into folders of its user&apos;s own</source>
        <translation>ctltool: %1 — символьная ссылка; обход пишет только в собственные папки пользователя</translation>
    </message>
    <message>
        <source>ctltool: %1 is not a folder</source>
        <translation>ctltool: %1 — не папка</translation>
    </message>
    <message>
        <source>ctltool: %1 is another user&apos;s folder or one others may write; a round writes only into folders of its user&apos;s own</source>
        <translation>ctltool: %1 — папка другого пользователя или папка, в которую могут писать другие; обход пишет только в собственные папки пользователя</translation>
    </message>
    <message>
        <source>summarise a trace that --trace wrote, offline: exchanges, retries and their causes, failures by code as --stats counts them, the gaps and the slowest answers</source>
        <translation>сводка трассировки, записанной с --trace, без связи: обмены, повторы и их причины, ошибки по кодам, как их считает --stats, паузы и самые медленные ответы</translation>
    </message>
    <message>
        <source>ctltool: the trace %1 cannot be made</source>
        <translation>ctltool: трассировку %1 создать нельзя</translation>
    </message>
    <message>
        <source>ctltool: %1 exists; a trace is never written over</source>
        <translation>ctltool: %1 уже есть; трассировка никогда не пишется поверх</translation>
    </message>
    <message>
        <source>ctltool: %1 is a folder, not a trace</source>
        <translation>ctltool: %1 — папка, а не трассировка</translation>
    </message>
    <message>
        <source>ctltool: %1 is no regular file: a trace is read from a file only</source>
        <translation>ctltool: %1 — не обычный файл: трассировка читается только из файла</translation>
    </message>
    <message>
        <source>ctltool: %1 is too large for a trace</source>
        <translation>ctltool: %1 слишком велик для трассировки</translation>
    </message>
    <message>
        <source>write the link&apos;s traffic to FILE as it goes, for support: every frame each way, the noise and how each exchange ended; FILE must not exist (round: a file of that name in the folder of each line&apos;s first controller)</source>
        <translation>записывать обмен по линии в FILE по ходу, для поддержки: каждый кадр в обе стороны, помехи и итог каждого обмена; FILE не должен существовать (обход: файл с этим именем в папке первого контроллера каждой линии)</translation>
    </message>
    <message>
        <source>option --trace needs a file name</source>
        <translation>параметру --trace нужно имя файла</translation>
    </message>
    <message>
        <source>flag a controller clock that drifts more than PPM millionths from one visit to the next (default %1, about %2 s a day)</source>
        <translation>отмечать часы контроллера, уходящие больше чем на PPM миллионных от визита к визиту (по умолчанию %1, около %2 с в сутки)</translation>
    </message>
    <message>
        <source>bad --drift-limit &quot;%1&quot;: a number of ppm above 0</source>
        <translation>неверный --drift-limit &quot;%1&quot;: число ppm больше 0</translation>
    </message>
    <message>
        <source>flag a controller clock that is off this computer&apos;s by more than SECONDS (default %1)</source>
        <translation>отмечать часы контроллера, расходящиеся с часами этого компьютера больше чем на SECONDS (по умолчанию %1)</translation>
    </message>
    <message>
        <source>bad --offset-limit &quot;%1&quot;: a number of seconds above 0</source>
        <translation>неверный --offset-limit &quot;%1&quot;: число секунд больше 0</translation>
    </message>
    <message>
        <source>%1: %2 exchanges, %3 answered, %4 retries, %5 noise bytes</source>
        <translation>%1: обменов %2, с ответом %3, повторов %4, байтов помех %5</translation>
    </message>
    <message>
        <source>%1 failed with %2</source>
        <translation>%1 завершились с %2</translation>
    </message>
    <message>
        <source>%1 retries after %2</source>
        <translation>%1 повторов после %2</translation>
    </message>
    <message>
        <source>%1 frames not taken: %2</source>
        <translation>%1 кадров не принято: %2</translation>
    </message>
    <message>
        <source>slow answer: %1 ms at %2 ms, %3</source>
        <translation>медленный ответ: %1 мс на %2 мс, %3</translation>
    </message>
    <message>
        <source>silence: %1 ms at %2 ms</source>
        <translation>пауза: %1 мс на %2 мс</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) that are no trace line left out</source>
        <translation>
            <numerusform>%n строка не из трассировки пропущена</numerusform>
            <numerusform>%n строки не из трассировки пропущены</numerusform>
            <numerusform>%n строк не из трассировки пропущено</numerusform>
        </translation>
    </message>
    <message>
        <source>corrected %1</source>
        <translation>исправлено: %1</translation>
    </message>
    <message>
        <source>offset %1 s ± %2 s</source>
        <translation>расхождение %1 с ± %2 с</translation>
    </message>
    <message>
        <source>drift %1 ± %2 ppm</source>
        <translation>уход %1 ± %2 ppm</translation>
    </message>
    <message>
        <source>OFFSET FLAGGED</source>
        <translation>РАСХОЖДЕНИЕ ВЕЛИКО</translation>
    </message>
    <message>
        <source>DRIFT FLAGGED</source>
        <translation>УХОД ВЕЛИК</translation>
    </message>
    <message>
        <source>how far the controller clock is off the PC&apos;s, timed at the change of its second: &quot;offset +2.503 s ± 0.004 s&quot;</source>
        <translation>насколько часы контроллера расходятся с часами ПК, по моменту смены их секунды: &quot;расхождение +2.503 с ± 0.004 с&quot;</translation>
    </message>
    <message>
        <source>the read with its traffic in boiler-2.trace for support</source>
        <translation>чтение с записью обмена в boiler-2.trace для поддержки</translation>
    </message>
    <message>
        <source>that trace summarised: exchanges, retries and their causes, gaps, the slowest answers</source>
        <translation>сводка этой трассировки: обмены, повторы и их причины, паузы, самые медленные ответы</translation>
    </message>
    <message>
        <source>a round that adds each clock&apos;s visit to boilers/NAME/clock.jsonl and flags a clock that drifts more than 10 ppm since the last visit</source>
        <translation>обход, дописывающий каждый визит часов в boilers/NAME/clock.jsonl и отмечающий часы, ушедшие больше чем на 10 ppm с прошлого визита</translation>
    </message>
    <message>
        <source>what the link is, how it behaves in a few seconds of small and large reads, and what that means: a journal&apos;s and a software image&apos;s read time at the best portion size, and advice</source>
        <translation>что за линия, как она ведёт себя за несколько секунд малых и больших чтений и что это значит: время чтения журнала и ПО при лучшем размере порции и советы</translation>
    </message>
    <message>
        <source>link: %1, opened in %2 ms</source>
        <translation>линия: %1, открыта за %2 мс</translation>
    </message>
    <message>
        <source>adapter: driver %1, USB %2:%3 &quot;%4&quot; &quot;%5&quot;, serial number &quot;%6&quot;</source>
        <translation>адаптер: драйвер %1, USB %2:%3 &quot;%4&quot; &quot;%5&quot;, серийный номер &quot;%6&quot;</translation>
    </message>
    <message>
        <source>stable name: %1</source>
        <translation>постоянное имя: %1</translation>
    </message>
    <message>
        <source>latency timer: %1 ms</source>
        <translation>таймер задержки: %1 мс</translation>
    </message>
    <message>
        <source>low latency: asked of the driver while open</source>
        <translation>низкая задержка: запрошена у драйвера, пока порт открыт</translation>
    </message>
    <message>
        <source>low latency: off</source>
        <translation>низкая задержка: выключена</translation>
    </message>
    <message>
        <source>turnaround: %1 ms</source>
        <translation>задержка ответа: %1 мс</translation>
    </message>
    <message>
        <source>byte rate: %1 a second, of %2 at the baud rate</source>
        <translation>скорость: %1 байт/с из %2 по скорости линии</translation>
    </message>
    <message>
        <source>byte rate: %1 a second</source>
        <translation>скорость: %1 байт/с</translation>
    </message>
    <message>
        <source>byte rate: not measured</source>
        <translation>скорость: не измерена</translation>
    </message>
    <message>
        <source>%1 bytes: %2 attempts, %3 damaged, %4 without an answer</source>
        <translation>%1 байт: попыток %2, искажено %3, без ответа %4</translation>
    </message>
    <message>
        <source>best portion size %1: a journal of %2 bytes in about %3, a software image in about %4</source>
        <translation>лучший размер порции %1: журнал из %2 байт примерно за %3, ПО примерно за %4</translation>
    </message>
    <message>
        <source>advice: the adapter holds each answer up to %1 ms; set its latency timer to 1 ms: echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer</source>
        <translation>совет: адаптер задерживает каждый ответ до %1 мс; поставьте таймер задержки 1 мс: echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer</translation>
    </message>
    <message>
        <source>advice: the line moves %1 bytes a second, well below the %2 of its baud rate: the rate is not held (a device server or adapter between, or another rate on the way)</source>
        <translation>совет: линия передаёт %1 байт/с, намного меньше %2 по её скорости: скорость не держится (сервер или адаптер на пути или другая скорость по дороге)</translation>
    </message>
    <message>
        <source>advice: %1% of the %2-byte answers came damaged: a read will be slow; the line&apos;s noise makes %3 the best size</source>
        <translation>совет: %1% ответов по %2 байт пришли искажёнными: чтение будет медленным; при таких помехах лучший размер %3</translation>
    </message>
    <message>
        <source>round trip: min %1 ms, median %2 ms, 95th percentile %3 ms</source>
        <translation>время обмена: мин. %1 мс, медиана %2 мс, 95-й процентиль %3 мс</translation>
    </message>
    <message>
        <source>before a long read: the adapter, the line&apos;s round trip, byte rate and damage, the journal&apos;s read time at the best portion size, and advice</source>
        <translation>перед долгим чтением: адаптер, время обмена по линии, скорость и искажения, время чтения журнала при лучшем размере порции и советы</translation>
    </message>
    <message>
        <source>Each task leaves one file, written whole: DIR/NAME/journal.dat, flash.bin, and info.json, clock.json, clock-set.json, power.json holding what --json prints, with FILE.done, its length and SHA-256. A task whose file still matches its FILE.done is skipped, so a second run with the same DIR does only what is left, and reads left unfinished go on from their partial files; only clock is read again each round. Each clock reading and set is appended to DIR/NAME/clock.jsonl, and the summary shows the offset and the drift since the last visit or set, flagged past --drift-limit or --offset-limit. DIR and DIR/NAME must be folders of the user&apos;s own that no one else may write. --portion, --attempts-series, --odd-size and the limits apply to every line.</source>
        <translation>Каждая задача оставляет один файл, записанный целиком: DIR/NAME/journal.dat, flash.bin и info.json, clock.json, clock-set.json, power.json с тем, что выводит --json, а рядом FILE.done с его длиной и SHA-256. Задача, файл которой всё ещё совпадает со своим FILE.done, пропускается, так что повторный запуск с той же DIR делает только оставшееся, а незаконченные чтения продолжаются с их частичных файлов; только clock читается заново в каждом обходе. Каждое чтение и установка часов дописываются в DIR/NAME/clock.jsonl, а в итогах видны смещение и уход часов с последнего посещения или установки, с отметкой сверх --drift-limit или --offset-limit. DIR и DIR/NAME должны быть собственными папками пользователя, в которые никто другой не может писать. --portion, --attempts-series, --odd-size и пределы действуют на каждую линию.</translation>
    </message>
    <message>
        <source>ctltool: -o - is standard output; a read is written to a file only</source>
        <translation>ctltool: -o - означает стандартный вывод; прочитанное записывается только в файл</translation>
    </message>
</context>
</TS>
