// No password of a connection string in anything hvtool shows.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/hvtool/export/connection_text.h"

namespace hv::tool {
namespace {

TEST(WithoutPasswords, UrlsAndKeyValueStrings) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://hv:s3cret@db.example/suite", "postgresql://hv:***@db.example/suite"},
      {"postgres://hv:p%40ss:w@rd@host:5432/db?sslmode=require",
       "postgres://hv:***@host:5432/db?sslmode=require"},
      {"postgresql://hv@host/db", "postgresql://hv@host/db"},
      {"postgresql://host/db?user=hv&password=s3cret&sslmode=disable",
       "postgresql://host/db?user=hv&password=***&sslmode=disable"},
      {"host=db user=hv password=s3cret dbname=suite", "host=db user=hv password=*** dbname=suite"},
      {"host=db PASSWORD = 'a b\\' c' dbname=x", "host=db PASSWORD = *** dbname=x"},
      {"The following argument was not expected: postgresql://u:pw@h/d",
       "The following argument was not expected: postgresql://u:***@h/d"},
      {"two: postgresql://a:1@h/d postgresql://b:2@h/e",
       "two: postgresql://a:***@h/d postgresql://b:***@h/e"},
      {"no password here: 12:30 at host", "no password here: 12:30 at host"},
      {"password", "password"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(WithoutPasswords(text), shown) << text;
}

// std::cerr flushes after every piece of a line: the password is masked
// all the same.
TEST(PasswordMaskingBuffer, MasksWholeLinesWrittenInPieces) {
  std::stringbuf target;
  {
    PasswordMaskingBuffer masked(&target);
    std::ostream out(&masked);
    out << std::unitbuf << "hvtool: "
        << "postgresql://u:"
        << "secret"
        << "@h/d not found\n"
        << "no line end password=x";
    EXPECT_EQ(target.str(), "hvtool: postgresql://u:***@h/d not found\n");
  }
  EXPECT_EQ(target.str(), "hvtool: postgresql://u:***@h/d not found\nno line end password=***");
}

}  // namespace
}  // namespace hv::tool
