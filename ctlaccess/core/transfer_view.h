#pragma once
// The progress panel at the bottom of the main window, as the bulk transfers
// move it.
#include <QString>
#include <cstdint>

namespace ctlaccess {

class TransferView {
 public:
  virtual ~TransferView() = default;
  virtual void setPanelVisible(bool visible) = 0;
  virtual void setInfoText(const QString& text) = 0;
  virtual void setTimeText(const QString& text) = 0;
  virtual void setBarMaximum(int maximum) = 0;
  virtual void setBarPosition(int position) = 0;
  virtual void stepBar() = 0;
  // The bytes arrived of all a transfer reads: once before its first portion
  // (what a resumed read held already), then after each request.
  virtual void showBytes(uint64_t /*done*/, uint64_t /*total*/) {}
};

}  // namespace ctlaccess
