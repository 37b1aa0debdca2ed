#pragma once

// Heap accounting for the benchmark programs: replaces the allocator entry
// points with ones that count the bytes in use while `tracking` is set,
// remember the peak and add up every block handed out. Include in exactly
// one file of a program.

#include <atomic>
#include <malloc.h>

extern "C" {
void *__libc_malloc(size_t);
void __libc_free(void *);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {

// Heap in use while `tracking` is set, and its peak.
std::atomic<bool> tracking{false};
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};
// Every block handed out while `tracking` is set, freed or not, and how
// many of them held `largeBlockBytes` or more (a copy of a whole text, say).
std::atomic<long long> allocatedBytes{0};
std::atomic<size_t> largeBlockBytes{~size_t(0)};
std::atomic<long long> largeBlocks{0};

void added(void *p)
{
    if (!p || !tracking.load(std::memory_order_relaxed))
        return;
    allocatedBytes.fetch_add((long long)malloc_usable_size(p), std::memory_order_relaxed);
    if (malloc_usable_size(p) >= largeBlockBytes.load(std::memory_order_relaxed))
        largeBlocks.fetch_add(1, std::memory_order_relaxed);
    const long long now = inUse.fetch_add(malloc_usable_size(p)) + (long long)malloc_usable_size(p);
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) { }
}

void removed(void *p)
{
    if (p && tracking.load(std::memory_order_relaxed))
        inUse.fetch_sub(malloc_usable_size(p));
}

} // namespace

extern "C" {
void *malloc(size_t size)
{
    void *p = __libc_malloc(size);
    added(p);
    return p;
}
void free(void *p)
{
    removed(p);
    __libc_free(p);
}
void *calloc(size_t n, size_t size)
{
    void *p = __libc_calloc(n, size);
    added(p);
    return p;
}
void *realloc(void *old, size_t size)
{
    removed(old);
    void *p = __libc_realloc(old, size);
    added(p ? p : (size ? nullptr : nullptr));
    if (!p && size && old)
        added(old);
    return p;
}
void *memalign(size_t alignment, size_t size)
{
    void *p = __libc_memalign(alignment, size);
    added(p);
    return p;
}
void *aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void **out, size_t alignment, size_t size)
{
    *out = memalign(alignment, size);
    return *out ? 0 : 12;
}
}
