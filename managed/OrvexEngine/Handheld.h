#pragma once

// OrvexEngine.Handheld: device services of hand-held devices.

#include "Platform/Zembla/Object.h"

namespace OrvexEngine
{
class Handheld final : public zembla::Object
{
    ZEMBLA_CLASS(Handheld, zembla::Object)
public:
    // Plays the system's vibration sound.
    static void Vibrate();
};
} // namespace OrvexEngine
