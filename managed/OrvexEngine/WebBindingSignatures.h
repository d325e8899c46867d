#pragma once

// The native callbacks behind the managed WWW and Application.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
class WWW;
class Texture2D;

ORVEX_NATIVE_BINDING(WWW_InitWWW, void (*)(WWW*, zembla::String*, zembla::Array<uint8_t>*,
                                           zembla::Array<zembla::Ref<zembla::String>>*));
ORVEX_NATIVE_BINDING(WWW_DestroyWWW, void (*)(WWW*, bool));
ORVEX_NATIVE_BINDING(WWW_get_isDone, bool (*)(WWW*));
ORVEX_NATIVE_BINDING(WWW_get_progress, float (*)(WWW*));
ORVEX_NATIVE_BINDING(WWW_get_error, zembla::String* (*)(WWW*));
ORVEX_NATIVE_BINDING(WWW_get_responseHeadersString, zembla::String* (*)(WWW*));
ORVEX_NATIVE_BINDING(WWW_get_bytes, zembla::Array<uint8_t>* (*)(WWW*));
ORVEX_NATIVE_BINDING(WWW_GetTexture, Texture2D* (*)(WWW*, bool));

ORVEX_NATIVE_BINDING(Application_get_isPlaying, bool (*)());
ORVEX_NATIVE_BINDING(Application_get_isEditor, bool (*)());
ORVEX_NATIVE_BINDING(Application_get_platform, int32_t (*)());
ORVEX_NATIVE_BINDING(Application_CaptureScreenshot, void (*)(zembla::String*, int32_t));
ORVEX_NATIVE_BINDING(Application_get_dataPath, zembla::String* (*)());
ORVEX_NATIVE_BINDING(Application_get_persistentDataPath, zembla::String* (*)());
ORVEX_NATIVE_BINDING(Application_OpenURL, void (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Application_set_targetFrameRate, void (*)(int32_t));
ORVEX_NATIVE_BINDING(Application_SetLogCallbackDefined, void (*)(bool));
ORVEX_NATIVE_BINDING(Application_get_internetReachability, int32_t (*)());
} // namespace OrvexEngine
