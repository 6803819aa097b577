// This program's global operator new and delete: plain malloc and free, with a
// count kept for the calling thread while an AllocationCount is counting. The
// link exports them (allocation-functions.dynlist), so that a loaded module's
// calls bind here rather than to the C++ library's.

#include "AllocationCount.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
using morlith::vst3host::detail::CountedCalls;
using morlith::vst3host::detail::maxCallers;

// Zero-initialised thread storage of the program itself: reaching it allocates nothing.
thread_local CountedCalls counter;

void countAllocation (const void* caller) noexcept
{
    auto& c = counter;

    if (! c.active)
        return;

    ++c.allocations;

    if (c.numCallers < maxCallers)
        c.callers[c.numCallers++] = caller;
}

void* allocate (std::size_t size, std::size_t alignment, const void* caller, bool throwing)
{
    countAllocation (caller);

    if (size == 0)
        size = 1;

    for (;;)
    {
        void* p = nullptr;

        if (alignment <= alignof (std::max_align_t))
            p = std::malloc (size);
        else
            p = std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);

        if (p != nullptr)
            return p;

        const auto handler = std::get_new_handler();

        if (handler == nullptr)
        {
            if (throwing)
                throw std::bad_alloc();

            return nullptr;
        }

        handler();
    }
}

void* allocateOrNull (std::size_t size, std::size_t alignment, const void* caller) noexcept
{
    try
    {
        return allocate (size, alignment, caller, false);
    }
    catch (...) // a new-handler that throws
    {
        return nullptr;
    }
}

void release (void* p) noexcept
{
    if (p != nullptr && counter.active)
        ++counter.frees;

    std::free (p);
}
} // namespace

// clang-format off
#define MORLITH_CALLER __builtin_return_address (0)

void* operator new (std::size_t size)                                                       { return allocate (size, 0, MORLITH_CALLER, true); }
void* operator new[] (std::size_t size)                                                     { return allocate (size, 0, MORLITH_CALLER, true); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept                       { return allocateOrNull (size, 0, MORLITH_CALLER); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept                     { return allocateOrNull (size, 0, MORLITH_CALLER); }
void* operator new (std::size_t size, std::align_val_t a)                                   { return allocate (size, (std::size_t) a, MORLITH_CALLER, true); }
void* operator new[] (std::size_t size, std::align_val_t a)                                 { return allocate (size, (std::size_t) a, MORLITH_CALLER, true); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocateOrNull (size, (std::size_t) a, MORLITH_CALLER); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateOrNull (size, (std::size_t) a, MORLITH_CALLER); }

void operator delete (void* p) noexcept                                                     { release (p); }
void operator delete[] (void* p) noexcept                                                   { release (p); }
void operator delete (void* p, std::size_t) noexcept                                        { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                                      { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                              { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                            { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                                   { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                                 { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept                      { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept                    { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept            { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept          { release (p); }

#undef MORLITH_CALLER
// clang-format on

namespace morlith::vst3host
{
bool watchModuleAllocations (const std::string&, std::string&)
{
    return true; // the module binds to this program's operators when it loads
}

namespace detail
{
void startCounting() noexcept
{
    if (counter.active)
        failOverlappingCounts();

    counter = {};
    counter.active = true;
}

CountedCalls stopCounting() noexcept
{
    counter.active = false;
    return counter;
}

const void* imageBase (const void* codeAddress, std::string& file)
{
    Dl_info info {};

    if (dladdr (codeAddress, &info) == 0)
        return nullptr;

    file = info.dli_fname != nullptr ? info.dli_fname : "";
    return info.dli_fbase;
}
} // namespace detail
} // namespace morlith::vst3host
