/*
 * Replaces the global operator new and delete with malloc and free, keeping one shared count of
 * blocks handed out and not yet freed.
 */
#include "LiveBlocks.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Atomic because threads may allocate at once; constant-initialized, so allocations by static
// constructors count too.
std::atomic<long long> s_nLiveBlocks(0);

void* Allocate(size_t nSize)
{
    // malloc(0) may return null, which operator new would turn into bad_alloc.
    void* p = std::malloc(nSize == 0 ? 1 : nSize);
    if (p != nullptr)
        s_nLiveBlocks++;
    return p;
}

void Free(void* p)
{
    // Deleting null is legal, and null was never counted.
    if (p == nullptr)
        return;
    s_nLiveBlocks--;
    std::free(p);
}
} // namespace

long long testsupport::LiveBlockCount()
{
    return s_nLiveBlocks.load();
}

void* operator new(size_t nSize)
{
    void* p = Allocate(nSize);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t nSize)
{
    return operator new(nSize);
}
void* operator new(size_t nSize, const std::nothrow_t&) noexcept
{
    return Allocate(nSize);
}
void* operator new[](size_t nSize, const std::nothrow_t&) noexcept
{
    return Allocate(nSize);
}
void operator delete(void* p) noexcept
{
    Free(p);
}
void operator delete[](void* p) noexcept
{
    Free(p);
}
void operator delete(void* p, size_t) noexcept
{
    Free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Free(p);
}
// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
