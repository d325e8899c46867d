#pragma once

// A compiled program of one shader stage, owned by whoever created it through
// GfxDevice::CreateGpuProgram and destroyed through GfxDevice::DestroyGpuProgram.
class GpuProgram
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;
};
