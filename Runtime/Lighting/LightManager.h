#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Lighting/SharedLightData.h"

class Light;

// A light's place in the light manager's list. Each light component embeds
// one and keeps lightData on its current shared record; owner is the
// component (null for records that tests list by hand).
struct ListElement
{
    ListElement* prev = nullptr;
    ListElement* next = nullptr;
    Light* owner = nullptr;
    const SharedLightData* lightData = nullptr;

    bool IsListed() const { return next != nullptr; }
};

// Every enabled light of the running scenes, in the order in which they were
// last enabled: a circular doubly linked list through the lights' own nodes,
// closed by a sentinel. One process-wide list, made when the render-settings
// class initialises and deleted at its clean-up.
//
// Main thread only.
class LightManager
{
public:
    class Iterator
    {
    public:
        explicit Iterator(const ListElement* node) : m_Node(node) {}
        const ListElement& operator*() const { return *m_Node; }
        const ListElement* operator->() const { return m_Node; }
        Iterator& operator++()
        {
            m_Node = m_Node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Node != other.m_Node; }

    private:
        const ListElement* m_Node;
    };

    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // The process-wide list; a second Create keeps the list there is.
    // Destroy unlinks the lights still listed.
    static void Create();
    static void Destroy();

    // Appends the node, unlinking it first when it is listed already.
    void AddLight(ListElement& node);
    // Unlinks the node when it is listed.
    void RemoveLight(ListElement& node);
    // Unlinks every node.
    void Clear();

    Iterator begin() const { return Iterator(m_Sentinel.next); }
    Iterator end() const { return Iterator(&m_Sentinel); }
    bool IsEmpty() const { return m_Sentinel.next == &m_Sentinel; }
    size_t GetLightCount() const { return m_Count; }

private:
    ListElement m_Sentinel;
    size_t m_Count = 0;
};

// Null before LightManager::Create and after LightManager::Destroy.
LightManager* GetLightManagerPtr();
// The list, made on first use where the class start-up has not made it.
LightManager& GetLightManager();

// The type-specific part of the light filter: a point light needs a range of
// at least 1e-8, a spot light a range and a spot angle of at least 0.001.
bool IsLightValid(const SharedLightData& light);
// Whether a light takes part in a camera's lighting at all: not an area
// light, not baked only once lightmapped, sharing a layer with the camera,
// an intensity of at least 0.001, and valid.
bool IsLightUsable(const SharedLightData& light, uint32_t cameraCullingMask);

// The main light among directional lights: the greatest luminance, counted
// sixteen times when the light casts shadows, never a light of render mode 2;
// the first of equals wins. -1 when none qualifies.
int ChooseMainLight(const SharedLightData* const* lights, size_t count);

// One pass over the list: the usable lights for the camera's culling mask
// split into directional and local (spot and point) lights, each local light
// with its bounding sphere (position and radius) and its shadow flag (1 when
// it casts shadows). A light of an unknown type logs "Unsupported light type"
// and is skipped. The outputs are appended to.
void GatherSceneLights(dynamic_array<const SharedLightData*>& localLights,
                       dynamic_array<const SharedLightData*>& directionalLights,
                       dynamic_array<Vector4f>& spheres, dynamic_array<uint8_t>& shadowFlags,
                       uint32_t cameraCullingMask);

// The brightest directional light of the list by the main-light rule (of the
// usable ones, with a mask of all layers, when requireUsable); null when there
// is none. Only lights with a component take part.
Light* FindBrightestDirectionalLight(bool requireUsable);
