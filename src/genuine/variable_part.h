// The variable part of a record: a chain of fragments on variable pages,
// followed from the pointer after the record's fixed part.
//
// The pointer is a 3-byte page number and a fragment number. A variable page
// ends with an array of 2-byte fragment offsets growing downward from the
// page's end; its word at 0x0A counts the fragments, and the entry after the
// last one marks where the used space ends. A fragment runs up to the next
// offset above it (0xFFFF entries are filler). In 6.x every fragment begins
// with the pointer to the next one (page 0xFFFFFF, fragment 0xFF: the end)
// and page numbers are logical; in 5.x an offset's high bit says a next
// pointer begins the fragment, and page numbers are physical.
//
// The chain is read the same way by the reader and by the salvage reader;
// each says where its pages come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "genuine/layout.h"

namespace hv::genuine {

// Where the bytes of a variable part go: a buffer filled as far as it
// goes, or a string that takes them all.
struct VariableSink {
  uint8_t* out = nullptr;
  size_t capacity = 0;
  size_t length = 0;
  std::string* whole = nullptr;
  bool Full() const { return whole == nullptr && length >= capacity; }
  void Take(const uint8_t* bytes, size_t size);
};

// The variable pages a chain may visit.
class VariablePages {
 public:
  // The bytes (a page) of the variable page that a pointer's page number
  // names (6.x logical, 5.x physical), with its physical number; null with
  // `why` when there is no such variable page or it cannot be read.
  virtual const uint8_t* VariablePage(uint32_t page, uint32_t& physical, std::string& why) = 0;

 protected:
  ~VariablePages() = default;
};

// Follows the chain that starts at `pointer` into sink. 0, or 2 with `why`
// when the chain is broken (a page that is not a variable page, a fragment
// that is not there, a loop, a part longer than 1 MB).
int16_t ReadVariableChain(const Layout& layout, const uint8_t* pointer, VariablePages& pages,
                          VariableSink& sink, std::string& why);

}  // namespace hv::genuine
