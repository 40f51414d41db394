#pragma once
// Reading the controller's software image (the system area of its FLASH) into
// a file, through the common transfer.
#include <QString>
#include <cstdint>
#include <optional>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"
#include "ctlaccess/transfer/transfer.h"

namespace ctlaccess {

// The two image sizes taken without a question.
inline constexpr uint32_t StandardFlashSize = 0x80000;  // 512 KiB
inline constexpr uint32_t AltFlashSize = 0x90000;       // 576 KiB

// Older controllers report a wrong size; asked whenever the size is neither
// of the two above.
class OddFlashSizePolicy {
 public:
  virtual ~OddFlashSizePolicy() = default;
  // The size to read for `reported`; nothing when nothing is to be read.
  virtual std::optional<uint32_t> sizeToRead(uint32_t reported) = 0;
};

// The window's question: box 51, Yes the standard size, No the reported one,
// Cancel nothing.
class OddFlashSizeBox final : public OddFlashSizePolicy {
 public:
  explicit OddFlashSizeBox(ProgramState& state) : state_(state) {}
  std::optional<uint32_t> sizeToRead(uint32_t reported) override;

 private:
  ProgramState& state_;
};

// The software image read into `sink`. `size` holds the size read (or
// reported) once it is known.
Outcome<TransferDone> ReadFlashImage(ProgramState& state, OddFlashSizePolicy& oddSize, TransferSink& sink,
                                     uint32_t& size);

// The software image button: size request, the question about an odd size,
// one read phase, and on saving the file enters the journal history and
// becomes the journal tab's last file.
void SBtnGetClick(ProgramState& state);

}  // namespace ctlaccess
