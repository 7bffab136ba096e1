// One beep.
#pragma once

namespace hv {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Beep() = 0;
};

// Rings the terminal bell on standard output when it is a terminal.
class TerminalSpeaker : public Speaker {
 public:
  void Beep() override;
};

}  // namespace hv
