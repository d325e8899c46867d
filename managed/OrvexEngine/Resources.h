#pragma once

// Resources: the scripts' loads of assets listed in the project's resource
// table by path; TextAsset: the scripts' handle of a text or data asset.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
class TextAsset;
ORVEX_NATIVE_BINDING(Resources_Load, Object* (*)(zembla::String*, zembla::Object*));
ORVEX_NATIVE_BINDING(Resources_UnloadAsset, void (*)(Object*));
ORVEX_NATIVE_BINDING(TextAsset_get_text, zembla::String* (*)(TextAsset*));
ORVEX_NATIVE_BINDING(TextAsset_get_bytes, zembla::Array<uint8_t>* (*)(TextAsset*));

class Resources : public zembla::Object
{
    ZEMBLA_CLASS(Resources, zembla::Object)
public:
    // The first object listed under the path (any letter case) whose handle
    // is an instance of the type, else the first component of the type on a
    // listed game object; null when none. A null type raises
    // NullReferenceException.
    static zembla::Ref<OrvexEngine::Object> Load(zembla::Ref<zembla::String> path,
                                                 zembla::Ref<zembla::Object> type);
    static zembla::Ref<OrvexEngine::Object> Load(zembla::Ref<zembla::String> path)
    {
        return Load(path, zembla::Ref<zembla::Object>(
                              reinterpret_cast<zembla::Object*>(TypeOf<OrvexEngine::Object>())));
    }
    // Load with T's type, cast to T (InvalidCastException on a mismatch).
    template <class T> static zembla::Ref<T> Load(zembla::Ref<zembla::String> path)
    {
        zembla::Ref<OrvexEngine::Object> found =
            Load(path, zembla::Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(TypeOf<T>())));
        return zembla::Ref<T>::FromObject(found.AsObject());
    }
    // A new array of T with each element cast in order; null stays null.
    template <class T>
    static zembla::Array<zembla::Ref<T>>*
    ConvertObjects(zembla::Array<zembla::Ref<OrvexEngine::Object>>* objects)
    {
        if (objects == nullptr)
            return nullptr;
        const int32_t length = objects->Length();
        zembla::Ref<zembla::Array<zembla::Ref<T>>> result = zembla::Array<zembla::Ref<T>>::New(length);
        for (int32_t i = 0; i < length; ++i)
            (*result)[i] = zembla::Ref<T>::FromObject((*objects)[i].AsObject());
        return result.Get();
    }
    // Frees the asset's loaded data; the asset can be loaded again. Null is accepted.
    static void UnloadAsset(zembla::Ref<OrvexEngine::Object> asset);
};

class TextAsset : public Object
{
    ZEMBLA_CLASS(TextAsset, Object)
public:
    // The asset's bytes read as zero-terminated UTF-8 text.
    zembla::Ref<zembla::String> get_text();
    // A copy of the asset's bytes.
    zembla::Ref<zembla::Array<uint8_t>> get_bytes();
    zembla::Ref<zembla::String> ToString() override { return get_text(); }
};
} // namespace OrvexEngine
