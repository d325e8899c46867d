// The memory-barrier bookkeeping of the device state: pending barrier bits
// and the stamp of each kind's last issue.
#include <GLES3/gl32.h>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DeviceStateGLES.h"

uint32_t MemoryBarriersGLES::Bit(int kind)
{
    static constexpr uint32_t kBits[kBarrierKindCount] = {0x1,   0x2,   0x4,   0x8,   0x20,   0x40,  0x80,
                                                          0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
    return kind >= 0 && kind < kBarrierKindCount ? kBits[kind] : 0;
}

void MemoryBarriersGLES::IssueNow(CallLayerGLES& gl, uint64_t writeStamp, int kind)
{
    if (kind < 0 || kind >= kBarrierKindCount || writeStamp <= stamps[kind])
        return;
    gl.Call<void(GLbitfield)>(kGL_MemoryBarrier, GLbitfield(Bit(kind)));
    stamps[kind] = counter;
    ++counter;
    pending &= ~Bit(kind);
}

// The counter advances at every issue point, pending bits or not: a write
// stamped at this point (counter + 1) is then covered by the next issue.
void MemoryBarriersGLES::IssuePending(CallLayerGLES& gl)
{
    const uint32_t issued = pending & mask;
    if (pending != 0 && issued != 0)
    {
        gl.Call<void(GLbitfield)>(kGL_MemoryBarrier, GLbitfield(issued));
        for (int kind = 0; kind < kBarrierKindCount; ++kind)
            if ((issued & Bit(kind)) != 0)
                stamps[kind] = counter;
        pending &= ~issued;
    }
    ++counter;
    mask = kDrawMask;
}
