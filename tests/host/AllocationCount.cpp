// This program's global operator new and delete: plain malloc and free, with a
// count kept for the calling thread while an AllocationCount is counting. The
// link exports them (allocation-functions.dynlist), so that a loaded module's
// calls bind here rather than to the C++ library's.

#include "AllocationCount.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
constexpr int maxCallers = 16;

struct ThreadCounter
{
    bool active;
    int allocations;
    int frees;
    int numCallers;
    const void* callers[maxCallers];
};

// Zero-initialised thread storage of the program itself: reaching it allocates nothing.
thread_local ThreadCounter counter;

void countAllocation (const void* caller) noexcept
{
    auto& c = counter;

    if (! c.active)
        return;

    ++c.allocations;

    if (c.numCallers < maxCallers)
        c.callers[c.numCallers++] = caller;
}

void countFree (const void* p) noexcept
{
    if (p != nullptr && counter.active)
        ++counter.frees;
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

void release (void* p) noexcept
{
    countFree (p);
    std::free (p);
}
} // namespace

// clang-format off
#define MORLITH_CALLER __builtin_return_address (0)

void* operator new (std::size_t size)                                                  { return allocate (size, 0, MORLITH_CALLER, true); }
void* operator new[] (std::size_t size)                                                { return allocate (size, 0, MORLITH_CALLER, true); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept                  { try { return allocate (size, 0, MORLITH_CALLER, false); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept                { try { return allocate (size, 0, MORLITH_CALLER, false); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                              { return allocate (size, (std::size_t) a, MORLITH_CALLER, true); }
void* operator new[] (std::size_t size, std::align_val_t a)                            { return allocate (size, (std::size_t) a, MORLITH_CALLER, true); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { try { return allocate (size, (std::size_t) a, MORLITH_CALLER, false); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { try { return allocate (size, (std::size_t) a, MORLITH_CALLER, false); } catch (...) { return nullptr; } }

void operator delete (void* p) noexcept                                                { release (p); }
void operator delete[] (void* p) noexcept                                              { release (p); }
void operator delete (void* p, std::size_t) noexcept                                   { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                                 { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                         { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                       { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                              { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                            { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept                 { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept               { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept       { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept     { release (p); }

#undef MORLITH_CALLER
// clang-format on

namespace morlith::vst3host
{
AllocationCount::AllocationCount()
{
    if (counter.active)
    {
        std::fputs ("AllocationCount: counts overlap on one thread\n", stderr);
        std::abort();
    }

    callerAddresses.reserve (maxCallers); // before counting starts
    counter = {};
    counter.active = true;
}

AllocationCount::~AllocationCount() { stop(); }

void AllocationCount::stop()
{
    if (! counting)
        return;

    counting = false;
    counter.active = false;
    numAllocations = counter.allocations;
    numFrees = counter.frees;
    callerAddresses.assign (counter.callers, counter.callers + counter.numCallers);
}

std::string imageContaining (const void* codeAddress)
{
    Dl_info info {};

    if (dladdr (codeAddress, &info) == 0 || info.dli_fname == nullptr)
        return {};

    return info.dli_fname;
}

std::string describeCallers (const std::vector<const void*>& callers)
{
    std::string text;

    for (const auto* caller : callers)
    {
        Dl_info info {};
        char line[64];

        if (dladdr (caller, &info) != 0 && info.dli_fname != nullptr)
        {
            const std::string file (info.dli_fname);
            text += file.substr (file.find_last_of ('/') + 1);
            std::snprintf (line, sizeof (line), "+0x%zx",
                           (std::size_t) ((std::uintptr_t) caller - (std::uintptr_t) info.dli_fbase));
        }
        else
        {
            std::snprintf (line, sizeof (line), "%p", caller);
        }

        text += line;

        if (info.dli_sname != nullptr)
            text += std::string (" (") + info.dli_sname + ")";

        text += "; ";
    }

    return text;
}
} // namespace morlith::vst3host
