#pragma once

// OrvexEngine.iOS.Device: the device generation for scripts.

#include "Platform/Zembla/Object.h"

#include <cstdint>

namespace OrvexEngine::iOS
{
class Device final : public zembla::Object
{
    ZEMBLA_CLASS(Device, zembla::Object)
public:
    // The generation code of the hardware model: a table entry, or 10001,
    // 10002, 10003 for an unknown iPhone, iPad or iPod, else 0.
    static int32_t get_generation();
};
} // namespace OrvexEngine::iOS
