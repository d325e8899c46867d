/*
 * Keeps packed copies of an animator's memories frame by frame and finds them again by time.
 * RecordFrame packs the memories into blocks of m_Allocator, moves the cursor on with Next and
 * stores the frame in a ring slot or at the end of a growing list. SeekFrame walks from the start
 * index to the stop index and hands out the blocks while keeping their ownership, so they last
 * until their slot is overwritten or Clear runs. SetFrameCapacity has to come before the first
 * recording, since the initial capacity of -1 refuses it.
 */
#include "Runtime/Animation/Avatar/AvatarPlayback.h"

#include <cstring>

#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Serialize/PackedBlobWriter.h"

namespace
{
// A block of the allocator holding the packed bytes (null when refused).
template <class T, class Write> T* PackIntoBlock(kinetra::memory::Allocator& allocator, Write write)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    PackedBlobWriter writer(bytes, 0, -2);
    write(writer);
    // A block left open or an empty result is no complete copy, so the frame keeps a null pointer
    // instead.
    if (writer.GetBlockDepth() != 0 || bytes.empty())
        return nullptr;
    void* block = allocator.Allocate(bytes.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    return static_cast<T*>(block);
}
} // namespace

AvatarPlayback::AvatarPlayback(MemoryLabel label) : m_Frames(label), m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::SetFrameCapacity(int32_t capacity)
{
    // The capacity is stored first because Clear sizes the new ring by it.
    m_FrameCapacity = capacity;
    Clear();
}

void AvatarPlayback::FreeFrame(AvatarPlaybackFrame& frame)
{
    m_Allocator.Deallocate(frame.m_AvatarMemory);
    m_Allocator.Deallocate(frame.m_ControllerMemory);
    frame.m_AvatarMemory = nullptr;
    frame.m_ControllerMemory = nullptr;
}

void AvatarPlayback::Clear()
{
    for (AvatarPlaybackFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    // Nothing is left to point at: the recorder starts over, and a ring
    // keeps its slots, empty, so that the next frame has one to go to.
    m_StartIndex = m_StopIndex = m_Cursor = -1;
    if (m_FrameCapacity > 0)
        m_Frames.resize_initialized(static_cast<size_t>(m_FrameCapacity));
}

int32_t AvatarPlayback::Next(int32_t index) const
{
    // In a ring of 4, index 3 is followed by 0; in the unbounded list it is followed by 4. From -1
    // both give 0, which starts a recording.
    return m_FrameCapacity <= 0 ? index + 1 : (index + 1) % m_FrameCapacity;
}

void AvatarPlayback::RecordFrame(const kinetra::AvatarMemory& avatarMemory,
                                 const kinetra::ControllerMemory* controllerMemory, float deltaTime)
{
    if (m_FrameCapacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    AvatarPlaybackFrame frame;
    // The previous frame's time is read through m_Cursor before the cursor moves. Deltas of 0.5,
    // 0.25 and 0.25 give the times 0, 0.25 and 0.5, as the first delta is not used.
    frame.m_Time = m_StartIndex == -1 ? 0.0f : m_Frames[static_cast<size_t>(m_Cursor)].m_Time + deltaTime;
    frame.m_AvatarMemory = PackIntoBlock<kinetra::AvatarMemory>(
        m_Allocator, [&](PackedBlobWriter& writer) { kinetra::WriteAvatarMemory(avatarMemory, writer); });
    if (controllerMemory != nullptr)
        frame.m_ControllerMemory = PackIntoBlock<kinetra::ControllerMemory>(
            m_Allocator,
            [&](PackedBlobWriter& writer) { WriteControllerMemoryBlob(writer, *controllerMemory); });

    // In a ring of 3, the first frame sets cursor and start to 0. The fourth brings the cursor
    // back to 0, meets the start there and pushes it to 1, so the oldest remaining frame comes
    // first.
    m_Cursor = Next(m_Cursor);
    if (m_Cursor == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_StopIndex = m_Cursor;
    if (m_FrameCapacity <= 0)
    {
        m_Frames.push_back(frame);
        return;
    }
    AvatarPlaybackFrame& slot = m_Frames[static_cast<size_t>(m_Cursor)];
    FreeFrame(slot);
    slot = frame;
}

float AvatarPlayback::SeekFrame(float time, kinetra::AvatarMemory*& avatarMemory,
                                kinetra::ControllerMemory*& controllerMemory)
{
    if (m_StartIndex == -1)
        return 0;
    int32_t chosen = m_StopIndex;
    int32_t previous = m_StartIndex;
    const int32_t end = Next(m_StopIndex);
    // The end test sits at the bottom because in a full ring the end equals the start. With times
    // 0, 1 and 2, seeking 1.5 stops at the third frame and chooses the second.
    for (int32_t i = m_StartIndex;; i = Next(i))
    {
        if (m_Frames[static_cast<size_t>(i)].m_Time > time)
        {
            chosen = previous;
            break;
        }
        previous = i;
        if (Next(i) == end)
            break;
    }
    m_Cursor = chosen;
    const AvatarPlaybackFrame& frame = m_Frames[static_cast<size_t>(chosen)];
    avatarMemory = frame.m_AvatarMemory;
    controllerMemory = frame.m_ControllerMemory;
    return frame.m_Time;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_Cursor)].m_Time;
}

float AvatarPlayback::GetStopTime() const
{
    // Testing m_Cursor is enough, since it and the stop index leave -1 together and return to it
    // together.
    return m_Cursor == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_StopIndex)].m_Time;
}

void WriteControllerMemoryBlob(PackedBlobWriter& writer, const kinetra::ControllerMemory& memory)
{
    // The writer counts each block's offsets itself (it asks for no size
    // pass), so the layout is checked and the memory written.
    writer.ValidateLayout();
    kinetra::WriteControllerMemory(memory, writer);
}
