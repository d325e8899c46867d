/*
 * Counts the presses of a canvas button in a field of the behaviour and logs the new total each
 * time.
 */
#include "scripts/Sample/SampleCanvasButton.h"

#include "managed/OrvexEngine/Debug.h"

#include <string>

namespace app_scripts
{
void SampleCanvasButton::Pressed()
{
    // Raised before the text is built, so the first press logs 1.
    ++presses;
    OrvexEngine::Debug::Log(
        zembla::String::FromUtf8((kSampleCanvasButtonPressedLog + std::to_string(presses)).c_str()));
}

void ZemblaDescribe(zembla::ClassBuilder<SampleCanvasButton>& c)
{
    c.Name("", kSampleCanvasButtonClass).Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, SampleCanvasButton, presses, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    // The stored button finds Pressed by this name.
    c.Method<&SampleCanvasButton::Pressed>(kSampleCanvasButtonMethod, zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(SampleCanvasButton);
} // namespace app_scripts
