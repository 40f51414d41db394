#pragma once
// A transfer's bytes straight into a file written whole or not at all
// (platform/output_file.h): no staging file, no save question, no history.
#include "ctlaccess/transfer/transfer.h"
#include "platform/output_file.h"

namespace ctlaccess {

class OutputFileSink final : public TransferSink {
 public:
  OutputFileSink(const QString& target, platform::Replacing replacing) : file_(target, replacing) {}
  Outcome<Done> begin() override;
  Outcome<Done> write(std::span<const uint8_t> bytes) override;
  Outcome<QString> keep() override;
  void end() override { file_.discard(); }

 private:
  platform::OutputFile file_;
};

// A failure of a file on this computer.
Failure LocalFailure(const platform::Problem& problem);

}  // namespace ctlaccess
