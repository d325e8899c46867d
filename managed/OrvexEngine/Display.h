#pragma once

// Display: the scripts' view of the device's displays. The static list holds
// one default display (handle 0) until the core reports the screens; the core
// then rebuilds it with RecreateDisplayList and tells scripts in the next
// frame through FireDisplaysUpdated. Objects of an earlier list keep their
// handles.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Display_ExtImpl, void (*)(void*, int32_t*, int32_t*));

class Display final : public zembla::Object
{
    ZEMBLA_CLASS(Display, zembla::Object)
public:
    // Parameterless, result-less.
    class DisplaysUpdatedCallback final : public zembla::MulticastDelegate
    {
        ZEMBLA_CLASS(DisplaysUpdatedCallback, zembla::MulticastDelegate)
    public:
        void Invoke() { InvokeWithArguments(nullptr); }
    };

    void Ctor() { nativeDisplay = nullptr; }
    void Ctor(void* handle) { nativeDisplay = handle; }

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();

    // Called by the core: a new Display per handle, in order.
    static void RecreateDisplayList(zembla::Ref<zembla::Array<void*>> handles);
    static void FireDisplaysUpdated();

    static zembla::Ref<zembla::Array<zembla::Ref<Display>>> get_displays();
    static zembla::Ref<Display> get_main();

    // The native display handle (the system's screen object).
    void* nativeDisplay;

    static zembla::Ref<zembla::Array<zembla::Ref<Display>>> displays;
    static zembla::Ref<Display> mainDisplay;
    static zembla::Ref<DisplaysUpdatedCallback> displaysUpdated;

private:
    // The static constructor's work, done on first use.
    static void EnsureDefaultList();
    static void GetRenderingExtImpl(void* handle, int32_t* width, int32_t* height);
    static void GetSystemExtImpl(void* handle, int32_t* width, int32_t* height);
};
static_assert(ZEMBLA_FIELD_OFFSET(Display, nativeDisplay) == zembla::kObjectHeaderSize,
              "the native handle comes first");
} // namespace OrvexEngine
