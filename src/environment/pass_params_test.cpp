#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "environment/run_env.h"
#include "platform/errors.h"

namespace hv {
namespace {

// A list from first - 20 to last whose parameter n holds "p<n>", so that a
// text read shows the number it was read from.
PassParams Numbered(int16_t first, int16_t last) {
  PassParams pass;
  pass.first = first;
  pass.last = last;
  pass.values.assign(static_cast<size_t>(last - (first - 20) + 1), std::string());
  for (int n = first - 20; n <= last; ++n) pass.At(n) = "p" + std::to_string(n);
  return pass;
}

struct Named {
  const char* name;
  int number;
  std::function<const std::string&(const PassParams&)> read;
};

const Named kNamed[] = {
    {"HeadingTitle", 4, [](const PassParams& p) -> const auto& {return p.HeadingTitle();
}  // namespace
}  // namespace hv
, {"HeadingLeft", 7, [](const PassParams& p) -> const auto& {return p.HeadingLeft();
}
}
, {"HeadingCentre", 0, [](const PassParams& p) -> const auto& {return p.HeadingCentre();
}
}
, {"HeadingRight", 1, [](const PassParams& p) -> const auto& {return p.HeadingRight();
}
}
, {"ProgramOptions", 2, [](const PassParams& p) -> const auto& {return p.ProgramOptions();
}
}
, {"MessageDirectory", 5, [](const PassParams& p) -> const auto& {return p.MessageDirectory();
}
}
, {"DataDirectory", 6, [](const PassParams& p) -> const auto& {return p.DataDirectory();
}
}
, {"CreateCommand", 9, [](const PassParams& p) -> const auto& {return p.CreateCommand();
}
}
, {"DeviceList(0)", -10, [](const PassParams& p) -> const auto& {return p.DeviceList(0);
}
}
, {"DeviceList(default)", -11,
   [](const PassParams& p) -> const auto& {return p.DeviceList(PassParams::kDefaultDeviceList);
}
}
, {"DeviceList(last)", -19,
   [](const PassParams& p) -> const auto& {return p.DeviceList(PassParams::kLastDeviceList);
}
}
,
}
;

TEST(PassParams, EachNamedParameterReadsItsOwnNumber) {
  const PassParams pass = Numbered(0, 12);
  for (const Named& named : kNamed)
    EXPECT_EQ(named.read(pass), "p" + std::to_string(named.number)) << named.name;
}

// A list that stops short of a number: the accessor fails as Get does
// (error 9), and the text-or-empty form gives the empty text.
TEST(PassParams, ANumberBeyondTheListIsError9OrTheEmptyText) {
  const PassParams pass = Numbered(20, 3);  // parameters 0 to 3
  for (const Named& named : kNamed) {
    if (pass.Has(named.number)) continue;
    try {
      named.read(pass);
      ADD_FAILURE() << named.name << " read a parameter beyond the list";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number(), err::kSubscriptRange) << named.name;
    }
    EXPECT_EQ(pass.TextOrEmpty(named.number), "") << named.name;
  }
  EXPECT_EQ(pass.TextOrEmpty(PassParams::kHeadingRight), "p1");
  EXPECT_FALSE(pass.HasDeviceList(PassParams::kDefaultDeviceList));
  EXPECT_TRUE(Numbered(0, 3).HasDeviceList(PassParams::kLastDeviceList));
}

}  // namespace
}  // namespace hv
