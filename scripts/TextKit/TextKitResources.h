#pragma once

// Loading the kit's assets from the application's resources by name.

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Resources.h"

namespace text_kit
{
// The resource of the path when it is of class T (or derives from it), else null.
template <class T> zembla::Ref<T> LoadKitResource(const char* path)
{
    zembla::Ref<OrvexEngine::Object> loaded = OrvexEngine::Resources::Load(
        zembla::String::FromUtf8(path),
        zembla::Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>())));
    if (loaded == nullptr ||
        !zembla::ClassIsSubclassOf(loaded->GetManagedClass(), zembla::ClassOf<T>(), true))
        return nullptr;
    return zembla::Ref<T>::FromObjectUnchecked(loaded.AsObject());
}
} // namespace text_kit
