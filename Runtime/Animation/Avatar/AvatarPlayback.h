#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class PackedBlobWriter;

namespace kinetra
{
struct AvatarMemory;
struct ControllerMemory;
} // namespace kinetra

// One recorded animator frame: packed copies of its avatar memory and of its
// controller memory (null when it had none) and when it was recorded.
struct AvatarPlaybackFrame
{
    kinetra::AvatarMemory* m_AvatarMemory = nullptr;
    kinetra::ControllerMemory* m_ControllerMemory = nullptr;
    float m_Time = 0;
};

// An animator's frame recorder: after each update in record mode the
// animator stores its memories here, and in playback mode it restores them
// from the frame at a given time. The frames are a ring of a fixed number of
// slots or an unbounded list. Main thread, used by its animator only.
class AvatarPlayback
{
public:
    explicit AvatarPlayback(MemoryLabel label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // The owner sets up the storage: n > 0 a ring of n slots, 0 (or less
    // than -1) an unbounded list, -1 none (recording refuses). Recorded
    // frames are dropped.
    void SetFrameCapacity(int32_t capacity);
    int32_t GetFrameCapacity() const { return m_FrameCapacity; }

    // Frees every frame's blocks and empties the frames; the capacity stays
    // and the recorder starts over as if nothing was recorded.
    void Clear();
    void RecordFrame(const kinetra::AvatarMemory& avatarMemory,
                     const kinetra::ControllerMemory* controllerMemory, float deltaTime);
    // The frame at time: the last one recorded at or before it (the first
    // frame before every frame, the last after them). Returns its time, 0
    // with the out values untouched when nothing was recorded.
    float SeekFrame(float time, kinetra::AvatarMemory*& avatarMemory,
                    kinetra::ControllerMemory*& controllerMemory);

    float GetCursorTime() const;
    float GetStopTime() const;
    int32_t GetStartIndex() const { return m_StartIndex; }
    int32_t GetStopIndex() const { return m_StopIndex; }
    int32_t GetCursor() const { return m_Cursor; }
    const dynamic_array<AvatarPlaybackFrame>& GetFrames() const { return m_Frames; }

private:
    int32_t Next(int32_t index) const;
    void FreeFrame(AvatarPlaybackFrame& frame);

    dynamic_array<AvatarPlaybackFrame> m_Frames;
    int32_t m_FrameCapacity = -1;
    int32_t m_StartIndex = -1;
    int32_t m_StopIndex = -1;
    int32_t m_Cursor = -1;
    kinetra::memory::KinetraAllocator m_Allocator;
};

// Packs a controller memory with the writer (the layout of
// kinetra::WriteControllerMemory).
void WriteControllerMemoryBlob(PackedBlobWriter& writer, const kinetra::ControllerMemory& memory);
