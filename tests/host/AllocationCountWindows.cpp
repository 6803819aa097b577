// The loaded module's heap calls, counted by pointing its imports of the C
// runtime's heap functions at counting ones. The module's operator new (in the
// C++ runtime linked into it) calls malloc, so every allocation it makes passes
// through these imports; what this program allocates itself does not.

#include "AllocationCount.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace
{
using morlith::vst3host::detail::CountedCalls;
using morlith::vst3host::detail::maxCallers;

CountedCalls counter; // written by the counting thread only
std::atomic<DWORD> countingThread { 0 }; // 0 while nothing counts

bool countsThisThread() noexcept { return countingThread.load (std::memory_order_relaxed) == GetCurrentThreadId(); }

void countAllocation (const void* caller) noexcept
{
    if (! countsThisThread())
        return;

    ++counter.allocations;

    if (counter.numCallers < maxCallers)
        counter.callers[counter.numCallers++] = caller;
}

void countFree (const void* p) noexcept
{
    if (p != nullptr && countsThisThread())
        ++counter.frees;
}

using Malloc = void* (*) (size_t);
using Calloc = void* (*) (size_t, size_t);
using Realloc = void* (*) (void*, size_t);
using Free = void (*) (void*);
using Strdup = char* (*) (const char*);

// The module's own entries, kept before its imports are changed.
std::atomic<Malloc> moduleMalloc { nullptr };
std::atomic<Calloc> moduleCalloc { nullptr };
std::atomic<Realloc> moduleRealloc { nullptr };
std::atomic<Free> moduleFree { nullptr };
std::atomic<Strdup> moduleStrdup { nullptr };

void* countingMalloc (size_t size)
{
    countAllocation (__builtin_return_address (0));
    return moduleMalloc.load() (size);
}

void* countingCalloc (size_t count, size_t size)
{
    countAllocation (__builtin_return_address (0));
    return moduleCalloc.load() (count, size);
}

void* countingRealloc (void* p, size_t size)
{
    countAllocation (__builtin_return_address (0));
    return moduleRealloc.load() (p, size);
}

void countingFree (void* p)
{
    countFree (p);
    moduleFree.load() (p);
}

char* countingStrdup (const char* text)
{
    countAllocation (__builtin_return_address (0));
    return moduleStrdup.load() (text);
}

template <typename Function>
struct Redirection
{
    const char* name;
    Function replacement;
    std::atomic<Function>& original;
};

/** Points the module's import slot of `name` at the replacement; true when it imports it. */
template <typename Function>
bool redirect (IMAGE_THUNK_DATA& slot, const char* importName, const Redirection<Function>& r)
{
    if (std::strcmp (importName, r.name) != 0)
        return false;

    auto** entry = reinterpret_cast<Function*> (&slot.u1.Function);

    if (*entry == r.replacement)
        return true; // done by an earlier call

    r.original.store (*entry); // before any call can arrive through the new entry
    DWORD protection = 0;

    if (! VirtualProtect (entry, sizeof (*entry), PAGE_READWRITE, &protection))
        return false;

    *entry = r.replacement;
    VirtualProtect (entry, sizeof (*entry), protection, &protection);
    return true;
}

std::wstring wide (const std::string& utf8)
{
    std::wstring result ((size_t) MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, result.data(), (int) result.size());
    result.resize (result.size() - 1);
    return result;
}

std::string narrow (const wchar_t* text)
{
    std::string result ((size_t) WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte (CP_UTF8, 0, text, -1, result.data(), (int) result.size(), nullptr, nullptr);
    result.resize (result.size() - 1);
    return result;
}
} // namespace

namespace morlith::vst3host
{
bool watchModuleAllocations (const std::string& moduleFile, std::string& error)
{
    auto* module = GetModuleHandleW (wide (moduleFile).c_str());

    if (module == nullptr)
    {
        error = "the module is not loaded: " + moduleFile;
        return false;
    }

    auto* base = reinterpret_cast<const BYTE*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

    if (dos->e_magic != IMAGE_DOS_SIGNATURE || nt->Signature != IMAGE_NT_SIGNATURE || imports.VirtualAddress == 0)
    {
        error = "no import table in " + moduleFile;
        return false;
    }

    bool hasMalloc = false, hasFree = false;

    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress);
         library->Name != 0; ++library)
    {
        if (library->OriginalFirstThunk == 0)
            continue;

        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*> (base + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*> (const_cast<BYTE*> (base) + library->FirstThunk);

        for (; names->u1.AddressOfData != 0; ++names, ++slots)
        {
            if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                continue;

            const auto* name = reinterpret_cast<const char*> (
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData)->Name);

            hasMalloc =
                redirect (*slots, name, Redirection<Malloc> { "malloc", countingMalloc, moduleMalloc }) || hasMalloc;
            hasFree = redirect (*slots, name, Redirection<Free> { "free", countingFree, moduleFree }) || hasFree;
            redirect (*slots, name, Redirection<Calloc> { "calloc", countingCalloc, moduleCalloc });
            redirect (*slots, name, Redirection<Realloc> { "realloc", countingRealloc, moduleRealloc });
            redirect (*slots, name, Redirection<Strdup> { "_strdup", countingStrdup, moduleStrdup });
        }
    }

    if (! hasMalloc || ! hasFree)
    {
        error = "the module imports no malloc and free to count: " + moduleFile;
        return false;
    }

    return true;
}

namespace detail
{
void startCounting() noexcept
{
    if (countingThread.load() != 0)
        failOverlappingCounts();

    counter = {};
    counter.active = true;
    countingThread.store (GetCurrentThreadId());
}

CountedCalls stopCounting() noexcept
{
    countingThread.store (0);
    counter.active = false;
    return counter;
}

const void* imageBase (const void* codeAddress, std::string& file)
{
    HMODULE module = nullptr;

    if (! GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR> (codeAddress), &module))
        return nullptr;

    wchar_t path[MAX_PATH] {};
    GetModuleFileNameW (module, path, MAX_PATH);
    file = narrow (path);
    return module;
}
} // namespace detail
} // namespace morlith::vst3host
