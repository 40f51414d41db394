#pragma once
// A link library that answers from a script, for driving the programs' core
// without a controller: each request takes the next scripted answer (or asks
// a scripted controller), and every frame sent is kept.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/binding.h"
#include "link/link_functions.h"

namespace scripted {

struct Answer {
  int32_t result = 0;
  std::vector<uint8_t> response;  // copied into the response buffer on success
};

struct Script {
  std::deque<Answer> answers;  // taken first, in order
  // Answers every frame once `answers` is empty; without it such a frame
  // fails with -1 (worth retrying).
  std::function<Answer(const std::vector<uint8_t>& frame)> controller;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<std::string> calls;       // the other calls, in order
  int32_t openResult = 0;
  bool opened = false;              // set by a successful open, cleared by close
  int32_t dlgSetupResult = 0;
  uint32_t baud = 0;
  std::string lastPhone;
  std::string errorText = "текст ошибки";  // UTF-8, handed out as Windows-1251
};

// The one script the functions below read; reset before each test.
Script& script();
// Retry class: -1 and -2 are worth retrying, every other code is not.
linklib::LinkFunctions functions();
// A binding that always succeeds with functions(), as the program's state
// takes a binding.
int32_t bind(linklib::BoundLinkLibrary& library, const linklib::BindingHost& host);

}  // namespace scripted
