#pragma once
// The progress panel at the bottom of the main window, as the bulk transfers
// move it. A view that shows only part of it (or none, where no one watches)
// overrides only that part; the rest does nothing.
#include <QString>
#include <cstdint>

namespace ctlaccess {

class TransferView {
 public:
  virtual ~TransferView() = default;
  virtual void setPanelVisible(bool /*visible*/) {}
  virtual void setInfoText(const QString& /*text*/) {}
  virtual void setTimeText(const QString& /*text*/) {}
  virtual void setBarMaximum(int /*maximum*/) {}
  virtual void setBarPosition(int /*position*/) {}
  virtual void stepBar() {}
  // The bytes arrived of all a transfer reads: once before its first portion
  // (what a resumed read held already), then after each request.
  virtual void showBytes(uint64_t /*done*/, uint64_t /*total*/) {}
};

}  // namespace ctlaccess
