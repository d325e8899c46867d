#pragma once

#include <atomic>
#include <cstdint>

// The process-wide DSP state that effect units read on the kit's mixer
// thread. Start-up and the main thread's update write the rate, buffer size
// and flags; the master unit advances the tick on the mixer thread. Each
// field is its own relaxed atomic (the tick one 64-bit atomic), so readers
// take whatever value is current without a lock and without a race.
struct AudioSharedDSPState
{
    enum : uint32_t
    {
        kFlagUpdated = 1u << 0,
        kFlagPaused = 1u << 1,
    };

    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferSize{0};

    uint64_t Tick() const { return dspTick.load(std::memory_order_relaxed); }
    uint32_t Flags() const { return flags.load(std::memory_order_relaxed); }
    uint32_t SampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    uint32_t BufferSize() const { return dspBufferSize.load(std::memory_order_relaxed); }
};

AudioSharedDSPState& GetAudioSharedDSPState();
