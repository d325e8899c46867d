#pragma once

// What the demo scene's test and the load benchmark share: every live object
// of a script class, kit settings that give new texts a font, and the end of
// the rising counters the spawners made.

#include "managed/OrvexEngine/Object.h"
#include "scripts/TextKit/Demos/TextKitRisingCounters.h"
#include "scripts/TextKit/TextKitStyles.h"

#include <vector>

namespace text_kit::testing
{
template <class T> std::vector<T*> AllOf()
{
    std::vector<T*> found;
    // The array the search makes holds the type asked for.
    auto* objects = reinterpret_cast<zembla::Array<zembla::Ref<T>>*>(
        OrvexEngine::Object::FindObjectsOfType(OrvexEngine::TypeOf<T>()));
    for (int32_t i = 0; objects != nullptr && i < objects->Length(); ++i)
        found.push_back((*objects)[i].Get());
    return found;
}

// New settings whose default font is the given one; the caller destroys them.
inline zembla::Ref<TextKitSettings> SettingsWithFont(zembla::Ref<TextKitFontAsset> font)
{
    zembla::Ref<OrvexEngine::ScriptableObject> created =
        OrvexEngine::ScriptableObject::CreateInstanceFromType(zembla::Ref<zembla::Object>(
            reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<TextKitSettings>())));
    zembla::Ref<TextKitSettings> settings = zembla::Ref<TextKitSettings>::FromObject(created.AsObject());
    if (settings != nullptr)
        settings->m_defaultTypeface = font;
    return settings;
}

// Every rising counter's object and its counting object, destroyed.
inline void DestroyRisingCounters()
{
    for (TextKitRisingCounter* counter : AllOf<TextKitRisingCounter>())
    {
        OrvexEngine::Object::DestroyImmediate(counter->m_counterObject.Get());
        OrvexEngine::Object::DestroyImmediate(counter->get_gameObject());
    }
}
} // namespace text_kit::testing
