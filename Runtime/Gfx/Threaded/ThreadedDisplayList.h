#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// A recorded stretch of the command stream, ending with 10106, that the
// worker plays in place of the stream that calls it. Only what the device
// client and worker need: the bytes and the stage-active flags the recording
// left behind. Made with plain new; released with ReleaseWithoutLabel.
class ThreadedDisplayList : public ThreadSharedObject
{
public:
    ThreadedDisplayList(const uint8_t* bytes, uint32_t size, const bool stageActive[kShaderStageCount])
        : m_Bytes(bytes, bytes + size)
    {
        for (int i = 0; i < kShaderStageCount; ++i)
            m_StageActive[i] = stageActive[i];
    }

    uint8_t* GetData() { return m_Bytes.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Bytes.size()); }
    bool IsStageActive(int stage) const { return m_StageActive[stage]; }

private:
    std::vector<uint8_t> m_Bytes;
    bool m_StageActive[kShaderStageCount];
};
