// The benchmark program's memory. The program is linked with malloc, calloc, realloc and free
// wrapped (ld --wrap): large blocks that are freed are kept and given out again for the same size,
// so that a decoder writes into memory that the previous iteration touched, as it would into a
// reused heap block. glibc's malloc does so of its own accord for blocks up to 32 MiB; Wine's heap
// gives every block of half a megabyte or more back to the system and maps it afresh, so that
// each iteration would pay again for the first touch of every page, a cost that BM_FirstTouch
// measures apart. A kept block handed out by calloc is cleared, as glibc's calloc clears a reused
// one. Every block is one of the real allocator's, so the C library may free any of them itself.
#pragma once
