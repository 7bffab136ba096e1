// Writes a genuine-layout file for the salvage benchmark (salvage_bench.sh):
// write_genuine PATH RECORDS [5|6]: 100-byte records in shuffled order of
// a unique 10-byte account key 0, with a 4-byte amount as key 1 (with
// duplicates), 4096-byte pages, as genuine_bench.cpp's files.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "testing/synthetic_genuine_file.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: write_genuine PATH RECORDS [5|6]\n";
    return 2;
  }
  const size_t records = std::strtoul(argv[2], nullptr, 10);
  hv::genuine::SyntheticFile spec;
  spec.format = argc > 3 && std::string(argv[3]) == "5" ? hv::genuine::Format::kPre6
                                                        : hv::genuine::Format::kV6;
  spec.pageSize = 4096;
  spec.recordLength = 100;
  hv::genuine::KeySegment account, amount;
  account.length = 10;
  amount.key = 1;
  amount.offset = 10;
  amount.length = 4;
  amount.flags = hv::genuine::kKeyDuplicates | hv::genuine::kKeyExtended;
  amount.extendedType = 1;
  spec.segments = {account, amount};
  std::vector<uint32_t> order(records);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  hv::genuine::WriteSyntheticFile(argv[1], spec, records, [&](size_t i, std::string& r) {
    r.assign(100, ' ');
    r.replace(0, 10, std::to_string(1000000000u + order[i]));
    const auto cents = static_cast<int32_t>(order[i] % 5000) - 2500;
    std::memcpy(r.data() + 10, &cents, 4);
  });
  return 0;
}
