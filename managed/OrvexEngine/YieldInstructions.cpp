/*
 * Forwards the managed coroutine and asynchronous-operation handles to native functions, and
 * describes their classes to the zembla runtime. Each forwarding method owns a static binding slot
 * naming a managed signature, calls through it with the managed object as first argument, and
 * converts the result where the native type differs from the managed one. The finalizers in the
 * header end in two of these forwarders, ReleaseCoroutine and InternalDestroy, so those also run
 * on objects that scripts have already dropped. The describe functions supply names, images, flags
 * and instance fields, and the registrations hand the classes to the runtime.
 */
#include "managed/OrvexEngine/YieldInstructions.h"

namespace OrvexEngine
{
void Coroutine::ReleaseCoroutine()
{
    // The slot is static, so it outlives the call and is shared by all coroutines. constinit
    // demands constant initialisation, so no call pays for a guard or depends on start-up order.
    static constinit zembla::BindingSlot<Coroutine_ReleaseCoroutine::Function> s_Binding{
        "OrvexEngine.Coroutine::ReleaseCoroutine()"};
    s_Binding(this);
}

void AsyncOperation::InternalDestroy()
{
    static constinit zembla::BindingSlot<AsyncOperation_InternalDestroy::Function> s_Binding{
        "OrvexEngine.AsyncOperation::InternalDestroy()"};
    s_Binding(this);
}

bool AsyncOperation::get_isDone()
{
    static constinit zembla::BindingSlot<AsyncOperation_get_isDone::Function> s_Binding{
        "OrvexEngine.AsyncOperation::get_isDone()"};
    // The binding answers with a 32-bit integer, not a C++ bool; comparing with zero maps every
    // non-zero answer to true.
    return s_Binding(this) != 0;
}

float AsyncOperation::get_progress()
{
    static constinit zembla::BindingSlot<AsyncOperation_get_progress::Function> s_Binding{
        "OrvexEngine.AsyncOperation::get_progress()"};
    return s_Binding(this);
}

int32_t AsyncOperation::get_priority()
{
    static constinit zembla::BindingSlot<AsyncOperation_get_priority::Function> s_Binding{
        "OrvexEngine.AsyncOperation::get_priority()"};
    return s_Binding(this);
}

void AsyncOperation::set_priority(int32_t priority)
{
    // The parameter type is part of the name, spelled as the managed type System.Int32, not as
    // int32_t.
    static constinit zembla::BindingSlot<AsyncOperation_set_priority::Function> s_Binding{
        "OrvexEngine.AsyncOperation::set_priority(System.Int32)"};
    s_Binding(this, priority);
}

bool AsyncOperation::get_allowSceneActivation()
{
    static constinit zembla::BindingSlot<AsyncOperation_get_allowSceneActivation::Function> s_Binding{
        "OrvexEngine.AsyncOperation::get_allowSceneActivation()"};
    return s_Binding(this) != 0;
}

void AsyncOperation::set_allowSceneActivation(bool allow)
{
    static constinit zembla::BindingSlot<AsyncOperation_set_allowSceneActivation::Function> s_Binding{
        "OrvexEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)"};
    // Passes exactly 1 or 0, since the binding's parameter is a 32-bit integer.
    s_Binding(this, allow ? 1 : 0);
}

zembla::Ref<OrvexEngine::Object> AssetBundleCreateRequest::get_assetBundle()
{
    static constinit zembla::BindingSlot<AssetBundleCreateRequest_get_assetBundle::Function> s_Binding{
        "OrvexEngine.AssetBundleCreateRequest::get_assetBundle()"};
    // The binding returns a raw object pointer; it is wrapped here so that callers hold a Ref. A
    // null pointer means there is no bundle yet.
    return zembla::Ref<OrvexEngine::Object>(s_Binding(this));
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    static constinit zembla::BindingSlot<AssetBundleCreateRequest_DisableCompatibilityChecks::Function>
        s_Binding{"OrvexEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()"};
    s_Binding(this);
}

// Adds no field of its own: the native pointer is inherited and is described with AsyncOperation.
void ZemblaDescribe(zembla::ClassBuilder<AssetBundleCreateRequest>& c)
{
    c.Name("OrvexEngine", "AssetBundleCreateRequest")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(AssetBundleCreateRequest);

void ZemblaDescribe(zembla::ClassBuilder<YieldInstruction>& c)
{
    c.Name("OrvexEngine", "YieldInstruction").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<WaitForSeconds>& c)
{
    c.Name("OrvexEngine", "WaitForSeconds").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, WaitForSeconds, m_Seconds, zembla::kFieldAttrPrivate);
}
void ZemblaDescribe(zembla::ClassBuilder<WaitForFixedUpdate>& c)
{
    c.Name("OrvexEngine", "WaitForFixedUpdate").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<WaitForEndOfFrame>& c)
{
    c.Name("OrvexEngine", "WaitForEndOfFrame").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Coroutine>& c)
{
    c.Name("OrvexEngine", "Coroutine")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, Coroutine, m_Ptr, zembla::kFieldAttrPrivate);
}
void ZemblaDescribe(zembla::ClassBuilder<AsyncOperation>& c)
{
    // Not sealed, unlike Coroutine, because AssetBundleCreateRequest derives from it.
    c.Name("OrvexEngine", "AsyncOperation").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, AsyncOperation, m_Ptr, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(YieldInstruction);
ZEMBLA_REGISTER(WaitForSeconds);
ZEMBLA_REGISTER(WaitForFixedUpdate);
ZEMBLA_REGISTER(WaitForEndOfFrame);
ZEMBLA_REGISTER(Coroutine);
ZEMBLA_REGISTER(AsyncOperation);
} // namespace OrvexEngine
