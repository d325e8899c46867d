#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

#include <atomic>

namespace
{
std::atomic<int> s_ComputeBufferIDCounter{0};
GfxDevice* s_CurrentDevice = nullptr;
GfxDevice* s_RealDevice = nullptr;
} // namespace

int GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::FreeComputeBufferID(int) {}

void GfxDevice::CreateComputeBuffer(int, size_t, size_t, uint32_t) {}

void GfxDevice::DestroyComputeBuffer(int) {}

void GfxDevice::SetComputeBufferData(int, const void*, size_t) {}

void GfxDevice::CopyComputeBufferCount(int, int, int) {}

bool IsGfxDevice()
{
    return s_CurrentDevice != nullptr;
}

GfxDevice& GetGfxDevice()
{
    return *s_CurrentDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    s_CurrentDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    return s_RealDevice != nullptr ? *s_RealDevice : *s_CurrentDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice = device;
}
