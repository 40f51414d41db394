// Starts ctlemu the way the tests do, prints its process id and waits to be
// killed: what becomes of ctlemu when the program that started it dies.
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "tests/support/emulator_process.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testsupport::EmulatorProcess emulator;
  if (!emulator.start({})) {
    std::cerr << emulator.errorText().toStdString() << '\n';
    return 1;
  }
  std::cout << emulator.processId() << std::endl;
  for (;;) ::pause();
}
