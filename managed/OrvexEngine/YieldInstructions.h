#pragma once

// What a coroutine may yield to suspend itself, and the handles of native
// coroutines and background operations. The native scheduler reads the first
// field after the object header of WaitForSeconds (the seconds), Coroutine
// and AsyncOperation (the native pointer).

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "managed/OrvexEngine/Object.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
class YieldInstruction : public zembla::Object
{
    ZEMBLA_CLASS(YieldInstruction, zembla::Object)
};

class WaitForSeconds : public YieldInstruction
{
    ZEMBLA_CLASS(WaitForSeconds, YieldInstruction)
public:
    void Ctor(float seconds) { m_Seconds = seconds; }
    float m_Seconds;
};
static_assert(ZEMBLA_FIELD_OFFSET(WaitForSeconds, m_Seconds) == zembla::kObjectHeaderSize,
              "the seconds come first");

class WaitForFixedUpdate : public YieldInstruction
{
    ZEMBLA_CLASS(WaitForFixedUpdate, YieldInstruction)
};

class WaitForEndOfFrame : public YieldInstruction
{
    ZEMBLA_CLASS(WaitForEndOfFrame, YieldInstruction)
};

class Coroutine;
ORVEX_NATIVE_BINDING(Coroutine_ReleaseCoroutine, void (*)(Coroutine*));

class Coroutine : public YieldInstruction
{
    ZEMBLA_CLASS(Coroutine, YieldInstruction)
public:
    void Finalize() { ReleaseCoroutine(); }
    void ReleaseCoroutine();

    void* m_Ptr; // the native coroutine record
};
static_assert(ZEMBLA_FIELD_OFFSET(Coroutine, m_Ptr) == zembla::kObjectHeaderSize,
              "the native pointer comes first");

class AsyncOperation;
ORVEX_NATIVE_BINDING(AsyncOperation_InternalDestroy, void (*)(AsyncOperation*));
ORVEX_NATIVE_BINDING(AsyncOperation_get_isDone, int32_t (*)(AsyncOperation*));
ORVEX_NATIVE_BINDING(AsyncOperation_get_progress, float (*)(AsyncOperation*));
ORVEX_NATIVE_BINDING(AsyncOperation_get_priority, int32_t (*)(AsyncOperation*));
ORVEX_NATIVE_BINDING(AsyncOperation_set_priority, void (*)(AsyncOperation*, int32_t));
ORVEX_NATIVE_BINDING(AsyncOperation_get_allowSceneActivation, int32_t (*)(AsyncOperation*));
ORVEX_NATIVE_BINDING(AsyncOperation_set_allowSceneActivation, void (*)(AsyncOperation*, int32_t));

// Holds one reference on the native operation; the finalizer drops it.
class AsyncOperation : public YieldInstruction
{
    ZEMBLA_CLASS(AsyncOperation, YieldInstruction)
public:
    void Finalize() { InternalDestroy(); }
    void InternalDestroy();
    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t priority);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool allow);

    void* m_Ptr; // the native operation
};
static_assert(ZEMBLA_FIELD_OFFSET(AsyncOperation, m_Ptr) == zembla::kObjectHeaderSize,
              "the native pointer comes first");

class AssetBundle;
class AssetBundleCreateRequest;
ORVEX_NATIVE_BINDING(AssetBundleCreateRequest_get_assetBundle, Object* (*)(AssetBundleCreateRequest*));
ORVEX_NATIVE_BINDING(AssetBundleCreateRequest_DisableCompatibilityChecks,
                     void (*)(AssetBundleCreateRequest*));

// The handle of an asset-bundle load.
class AssetBundleCreateRequest : public AsyncOperation
{
    ZEMBLA_CLASS(AssetBundleCreateRequest, AsyncOperation)
public:
    // The loaded bundle; null while there is none.
    zembla::Ref<OrvexEngine::Object> get_assetBundle();
    void DisableCompatibilityChecks();
};
} // namespace OrvexEngine
