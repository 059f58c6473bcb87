#include "largeblocks.h"

// Defines __GLIBC__ where the C library is glibc.
#include <cstddef>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace LargeBlocks {

void MapEachApart()
{
#ifdef __GLIBC__
    // A threshold set by hand stays where it is set.
    ::mallopt(M_MMAP_THRESHOLD, MappedFromBytes);
#endif
}

} // namespace LargeBlocks
