#include "Runtime/iOS/Device/DeviceServices.h"

#include "Platform/iOS/UIKit/IdleTimer.h"

float GetScreenDpi()
{
    // The stand-in device reports no hardware model, so its generation is not
    // recognised and its density is unknown.
    return 0.0f;
}

bool IsIdleTimerEnabled() { return !ios::IsIdleTimerDisabled(); }

void SetIdleTimerEnabled(bool enabled) { ios::SetIdleTimerDisabled(!enabled); }
