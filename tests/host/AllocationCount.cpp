#include "AllocationCount.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace morlith::vst3host
{
AllocationCount::AllocationCount()
{
    callerAddresses.reserve (detail::maxCallers); // before counting starts
    detail::startCounting();
}

AllocationCount::~AllocationCount() { stop(); }

void AllocationCount::stop()
{
    if (! counting)
        return;

    counting = false;
    const auto counted = detail::stopCounting();
    numAllocations = counted.allocations;
    numFrees = counted.frees;
    callerAddresses.assign (counted.callers, counted.callers + counted.numCallers);
}

std::string imageContaining (const void* codeAddress)
{
    std::string file;
    detail::imageBase (codeAddress, file);
    return file;
}

std::string describeCallers (const std::vector<const void*>& callers)
{
    std::string text;

    for (const auto* caller : callers)
    {
        std::string file;
        char offset[64];

        if (const auto* base = detail::imageBase (caller, file); base != nullptr && ! file.empty())
        {
            text += file.substr (file.find_last_of ("/\\") + 1);
            std::snprintf (offset, sizeof (offset), "+0x%zx",
                           (std::size_t) ((std::uintptr_t) caller - (std::uintptr_t) base));
        }
        else
        {
            std::snprintf (offset, sizeof (offset), "%p", caller);
        }

        text += offset;
        text += "; ";
    }

    return text;
}

namespace detail
{
void failOverlappingCounts() noexcept
{
    std::fputs ("AllocationCount: counts overlap\n", stderr);
    std::abort();
}
} // namespace detail
} // namespace morlith::vst3host
