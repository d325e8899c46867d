#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <clocale>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Foundation/Threads/ManagedThreadHooks.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingThreadHooks.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"

namespace
{
// What the object model asks of the runtime to keep a native object and its
// managed twin consistent.
class ScriptingObjectBridge final : public IScriptingObjectBridge
{
public:
    uint32_t GCHandleNewPinned(ScriptingObjectPtr object) override
    {
        return ScriptingGCHandleNewPinned(object);
    }
    void GCHandleFree(uint32_t handle) override { ScriptingGCHandleFree(handle); }
    void SetInstanceID(ScriptingObjectPtr object, int32_t instanceID) override
    {
        ScriptingObjectSetInstanceID(object, instanceID);
    }
    void SetCachedPtr(ScriptingObjectPtr object, Object* native) override
    {
        ScriptingObjectSetCachedPtr(object, native);
    }
};

ScriptingObjectBridge s_Bridge;

void MarkManagedObjectsCallback(ScriptingObjectPtr* objects, int32_t count, void* userData)
{
    auto& collector = *static_cast<GenericSlowGarbageCollector*>(userData);
    for (int32_t i = 0; i < count; ++i)
        GenericSlowGarbageCollector::MarkReachable(ScriptingObjectGetInstanceID(objects[i]), collector);
}

// The memory manager needs nothing done while the managed world stands still.
void StopManagedWorld() {}
void StartManagedWorld() {}

// The managed engine objects reachable from the managed statics keep their native objects.
void MarkManagedHeap(GenericSlowGarbageCollector& collector, int32_t maxCount)
{
    ScriptingClassPtr engineObject = GetCommonScriptingClasses().engineObject;
    if (engineObject == nullptr)
        return;
    zembla::LivenessWalk* walk =
        ScriptingLivenessCalculationBegin(engineObject, maxCount, &MarkManagedObjectsCallback, &collector,
                                          &StopManagedWorld, &StartManagedWorld);
    ScriptingLivenessCalculationFromStatics(walk);
    ScriptingLivenessCalculationEnd(walk);
}
} // namespace

bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int argc,
                                const char* argv[])
{
    RegisterAllNativeBindings();
    zembla_set_unhandled_exception_policy(0);
    zembla_set_command_line(argc, argv);
    zembla_set_config_dir(configFolder);
    zembla_set_data_dir(dataFolder);

    std::setlocale(LC_ALL, "");
    // Numbers are printed and parsed with a decimal point whatever the environment says.
    std::setlocale(LC_NUMERIC, "C");
    if (zembla_init("ZEMBLA Root Domain", "v2.0.50727") == nullptr)
        return false;
    SetScriptingObjectBridge(&s_Bridge);
    SetManagedHeapMarker(&MarkManagedHeap);
    // Job workers and the loading thread started from here on attach for their whole life.
    InstallScriptingThreadHooks();
    return true;
}

void ShutdownScriptingRuntime()
{
    SetLogPreprocessCallback(nullptr);
    SetScriptingObjectBridge(nullptr);
    SetManagedHeapMarker(nullptr);
    // The engine threads that attached have ended by now (the player stops them first).
    SetManagedThreadHooks(nullptr);
    // The last collection runs the finalizers of what scripts dropped (their
    // coroutine handles give back the native records they hold).
    // Then every other finalizer: what statics still hold owns native
    // records too (a scene controller's curves, for one).
    if (zembla_get_domain() != nullptr)
    {
        zembla_gc_collect();
        zembla_gc_finalize_all();
    }
    zembla_cleanup();
}
