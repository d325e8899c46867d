#pragma once

// At start: the device's external address from the legacy network layer
// (connect to kNetworkGuid, read the player's external address, disconnect
// within 200 ms), then three requests in turn: the address's location, the
// current weather (logged, with the temperature in degrees Celsius to one
// decimal, from kelvin minus 273.0), and an image keyed by imageKey. A failed
// request, or a reply that is not JSON, logs kLogRequestError and the error
// (or the reply) and the sequence goes on; numbers that do not parse read 0.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class IpLocationWeatherLookup : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(IpLocationWeatherLookup, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    virtual zembla::Ref<zembla::IEnumerator> LookUp();

    // The temperature shown: round-half-to-even((kelvin - 273.0) x 10) / 10,
    // in single precision.
    static float CelsiusFromKelvin(float kelvin);

    zembla::Ref<zembla::String> externalAddress;
    zembla::Ref<zembla::String> ipLocationSecond;
    zembla::Ref<zembla::String> ipLocationFirst;
    zembla::Ref<zembla::String> weatherGroupText1;
    zembla::Ref<zembla::String> weatherText;
    int32_t weatherCondition;
    zembla::Ref<zembla::String> weatherConditionText;
    zembla::Ref<zembla::String> weatherGroupText2;
    zembla::Ref<zembla::String> weatherGroupText3;
    zembla::Ref<zembla::String> imageKey;
};
} // namespace app_scripts
