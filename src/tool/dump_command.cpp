// hvtool dump: a data file's statistics and its records in the order of one
// key, read-only.
#include <algorithm>
#include <ostream>

#include "genuine/genuine_file.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"
#include "tool/data_commands.h"
#include "tool/definition.h"
#include "tool/record_text.h"

namespace hv::tool {
namespace {

// The number of width bytes at `at`; bytes past the end count as 0.
uint32_t LE(const std::string& bytes, size_t at, size_t width) {
  // The clamp keeps size minus at from wrapping round when the offset lies past the end. With 17
  // bytes held, an offset of 16 and a width of 4, one byte is read.
  const size_t held = at < bytes.size() ? std::min(width, bytes.size() - at) : 0;
  return static_cast<uint32_t>(ReadLE(bytes.data() + at, held));
}

std::string Hex16(uint32_t v) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Shifts of 12, 8, 4 and 0 give exactly four digits, so 0x10 shows as 0x0010; bits above the low
  // sixteen are dropped.
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kDigits[(v >> shift) & 15]);
  return text;
}

void ShowStat(const std::string& file, const std::string& stat, std::ostream& out) {
  out << "file " << file << "\n";
  out << "record length " << LE(stat, 0, 2) << ", page size " << LE(stat, 2, 2) << ", "
      << LE(stat, 4, 2) << " keys, " << LE(stat, 6, 4) << " records, file flags "
      << Hex16(LE(stat, 10, 2)) << "\n";
  int key = 0, segment = 0;
  // The blocks after the 16-byte header are 16 bytes each, one per key segment. An incomplete last
  // block is passed over: 40 bytes show only the block at 16.
  for (size_t at = 16; at + 16 <= stat.size(); at += 16) {
    const uint32_t flags = LE(stat, at + 4, 2);
    out << "key " << key << " segment " << segment << ": position " << LE(stat, at, 2)
        << ", length " << LE(stat, at + 2, 2) << ", flags " << Hex16(flags) << ", type "
        << LE(stat, at + 10, 1) << ", null " << LE(stat, at + 11, 1) << ", " << LE(stat, at + 6, 4)
        << " unique values\n";
    // This flag says that the next block belongs to the same key. Flags 0x10, 0, 0 are shown as
    // key 0 segment 0, key 0 segment 1, key 1 segment 0.
    if (flags & 0x10) {
      ++segment;
    } else {
      ++key;
      segment = 0;
    }
  }
}

}  // namespace

int RunDump(const std::string& file, int keyNumber, bool hex, std::ostream& out,
            std::ostream& err) {
  ToolRun t;
  std::string error;
  if (!UsablePath(file, error)) {
    err << "hvtool: dump: " << error << "\n";
    return 1;
  }
  if (!t.files.Exists(file)) {
    err << "hvtool: dump: " << file << " not found\n";
    return 1;
  }
  constexpr size_t kBuffer = 65535;
  int16_t status = OpenFile(t, file, op::kOpenReadOnly, kBuffer);
  std::string stat;
  if (status == status::kOk) status = StatFile(t, stat);
  if (status != status::kOk) {
    err << "hvtool: dump: " << file << " cannot be read (status " << status << ")\n";
    // A genuine record-manager file says why it is refused.
    std::string why;
    // This one text would add nothing to the status line above. It is compared word for word, so
    // it must stay equal to what DescribeGenuineFile gives.
    if (genuine::DescribeGenuineFile(file, why) != 0 && why != "not a genuine record-manager file")
      err << "hvtool: dump: " << why << "\n";
    CloseFile(t);
    return 1;
  }
  ShowStat(file, stat, out);
  std::string genuine;
  if (genuine::DescribeGenuineFile(file, genuine) == 0) out << genuine << "\n";
  out << "records by key " << keyNumber << ":\n";
  std::string& buffer = t.run.model.recordBuffers.at(kToolSlot);
  const auto key = static_cast<int16_t>(keyNumber);
  // The loop has no condition of its own: the first status that is not kOk ends it, and the check
  // after CloseFile tells the normal end from a failure.
  for (int16_t operation = op::kGetFirst;; operation = op::kGetNext) {
    // The length goes in as the buffer's size and comes back as the record's, so it is set afresh
    // before each call; otherwise a short record would shrink the room for the next one.
    uint16_t length = kBuffer;
    status = Call(t, operation, length, key);
    if (status != status::kOk) break;
    const std::string record = buffer.substr(0, length);
    out << (hex ? BytesToHex(record) : BytesToPrintable(record)) << "\n";
  }
  CloseFile(t);
  // Records read before a failure have already been printed, so the exit status is what tells a
  // partial listing from a whole one.
  if (status != status::kEndOfFile) {
    err << "hvtool: dump: reading " << file << " by key " << keyNumber << " failed (status "
        << status << ")\n";
    return 1;
  }
  return 0;
}

}  // namespace hv::tool
