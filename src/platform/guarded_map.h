// Reads out of a file mapping that another program may cut short.
//
// A read of a mapped page that lies past the file's end (another program
// truncated the file after it was mapped), or that the system cannot read,
// raises SIGBUS, whose default action ends the process. A GuardedMap copies
// bytes out of such a mapping so that the fault becomes a failed copy: a
// process-wide SIGBUS handler, installed at the first GuardedMap and kept,
// jumps back out of a guarded region when the faulting address lies inside
// the mapping that the faulting thread is reading in that region. Any other
// SIGBUS (no guarded region running on the thread, an address outside its
// mapping, a SIGBUS sent by another program) gets the disposition there was
// before the handler, as if it had never been installed: a real fault still
// ends the process loudly.
//
// A guarded region is left in the middle when it faults, so the code in it
// must not allocate, take a lock or own anything with a destructor: it copies
// into memory that is already there. The region costs a sigsetjmp that saves
// no signal mask, so it is cheap enough around every record a walk copies,
// but it belongs around whole copies (a record, a run of pages), not bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hv::platform {

class GuardedMap {
 public:
  GuardedMap() = default;
  // The mapping's bytes [begin, begin + size); installs the handler.
  GuardedMap(const void* begin, size_t size);

  const uint8_t* begin() const { return begin_; }
  size_t size() const { return size_; }

  // Copies `size` bytes from `offset` of the mapping to `to`, which lies
  // outside it; false when reading them faulted (`to` then holds part of
  // them). The range must lie inside the mapping.
  bool Copy(void* to, uint64_t offset, size_t size) const;

  // Runs body() as a guarded region over this mapping; false when it
  // faulted there (body() was then left in the middle).
  template <class Body>
  bool Run(Body& body) const {
    return RunGuarded([](void* b) { (*static_cast<Body*>(b))(); }, &body);
  }

 private:
  bool RunGuarded(void (*body)(void*), void* context) const;

  const uint8_t* begin_ = nullptr;
  size_t size_ = 0;
};

}  // namespace hv::platform
