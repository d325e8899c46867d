#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <cstdio>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/MonoManager.h"

namespace
{
[[noreturn]] void RaiseFromImage(ScriptingImagePtr image, const char* namespaze, const char* name,
                                 const char* format, va_list args) __attribute__((format(printf, 4, 0)));

[[noreturn]] void RaiseFromImage(ScriptingImagePtr image, const char* namespaze, const char* name,
                                 const char* format, va_list args)
{
    char message[kScriptingExceptionMessageSize];
    std::vsnprintf(message, sizeof(message), format, args);
    zembla::Exception* exception = zembla_exception_from_name_msg(image, namespaze, name, message);
    if (exception == nullptr)
        exception = zembla_exception_from_name_msg(zembla_get_corlib(), "System", "Exception", message);
    zembla_raise_exception(exception);
}
} // namespace

void RaiseManagedException(const char* namespaze, const char* name, const char* format, va_list args)
{
    RaiseFromImage(zembla_get_corlib(), namespaze, name, format, args);
}

void RaiseOrvexException(const char* format, ...)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingImagePtr image =
        manager != nullptr && manager->GetAssemblyCount() > 0 ? manager->GetAssemblyImage(0) : nullptr;
    va_list args;
    va_start(args, format);
    RaiseFromImage(image, "OrvexEngine", "OrvexException", format, args);
}

#define ORVEX_DEFINE_RAISER(Function, Namespace, Name)                                                       \
    void Function(const char* format, ...)                                                                   \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        RaiseManagedException(Namespace, Name, format, args);                                                \
    }

ORVEX_DEFINE_RAISER(RaiseOutOfRangeException, "System", "IndexOutOfRangeException")
ORVEX_DEFINE_RAISER(RaiseNullReferenceExceptionFormat, "System", "NullReferenceException")
ORVEX_DEFINE_RAISER(RaiseArgumentException, "System", "ArgumentException")
ORVEX_DEFINE_RAISER(RaiseSecurityException, "System.Security", "SecurityException")
#undef ORVEX_DEFINE_RAISER

void RaiseNullReferenceException(ScriptingObjectPtr)
{
    RaiseNullReferenceExceptionFormat("%s", "");
}

// ---- GC handles, threads, collection ------------------------------------------

ScriptingGCHandle ScriptingGCHandleNewPinned(ScriptingObjectPtr object)
{
    return zembla_gchandle_new(ToManagedObject(object), true);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return FromManagedObject(zembla_gchandle_get_target(handle));
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    zembla_gchandle_free(handle);
}

ScriptingDomainPtr ScriptingGetDomain()
{
    return zembla_get_domain();
}

ScriptingThreadPtr ScriptingThreadCurrent()
{
    return zembla_thread_current();
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain)
{
    return zembla_thread_attach(domain);
}

void ScriptingThreadDetach(ScriptingThreadPtr thread)
{
    zembla_thread_detach(thread);
}

void ScriptingCollectGarbage()
{
    zembla_gc_collect();
}

zembla::LivenessWalk* ScriptingLivenessCalculationBegin(ScriptingClassPtr filter, int32_t maxCount,
                                                        ScriptingLivenessCallback callback, void* userData,
                                                        ScriptingWorldCallback stopWorld,
                                                        ScriptingWorldCallback startWorld)
{
    return zembla_liveness_calculation_begin(filter, maxCount,
                                             reinterpret_cast<ZemblaLivenessCallback>(callback), userData,
                                             stopWorld, startWorld);
}

void ScriptingLivenessCalculationFromStatics(zembla::LivenessWalk* walk)
{
    zembla_liveness_calculation_from_statics(walk);
}

void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, zembla::LivenessWalk* walk)
{
    zembla_liveness_calculation_from_root(ToManagedObject(root), walk);
}

void ScriptingLivenessCalculationEnd(zembla::LivenessWalk* walk)
{
    zembla_liveness_calculation_end(walk);
}
