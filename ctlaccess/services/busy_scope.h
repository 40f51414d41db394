#pragma once
// The busy protocol of every operation that talks to the controller: it does
// nothing while another exchange runs, and otherwise holds Busy until it ends,
// however it ends.
#include "ctlaccess/core/link_context.h"

namespace ctlaccess {

class BusyScope {
 public:
  // Takes Busy when it is free; taken() says whether the operation may run.
  explicit BusyScope(LinkContext& context) : context_(context), taken_(context.Busy == 0) {
    if (taken_) context_.Busy = 1;
  }
  ~BusyScope() {
    if (taken_) context_.Busy = 0;
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  bool taken() const { return taken_; }

 private:
  LinkContext& context_;
  const bool taken_;
};

}  // namespace ctlaccess
