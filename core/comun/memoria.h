// Asking the memory for data ahead of its use.
#pragma once

#include <cstddef>

namespace quelvara::memoria {

// Asks for the cache lines of [p, p + bytes) (at least the first) to be
// fetched now, so that a loop visiting records scattered through a large
// buffer (in key order rather than where they lie) overlaps its waits. Only
// a hint: nothing happens where the compiler offers none.
inline void anticipar(const void* p, size_t bytes = 1) {
#if defined(__GNUC__)
  const char* c = static_cast<const char*>(p);
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(c + i);
#else
  (void)p, (void)bytes;
#endif
}

}  // namespace quelvara::memoria
