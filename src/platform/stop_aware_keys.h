// The keyboard as the program reads it once a stop signal may come: after a
// stop signal (Shell::PendingStopSignal) a wait for a key gets Esc at once
// and a look finds nothing, so that every dialog and prompt closes and the
// run reaches the place where it stops.
#pragma once

#include <string>

#include "platform/key_source.h"
#include "platform/shell.h"

namespace hv {

class StopAwareKeys : public KeySource {
 public:
  StopAwareKeys(KeySource& keys, Shell& shell) : keys_(keys), shell_(shell) {}
  std::string ReadKey(int timeoutMs) override {
    if (shell_.PendingStopSignal() == 0) {
      std::string key = keys_.ReadKey(timeoutMs);
      if (shell_.PendingStopSignal() == 0) return key;
    }
    return timeoutMs > 0 ? "\x1b" : "";
  }
  void Flush() override { keys_.Flush(); }
  // After a stop signal a look finds nothing too.
  bool LooksFindNothing() const override { return keys_.LooksFindNothing(); }
  // A look after a stop signal finds nothing whenever it is made.
  bool LookDue() const override { return keys_.LookDue(); }

 private:
  KeySource& keys_;
  Shell& shell_;
};

}  // namespace hv
