#pragma once

// Handheld: services of a hand-held device for scripts.

#include "Platform/Zembla/Object.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Handheld_Vibrate, void (*)());

class Handheld : public zembla::Object
{
    ZEMBLA_CLASS(Handheld, zembla::Object)
public:
    // Plays the system's vibration sound.
    static void Vibrate();
};
} // namespace OrvexEngine
