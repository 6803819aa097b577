#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morlith::vst3host
{
/** Counts the heap allocations and frees that the calling thread makes through
    the global operator new and delete while an instance lives (or until stop()).

    This program replaces the global operator new and delete and exports them
    (AllocationCount.cpp, allocation-functions.dynlist). A module loaded into it
    that leaves those operators undefined, as the plug-in's shared object does,
    binds to this program's definitions, so its allocations are counted too.

    Counting allocates nothing. Other threads are not counted, and instances
    must not overlap on one thread. */
class AllocationCount
{
public:
    AllocationCount();
    ~AllocationCount();

    AllocationCount (const AllocationCount&) = delete;
    AllocationCount& operator= (const AllocationCount&) = delete;

    void stop();

    int allocations() const noexcept { return numAllocations; }
    int frees() const noexcept { return numFrees; }

    /** Where the allocations were called from, the first few of them only. */
    const std::vector<const void*>& callers() const noexcept { return callerAddresses; }

private:
    bool counting = true;
    int numAllocations = 0, numFrees = 0;
    std::vector<const void*> callerAddresses;
};

/** The file of the program or shared object holding this code address, or an
    empty string. */
std::string imageContaining (const void* codeAddress);

/** The callers as "image+offset", for a failure message. */
std::string describeCallers (const std::vector<const void*>& callers);
} // namespace morlith::vst3host
