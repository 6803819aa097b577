#pragma once

#include <string>
#include <vector>

namespace morlith::vst3host
{
/** Counts the heap allocations and frees that the calling thread makes while an
    instance lives (or until stop()), the loaded plug-in module's included.

    Linux (AllocationCountLinux.cpp): this program replaces the global operator
    new and delete and exports them (allocation-functions.dynlist). The module's
    shared object leaves those operators undefined, so its calls bind to this
    program's and everything the thread allocates through them is counted.

    Windows (AllocationCountWindows.cpp): a DLL calls the allocator it was linked
    with, which no host can replace, so watchModuleAllocations() points the
    module's imports of the C runtime's heap functions (which its operator new
    calls) at counting ones. What the module allocates is counted.

    Counting allocates nothing. Other threads are not counted, and instances
    must not overlap. */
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

/** Makes the loaded module's allocations reach AllocationCount; false with the
    reason when it cannot. Call it once the module is loaded. */
bool watchModuleAllocations (const std::string& moduleFile, std::string& error);

/** The file of the program or module holding this code address, or an empty string. */
std::string imageContaining (const void* codeAddress);

/** The callers as "image+offset", for a failure message. */
std::string describeCallers (const std::vector<const void*>& callers);

namespace detail
{
constexpr int maxCallers = 16;

/** What one count saw; kept by the platform's counting functions. */
struct CountedCalls
{
    bool active;
    int allocations;
    int frees;
    int numCallers;
    const void* callers[maxCallers];
};

void startCounting() noexcept;
CountedCalls stopCounting() noexcept;
[[noreturn]] void failOverlappingCounts() noexcept;

/** The base address of the image holding this code address, and its file. */
const void* imageBase (const void* codeAddress, std::string& file);
} // namespace detail
} // namespace morlith::vst3host
