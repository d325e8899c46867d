/*
 * Runs three web requests one after another in a single coroutine: a lookup by external address, a
 * weather reply and an image. A request error or a reply without a JSON tree is logged and the
 * sequence moves on to the next request. Parsed values land in public fields, which keep their
 * previous contents when their request fails. The weather address does not depend on the location
 * result; the order only serialises the requests.
 */
#include "scripts/sky/IpLocationWeatherLookup.h"

#include <cmath>

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Network/Network.h"
#include "managed/OrvexEngine/Network/NetworkTypes.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/WWW.h"
#include "scripts/json/JsonTree.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"

namespace app_scripts
{
using OrvexEngine::WWW;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr int32_t kDisconnectTimeout = 200;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

// Both a null and an empty error text count as success.
bool Failed(const Ref<WWW>& request)
{
    const Ref<String> error = request->get_error();
    return !error.IsNull() && error->get_Length() > 0;
}

// The reply as a JSON tree; null when the parser builds no node from it (or
// gives up on it), which the lookup logs as a failed request.
Ref<JsonValueNode> ParseReply(const Ref<String>& text)
{
    // Only managed exceptions become a null node; any other C++ exception passes through to the
    // caller.
    try
    {
        return JsonTree::Parse(text);
    }
    catch (const zembla::ManagedThrow&)
    {
        return Ref<JsonValueNode>();
    }
}

Ref<String> ChildText(const Ref<JsonValueNode>& node, std::u16string_view key)
{
    return node->GetChild(Text(key))->GetText();
}
} // namespace

void IpLocationWeatherLookup::Start()
{
    StartCoroutine_Auto(LookUp());
}

// Rounds to one decimal by scaling to tenths: 300.26 becomes 272.6 tenths, then 273, then 27.3. A
// tie goes to the even tenth: 273.25 gives 2.5 tenths, then 2, then 0.2.
float IpLocationWeatherLookup::CelsiusFromKelvin(float kelvin)
{
    const float tenths = (kelvin - 273.0f) * 10.0f;
    // The library's rounding: to nearest, ties to even, on the product as a double.
    return static_cast<float>(std::nearbyint(static_cast<double>(tenths))) / 10.0f;
}

Ref<zembla::IEnumerator> IpLocationWeatherLookup::LookUp()
{
    const Ref<String> error = Text(kLogRequestError);

    OrvexEngine::Network::Connect(Text(kNetworkGuid), String::Empty());
    (void)OrvexEngine::Network::get_player();
    // Read between connecting and disconnecting with no yield in between, so it is whatever the
    // engine reports at that moment.
    externalAddress = OrvexEngine::NetworkPlayer::get_externalIP();
    OrvexEngine::Network::Disconnect(kDisconnectTimeout);

    Ref<WWW> location =
        zembla::New<WWW>(String::Concat(SkyServiceAddress(kIpLocationUrlPrefix), externalAddress));
    // Three outcomes follow: request error, unparsable reply, or usable tree. The root declared in
    // the else-if condition is still in scope in the final else, so the reply is parsed only once.
    co_yield location;
    if (Failed(location))
        print(String::Concat(error, location->get_error()));
    else if (const Ref<JsonValueNode> root = ParseReply(location->get_text()); root.IsNull())
        print(String::Concat(error, location->get_text()));
    else
    {
        ipLocationFirst = ChildText(root, kIpLocationKeyFirst);
        ipLocationSecond = ChildText(root, kIpLocationKeySecond);
    }

    Ref<WWW> weather = zembla::New<WWW>(SkyServiceAddress(kWeatherUrl));
    co_yield weather;
    if (Failed(weather))
        print(String::Concat(error, weather->get_error()));
    else if (const Ref<JsonValueNode> root = ParseReply(weather->get_text()); root.IsNull())
        print(String::Concat(error, weather->get_text()));
    else
    {
        // The raw reply is logged before any field is taken from it, so it is in the log even if a
        // later read throws. Such an exception ends the coroutine: fields already assigned stay,
        // and the image is not requested.
        print(weather->get_text());
        const Ref<JsonValueNode> group = root->GetChild(Text(kWeatherKeyGroup));
        // kPlaceTag and kDetailTag serve as JSON keys here, so changing either constant changes
        // what is read from the weather reply.
        weatherGroupText1 = ChildText(group, kPlaceTag);
        weatherText = ChildText(root, kDetailTag);
        const float kelvin =
            ParseSingleOrZero(ChildText(root->GetChild(Text(kWeatherKeyMain)), kWeatherKeyTemperature));
        // The Celsius figure is only printed; no field stores it. A kelvin value of 0 shows up in
        // the log as -273.
        const float celsius = CelsiusFromKelvin(kelvin);
        // Only the first condition is used; further elements of the list are ignored.
        const Ref<JsonValueNode> condition = root->GetChild(Text(kWeatherKeyConditions))->GetAt(0);
        weatherCondition = ParseInt32OrZero(ChildText(condition, kWeatherKeyConditionCode));
        weatherConditionText = ChildText(condition, kWeatherKeyConditionText);
        weatherGroupText2 = ChildText(group, kWeatherKeyGroupText2);
        weatherGroupText3 = ChildText(group, kWeatherKeyGroupText3);
        print(zembla::SingleToString(celsius));
        print(String::Concat(Text(kLogWeatherGroupText2), weatherGroupText2));
        print(String::Concat(Text(kLogWeatherGroupText3), weatherGroupText3));
    }

    // imageKey is read here, after the first two requests have finished, so a value assigned while
    // they run still counts.
    Ref<WWW> image =
        zembla::New<WWW>(JoinTexts({SkyServiceAddress(kImageUrlPrefix), imageKey, Text(kImageUrlSuffix)}));
    co_yield image;
    if (Failed(image))
        print(String::Concat(error, image->get_error()));
    else
        (void)image->get_texture();
}

// CelsiusFromKelvin is left out of this description, so it can be called from C++ but not by its
// registered name.
void ZemblaDescribe(zembla::ClassBuilder<IpLocationWeatherLookup>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "IpLocationWeatherLookup").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, externalAddress, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, ipLocationSecond, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, ipLocationFirst, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, weatherGroupText1, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, weatherText, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, weatherCondition, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, weatherConditionText, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, weatherGroupText2, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, weatherGroupText3, kPublic);
    ZEMBLA_FIELD(c, IpLocationWeatherLookup, imageKey, kPublic);
    c.Method<&IpLocationWeatherLookup::Start>("Start", kVirtual);
    c.Method<&IpLocationWeatherLookup::LookUp>("LookUp", kVirtual);
}
ZEMBLA_REGISTER(IpLocationWeatherLookup);
} // namespace app_scripts
