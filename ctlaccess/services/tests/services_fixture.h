/*
 * Sets up what a service test needs before its first click. ServicesTest clears the shared link
 * script, starts the program state on it and lets a test choose the answers with answerWith or its
 * own controller; the frames sent are then read back from the same script. TextTab stands in for
 * the clock tab by keeping each text in a plain member, so a test types into it, runs a service
 * and compares.
 */
#pragma once
// The program's state on a scripted link library with scripted boxes, and the
// clock tab as plain texts: the services driven without a window.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/services/clock.h"
#include "tests/support/scripted_link.h"
#include "tests/support/scripted_prompts.h"
#include "wire/hex.h"
#include "wire/payloads.h"

namespace servicestest {

using Bytes = std::vector<uint8_t>;

// The tab's fields and result texts, starting with the design texts.
class TextTab final : public ctlaccess::DateTimeTabView {
 public:
  // at() throws for a field missing from the map instead of inventing an empty text.
  QString fieldText(ctlaccess::DateTimeField field) const override { return fields.at(field); }
  void setFieldText(ctlaccess::DateTimeField field, const QString& text) override { fields[field] = text; }
  void setControllerClockText(const QString& text) override { controllerClock = text; }
  void setFoundRecordText(const QString& text) override { foundRecord = text; }
  void setSearchText(const QString& text) override { search = text; }
  void setSearchInfoText(const QString& text) override { searchInfo = text; }

  // Year, month, day, hour, minute, second, millisecond.
  void type(const std::vector<QString>& texts) {
    // The index is cast straight to the field, so the texts must come in the enumerators' order; a
    // shorter list leaves the remaining fields as they were.
    for (std::size_t i = 0; i < texts.size(); ++i) fields[static_cast<ctlaccess::DateTimeField>(i)] = texts[i];
  }
  std::vector<QString> typed() const {
    std::vector<QString> texts;
    // The map iterates by key, which returns the texts in the same order that type() takes them.
    for (const auto& [field, text] : fields) texts.push_back(text);
    return texts;
  }

  std::map<ctlaccess::DateTimeField, QString> fields = {{ctlaccess::DateTimeField::Year, QStringLiteral("2001")},
                                                       {ctlaccess::DateTimeField::Month, QStringLiteral("12")},
                                                       {ctlaccess::DateTimeField::Day, QStringLiteral("19")},
                                                       {ctlaccess::DateTimeField::Hour, QStringLiteral("00")},
                                                       {ctlaccess::DateTimeField::Minute, QStringLiteral("00")},
                                                       {ctlaccess::DateTimeField::Second, QStringLiteral("00")},
                                                       {ctlaccess::DateTimeField::Millisecond, QStringLiteral("000")}};
  // Non-empty starting texts let a test tell a result that was emptied from one that was never
  // touched.
  QString controllerClock = QStringLiteral("earlier read");
  QString foundRecord = QStringLiteral("earlier record");
  QString search = QStringLiteral("earlier search");
  QString searchInfo = QStringLiteral("earlier info");
};

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() {
    // The script outlives a single test, so answers, controller and frames left by the previous
    // one must go before Start() runs.
    scripted::script() = {};
    state_.Start();
    boxes_.setFallback(platform::BoxAnswer::Ok);
  }

  // A normal answer to an object read: the request's head with `data`.
  static scripted::Answer objectAnswer(const Bytes& frame, const Bytes& data) {
    return {0, wire::objectReadAnswer(frame, data)};
  }
  // Every object read answered with `data`.
  void answerWith(const Bytes& data) {
    // `data` is captured by value because the controller is called long after the argument, often
    // a temporary, is gone. This replaces any controller set before.
    scripted::script().controller = [data](const Bytes& frame) { return objectAnswer(frame, data); };
  }
  // A reference to the live list: it grows with further requests, so a test should copy a frame it
  // wants to keep.
  static const std::vector<Bytes>& frames() { return scripted::script().frames; }

  // The folder, boxes and pending messages are declared ahead of state_, which receives pointers
  // to them: members are built in this order and destroyed in reverse, so they outlive it.
  QTemporaryDir program_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::CountingPendingMessages pending_;
  ctlaccess::ProgramState state_{
      ctlaccess::ProgramHost{platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("ctlaccess"))),
                             &boxes_, &pending_, nullptr, nullptr, nullptr, scripted::bind,
                             [this] { return program_.path() + u'/'; }}};
  TextTab tab_;
};

// "21 02 04 0C" as bytes, and back.
inline Bytes hex(std::string_view text) { return wire::fromHex(text).value(); }
// Comparing frames as text makes a failed expectation print readable bytes.
inline std::string hex(const Bytes& bytes) { return wire::toHex(bytes); }

}  // namespace servicestest
