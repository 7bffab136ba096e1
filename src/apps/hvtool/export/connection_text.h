// Database connection texts as hvtool may show them: never with a password.
// A URL's password (postgresql://user:secret@host) becomes "***", and so
// does the value of a key-value connection string's password (password=
// secret, password = 'a b'); the rest of the text is kept.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace hv::tool {

std::string WithoutPasswords(std::string_view text);

// A stream buffer that passes whole lines on to another one without their
// passwords: hvtool's messages name what the user typed (a file, a
// connection string split by the shell into words), and none of it may
// show a password. A line is passed on at its end (std::cerr flushes after
// every piece of a line, and a password must be masked whole); the rest at
// the buffer's end.
class PasswordMaskingBuffer : public std::streambuf {
 public:
  explicit PasswordMaskingBuffer(std::streambuf* target) : target_(target) {}
  ~PasswordMaskingBuffer() override { Pass(line_.size()); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override { return target_->pubsync(); }

 private:
  bool Pass(size_t length);  // the first length bytes of line_
  std::streambuf* target_;
  std::string line_;
};

}  // namespace hv::tool
