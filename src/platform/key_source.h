// Keys in the PC form: one character for an ordinary key, or the character 0
// followed by the scan code for an extended key ("\0;" is F1).
#pragma once

#include <string>

namespace hv {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits at most timeoutMs milliseconds (0: only looks) and returns the key,
  // or an empty text when none came.
  virtual std::string ReadKey(int timeoutMs) = 0;
  // Drops every key already waiting.
  virtual void Flush() {}
  // Whether a look (ReadKey(0)) always finds nothing, whatever came before
  // (no keyboard at all): a caller that looks after every record may then
  // leave the looks out.
  virtual bool LooksFindNothing() const { return false; }
  // Whether a look now (ReadKey(0)) may find a key: false while the source
  // is sure it would not ask the keyboard (between the looks a throttled
  // source makes), so that a caller that looks after every record may leave
  // that look out. Asks nothing of the keyboard itself.
  virtual bool LookDue() const { return !LooksFindNothing(); }
};

// No keyboard: a look finds nothing; a wait that must have a key gets Esc.
class HeadlessKeySource : public KeySource {
 public:
  std::string ReadKey(int timeoutMs) override { return timeoutMs > 0 ? "\x1b" : ""; }
  bool LooksFindNothing() const override { return true; }
};

}  // namespace hv
