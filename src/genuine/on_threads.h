// Work split in parts, one thread a part: the calling thread does part 0
// and returns once every part is done.
#pragma once

#include <thread>
#include <vector>

namespace hv::genuine {

// Runs work(part) for part 0 .. parts - 1, part 0 on this thread.
template <typename Work>
void OnThreads(unsigned parts, const Work& work) {
  std::vector<std::jthread> others;
  others.reserve(parts);
  for (unsigned t = 1; t < parts; ++t) others.emplace_back([&work, t] { work(t); });
  work(0u);
}

}  // namespace hv::genuine
