/*
 * Maps parameter numbers, which may be negative, to positions in a list that starts at first - 20;
 * with first 0, parameter 2 is values[22].
 */
#include "environment/run_env.h"
#include "platform/errors.h"

namespace hv {

const std::string& PassParams::Get(int n) const {
  if (!Has(n)) RaiseError(err::kSubscriptRange);
  return values[static_cast<size_t>(n - (first - 20))];
}

std::string& PassParams::At(int n) {
  if (!Has(n)) RaiseError(err::kSubscriptRange);
  return values[static_cast<size_t>(n - (first - 20))];
}

}  // namespace hv
