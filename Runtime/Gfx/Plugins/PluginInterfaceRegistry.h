#pragma once

#include <cstdint>

// Native rendering plugins reach engine services through interfaces named by
// 128-bit identifiers. The registry is created at start-up (before the
// ordinary start-up callbacks) and freed at clean-up; it is filled and read
// on the main thread.
struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;

    bool operator<(const PluginInterfaceGUID& other) const
    {
        return high != other.high ? high < other.high : low < other.low;
    }
    bool operator==(const PluginInterfaceGUID& other) const { return high == other.high && low == other.low; }
};

// The two-function table handed to plugins.
struct PluginInterfaceRegistry
{
    // The registered pointer, or null for an unknown identifier.
    void* (*GetInterface)(const PluginInterfaceGUID& guid);
    // Adds the pair unless the identifier is registered already (its first
    // registration is kept).
    void (*RegisterInterface)(const PluginInterfaceGUID& guid, void* interface);
};

PluginInterfaceRegistry* GetPluginInterfaceRegistry();

// Graphics device events as plugins see them.
typedef void (*PluginGraphicsDeviceEventCallback)(int eventType);

// The graphics interface: the renderer code and the device-event callbacks.
struct PluginGraphicsInterface
{
    int (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(PluginGraphicsDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(PluginGraphicsDeviceEventCallback callback);
};

inline constexpr PluginInterfaceGUID kPluginGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ULL,
                                                                     0x8C5AD4926EB17B11ULL};
// The renderer code plugins are told.
inline constexpr int kPluginRendererCode = 4;

PluginGraphicsInterface* GetPluginGraphicsInterface();
