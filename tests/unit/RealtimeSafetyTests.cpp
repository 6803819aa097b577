/*
 * Checks that the audio path neither allocates memory nor waits for locks. The replaced C
 * allocator raises a shared count whenever the calling thread has armed its own flag, and
 * ScopedAllocationCounter does the arming and disarming. One test proves that the counter notices
 * allocations; others wrap processBlock and the editor's parameter listener in it. The lock test
 * holds two processor locks on one thread while another thread processes blocks.
 */
#include "support/DspTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>


using namespace dsptest;

// An allocation counter for the audio-thread checks: the C allocator is
// replaced for this test program, and allocations on a thread count only
// while that thread has armed the counter. The sanitizer builds bring
// allocators of their own, so there the counting is left out.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define MORLITH_COUNT_ALLOCATIONS 0
#else
 #define MORLITH_COUNT_ALLOCATIONS 1
#endif

namespace
{
// The flag is per thread, so allocations by the test runner or a message thread are not blamed on
// the code under test.
thread_local bool countingHere = false;
std::atomic<int> allocationsSeen { 0 };

/** Counts every allocation this thread makes while it lives. */
struct ScopedAllocationCounter
{
    // Resets the count shared by the whole program, so two counters must not be alive at once: the
    // second would erase the first one's result, and on the same thread its destructor would also
    // disarm it.
    ScopedAllocationCounter() { allocationsSeen = 0; countingHere = true; }
    ~ScopedAllocationCounter() { countingHere = false; }
    int count() const { return allocationsSeen.load(); }
};
} // namespace

#if MORLITH_COUNT_ALLOCATIONS
// C linkage makes these definitions take the place of the library's own functions. They forward to
// glibc's internal entry points, because calling malloc from here would recurse without end.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size)
{
    if (countingHere) ++allocationsSeen;
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    if (countingHere) ++allocationsSeen;
    return __libc_calloc (n, size);
}

void* realloc (void* p, size_t size)
{
    if (countingHere) ++allocationsSeen;
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    if (countingHere) ++allocationsSeen;
    return __libc_memalign (alignment, size);
}

// Unlike its neighbours, this one hands the pointer back through out and reports failure in its
// return value.
int posix_memalign (void** out, size_t alignment, size_t size)
{
    if (countingHere) ++allocationsSeen;
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : 12;
}

void* aligned_alloc (size_t alignment, size_t size)
{
    if (countingHere) ++allocationsSeen;
    return __libc_memalign (alignment, size);
}
}
#endif

TEST (RealtimeSafety, TheCounterSeesAllocations)
{
#if MORLITH_COUNT_ALLOCATIONS
    // Three allocations are expected at least: the vector object, its storage for 100 ints, and
    // the HeapBlock. Without this check, a replacement that never took effect would let the
    // zero-allocation tests pass unnoticed.
    ScopedAllocationCounter counter;
    auto* p = new std::vector<int> (100);
    delete p;
    juce::HeapBlock<float> block (64);
    EXPECT_GE (counter.count(), 3);
#else
    GTEST_SKIP() << "allocation counting runs in the plain build only";
#endif
}

