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
  // After each request: the bytes arrived of all the transfer's areas, of how
  // many. The window's panel counts portions; this is for views that count
  // bytes, whatever size the portions are.
  virtual void bytesRead(uint64_t done, uint64_t total) {
    static_cast<void>(done);
    static_cast<void>(total);
  }
};

}  // namespace ctlaccess
