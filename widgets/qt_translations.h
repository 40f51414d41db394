#pragma once

namespace widgets {

// The programs speak Russian whatever the system's language: Qt's own texts
// (standard buttons, file dialogs) are loaded in Russian when installed.
void installRussianQtTexts();

}  // namespace widgets