TEST (RealtimeSafety, NoAllocationAndCleanOutputAtEveryRateAndBlockSize)
{
    // A fixed seed repeats the same parameter moves and samples on each run, so a failure can be
    // reproduced.
    juce::Random random (99);
    // The index is drawn with nextInt (18) below, so that number has to follow the length of this
    // list.
    const LayoutIndex moving[] { iInputGain, iOutputGain, iHeadroom, iTrafoOn, iWetPolarity, iMsDelayForPhase,
                                 iGlobalMix, iClipMode, iBassFrequency, iBassAmplitude, iBassDrive,
                                 iBassDriveAmount, iKem, iMainDriveFrequency, iMainDriveQ,
                                 iMainDriveSaturation, iMainDriveAmount, iBypassOn };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int block : { 1, 16, 64, 512, 4096, 100000 })
        {
            MorlithAudioProcessor p;
            // Preparation stays at 512 samples while blocks reach 100000, so hosts that exceed the
            // announced size are covered as well.
            prepared (p, rate, 512);

            // At least 6000 samples and at least two blocks: size 1 runs 6000 blocks, 512 runs 12,
            // and 100000 runs 2.
            const auto total = juce::jmax (2 * block, 6000);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            int allocations = 0;

            for (int done = 0, b = 0; done < total; done += block, ++b)
            {
                // Parameters and settings move between blocks.
                for (int k = 0; k < 3; ++k)
                {
                    // setValueNotifyingHost takes a normalised value from 0 to 1, so one random
                    // float suits any parameter.
                    auto* param = p.parameters.getParameter (ParamIDs::layoutOrder[(size_t) moving[random.nextInt (18)]]);
                    param->setValueNotifyingHost (random.nextFloat());
                }

                if (b % 7 == 0)
                {
                    p.setV3Enabled (random.nextBool());
                    p.setResoPostDrive (random.nextBool());
                    p.setTuningLimit (10.0f + 490.0f * random.nextFloat());
                    p.setTuningDrive (400.0f * random.nextFloat());
                    p.setTuningBias (0.5f * random.nextFloat());
                }

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);

                {
                    // The scope holds processBlock alone, as the parameter moves and the random
                    // fill are not bound by the no-allocation rule. Each new counter starts from
                    // zero, hence the running sum.
                    const ScopedAllocationCounter counter;
                    p.processBlock (buffer, midi);
                    allocations += counter.count();
                }

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                        ASSERT_TRUE (isClean (buffer.getSample (c, i)))
                            << rate << " Hz, block " << block << ", channel " << c << ", sample " << i << ": "
                            << buffer.getSample (c, i);
            }

#if MORLITH_COUNT_ALLOCATIONS
            EXPECT_EQ (allocations, 0) << rate << " Hz, block " << block;
#endif
        }
}

TEST (RealtimeSafety, CrossThreadBlockCompletesWhileStateLockIsHeld)
{
    MorlithAudioProcessor p;
    prepared (p, 48000.0, 512);

    // Two signals order the threads: locked says that both locks are held, and release tells the
    // holder to let go.
    std::promise<void> locked, release;
    auto releaseSignal = release.get_future().share();

    std::thread holder ([&]
    {
        const juce::ScopedLock state (p.stateLock);
        const juce::ScopedLock names (p.presetPathLock);
        locked.set_value();
        releaseSignal.wait();
    });

    // Audio must not start earlier, or its blocks could finish before the locks were taken and
    // prove nothing.
    locked.get_future().wait();

    auto audio = std::async (std::launch::async, [&p]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int b = 0; b < 20; ++b)
        {
            fillSignal (buffer, b * 512, 48000.0);
            setParameter (p, iBassFrequency, 30.0f + (float) b * 5.0f);
            p.processBlock (buffer, midi);
        }
    });

    const auto finished = audio.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    // The result is stored first, then the locks are released, and only then are the threads
    // waited for. If processBlock was stuck on a lock, waiting before the release would hang the
    // test instead of failing it.
    release.set_value();
    holder.join();
    audio.wait();
    EXPECT_TRUE (finished) << "processBlock waited for a lock another thread held";
}

TEST (RealtimeSafety, TheWindowsParameterListenerAllocatesNothing)
{
#if MORLITH_COUNT_ALLOCATIONS
    MorlithAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* window = dynamic_cast<juce::AudioProcessorValueTreeState::Listener*> (editor.get());
    ASSERT_NE (window, nullptr);

    // The strings are built before the counting starts, so their own allocations stay out of the
    // result. The unknown id added last checks that the path for an unmatched name does not
    // allocate either.
    juce::StringArray ids;
    for (auto* id : ParamIDs::layoutOrder)
        ids.add (id);
    ids.add ("notAParameter");

    // Starts at -1, so a thread that never stored its count cannot be mistaken for one that saw
    // zero allocations.
    std::atomic<int> seen { -1 };
    std::thread audio ([&]
    {
        const ScopedAllocationCounter counter;
        for (int round = 0; round < 4; ++round)
            for (const auto& id : ids)
                window->parameterChanged (id, (float) (round % 2));
        seen = counter.count();
    });
    audio.join();
    EXPECT_EQ (seen.load(), 0);
#else
    GTEST_SKIP() << "allocation counting runs in the plain build only";
#endif
}
