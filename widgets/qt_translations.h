#pragma once

namespace widgets {

// The programs speak Russian whatever the system's language: Qt's own texts
// (standard buttons, file dialogs) are loaded in Russian when installed, and
// the default locale, after which Qt names file types and months, is
// Russian. Numbers a user reads in a table follow the system's locale, which
// this leaves as it is (QLocale::system()).
void installRussianQtTexts();

}  // namespace widgets
