/*
 * Makes one web request per start and logs its outcome: Start launches ProbeRoutine, which sleeps
 * at its yield until the request ends, and nothing is stored or retried. The remaining code
 * registers the classes.
 */
#include "scripts/sky/WebProbe.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/WWW.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

void WebProbe::Start()
{
    print(JoinTexts({String::FromUtf16(kProbeLogPrefix), get_gameObject()->get_name()}));
    StartCoroutine(ProbeRoutine());
}

Ref<zembla::IEnumerator> WebProbe::ProbeRoutine()
{
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(SkyServiceAddress(kProbeAddress));
    co_yield request;
    // Read after the yield, when the outcome is known; a null error means success, and only then
    // is the reply text logged.
    const Ref<String> error = request->get_error();
    if (!error.IsNull())
        print(JoinTexts({String::FromUtf16(kGaugeErrorLogPrefix), error}));
    else
        print(request->get_text());
}

void ZemblaDescribe(zembla::ClassBuilder<WebProbe>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "WebProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&WebProbe::Start>("Start", kVirtual);
    c.Method<&WebProbe::ProbeRoutine>("ProbeRoutine", kVirtual);
}
ZEMBLA_REGISTER(WebProbe);

// Has no fields or methods to describe; registering the name is what makes the type known to the
// runtime.
void ZemblaDescribe(zembla::ClassBuilder<PlainComponentA>& c)
{
    c.Name("", "PlainComponentA").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(PlainComponentA);

void ZemblaDescribe(zembla::ClassBuilder<PlainComponentB>& c)
{
    c.Name("", "PlainComponentB").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(PlainComponentB);
} // namespace app_scripts
