#pragma once
// The progress panel at the bottom of the main window, as the bulk transfers
// move it.
#include <QString>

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
};

}  // namespace ctlaccess
