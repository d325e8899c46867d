// The process-wide plugin interface registry and the graphics interface.
#include "Runtime/Gfx/Plugins/PluginInterfaceRegistry.h"

#include <map>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

namespace
{
// Map nodes live under the permanent label.
template <class T> struct PermanentAllocator
{
    // The map rebinds this allocator from its pair type to its own node type, so the alias and the
    // converting constructor below are both needed for InterfaceMap to build.
    typedef T value_type;
    PermanentAllocator() = default;
    template <class U> PermanentAllocator(const PermanentAllocator<U>&) {}
    T* allocate(size_t count)
    {
        return static_cast<T*>(ORVEX_MALLOC_ALIGNED(kMemPermanent, count * sizeof(T), alignof(T)));
    }
    void deallocate(T* pointer, size_t) { ORVEX_FREE(kMemPermanent, pointer); }
    // The allocator holds no state, so memory taken through one instance may be released through
    // another; reporting them equal tells the map so.
    template <class U> bool operator==(const PermanentAllocator<U>&) const { return true; }
};

typedef std::map<PluginInterfaceGUID, void*, std::less<PluginInterfaceGUID>,
                 PermanentAllocator<std::pair<const PluginInterfaceGUID, void*>>>
    InterfaceMap;

InterfaceMap* s_Interfaces = nullptr;

// Gives null both for an unknown identifier and while the map does not exist, so a plugin can ask
// at any time.
void* GetInterface(const PluginInterfaceGUID& guid)
{
    if (s_Interfaces == nullptr)
        return nullptr;
    InterfaceMap::const_iterator it = s_Interfaces->find(guid);
    return it != s_Interfaces->end() ? it->second : nullptr;
}

void RegisterInterface(const PluginInterfaceGUID& guid, void* interface)
{
    // Without the map the call has no effect, so registrations have to come after CreateRegistry
    // has run.
    if (s_Interfaces != nullptr)
        s_Interfaces->emplace(guid, interface);
}

PluginInterfaceRegistry s_Registry = {&GetInterface, &RegisterInterface};

void CreateRegistry(void*)
{
    if (s_Interfaces == nullptr)
        s_Interfaces = ORVEX_NEW(InterfaceMap, kMemPermanent)();
}

void DestroyRegistry(void*)
{
    ORVEX_DELETE(s_Interfaces, kMemPermanent);
}

int GetRenderer()
{
    return kPluginRendererCode;
}

void RegisterDeviceEventCallback(PluginGraphicsDeviceEventCallback callback)
{
    GetGlobalCallbacks().gfxDeviceEvent.Register(callback);
}

void UnregisterDeviceEventCallback(PluginGraphicsDeviceEventCallback callback)
{
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(callback);
}

// The function pointers are null until RegisterGraphicsInterface fills them in at start-up.
PluginGraphicsInterface s_GraphicsInterface = {};

// Fills the table before publishing its address, so whoever finds it by identifier sees complete
// pointers.
void RegisterGraphicsInterface(void*)
{
    s_GraphicsInterface.GetRenderer = &GetRenderer;
    s_GraphicsInterface.RegisterDeviceEventCallback = &RegisterDeviceEventCallback;
    s_GraphicsInterface.UnregisterDeviceEventCallback = &UnregisterDeviceEventCallback;
    RegisterInterface(kPluginGraphicsInterfaceGUID, &s_GraphicsInterface);
}

// Order -1 runs ahead of order 0: the map has to exist when the graphics interface registers
// itself, or that registration would be dropped.
InitAndCleanupRegistration s_RegistryRegistration(&CreateRegistry, &DestroyRegistry, -1);
// No clean-up callback is needed, since the interface is static storage and its map entry goes
// with the map.
InitAndCleanupRegistration s_GraphicsInterfaceRegistration(&RegisterGraphicsInterface, nullptr, 0);
} // namespace

PluginInterfaceRegistry* GetPluginInterfaceRegistry()
{
    return &s_Registry;
}

PluginGraphicsInterface* GetPluginGraphicsInterface()
{
    return &s_GraphicsInterface;
}
