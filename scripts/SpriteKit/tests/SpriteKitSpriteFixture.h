/*
 * Builds sprite entries in memory and runs each test on a script world with a replaced graphics
 * device. A test makes entries with QuadSprite or TriangleSprite, adjusts their collider or
 * physics fields, and hands them to NewCollection, which puts them on a component in the world.
 * The device must be installed before the resources and the world are made, and teardown runs in
 * the opposite order.
 */
#pragma once

// A script world with a recording device and a small collection of sprite
// entries for the sprite-kind tests: quads of 32 x 32 texels at 0.01 units
// per texel, a triangle, and collider data on request.

#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/tests/KitArrays.h"
#include "scripts/SpriteKit/tests/KitTestResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sprite_kit_test
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

// A quad with its corner at the origin over the UV rectangle (u0, 0) to (u0 + 0.5, 1).
inline zembla::Ref<sprite_kit::zorpSpriteEntry> QuadSprite(const char* name, float u0 = 0.0f)
{
    zembla::Ref<sprite_kit::zorpSpriteEntry> entry = zembla::New<sprite_kit::zorpSpriteEntry>();
    entry->spriteName = zembla::String::FromUtf8(name);
    entry->unitsPerTexel = Vector2(0.01f, 0.01f);
    // Centre first, then full size: 32 texels at 0.01 give 0.32, and half of that is 0.16.
    entry->fullBox = ArrayOf<Vector3>({Vector3(0.16f, 0.16f, 0.0f), Vector3(0.32f, 0.32f, 0.0f)});
    entry->trimmedBox = ArrayOf<Vector3>({Vector3(0.16f, 0.16f, 0.0f), Vector3(0.32f, 0.32f, 0.0f)});
    // The corners run along x first and then y, so index 3 is the one farthest from the origin.
    entry->meshPositions = ArrayOf<Vector3>(
        {Vector3(0, 0, 0), Vector3(0.32f, 0, 0), Vector3(0, 0.32f, 0), Vector3(0.32f, 0.32f, 0)});
    entry->meshUVs = ArrayOf<Vector2>(
        {Vector2(u0, 0.0f), Vector2(u0 + 0.5f, 0.0f), Vector2(u0, 1.0f), Vector2(u0 + 0.5f, 1.0f)});
    entry->meshNormals = zembla::Array<Vector3>::New(0);
    entry->meshTangents = zembla::Array<OrvexEngine::Vector4>::New(0);
    entry->colliderKind = sprite_kit::zorpColliderKind::Unset;
    return entry;
}

inline zembla::Ref<sprite_kit::zorpSpriteEntry> TriangleSprite(const char* name)
{
    // Only the mesh is replaced. The boxes, the texel size and the unset collider remain those of
    // the quad.
    zembla::Ref<sprite_kit::zorpSpriteEntry> entry = QuadSprite(name);
    entry->meshPositions = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(0.32f, 0, 0), Vector3(0, 0.32f, 0)});
    entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)});
    entry->meshTriangles = ArrayOf<int32_t>({0, 2, 1});
    entry->nonQuadGeometry = 1;
    return entry;
}

class SpriteKindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Null when no device was set, so TearDown restores exactly the earlier state.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_Table = std::make_unique<KitResources>();
        m_World = std::make_unique<script_world::ScriptWorld>();
    }
    void TearDown() override
    {
        // The world goes first, while the resources and the device its objects may use still
        // exist. The recording device itself lives on until the fixture is destroyed, after it has
        // been swapped out.
        m_World.reset();
        m_Table.reset();
        SetGfxDevice(m_PreviousDevice);
    }

    sprite_kit::zorpSpriteCollectionData*
    NewCollection(std::vector<zembla::Ref<sprite_kit::zorpSpriteEntry>> entries)
    {
        sprite_kit::zorpSpriteCollectionData* data =
            m_World->AddScript<sprite_kit::zorpSpriteCollectionData>(m_World->NewObject("Atlas"));
        data->collectionName = zembla::String::FromUtf8("Atlas");
        // The array holds the caller's entry objects in the given order, so positions in the list
        // are the sprite indices.
        data->entries = zembla::Array<zembla::Ref<sprite_kit::zorpSpriteEntry>>::New(
            static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            (*data->entries)[static_cast<int32_t>(i)] = entries[i];
        return data;
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<KitResources> m_Table;
    std::unique_ptr<script_world::ScriptWorld> m_World;
};
} // namespace sprite_kit_test
