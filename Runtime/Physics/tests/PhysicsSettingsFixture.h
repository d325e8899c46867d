#pragma once

// Settings records of the physics manager in files of the test writer, with
// the stored type tree of the current or an older form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace physics_test
{
// The stored settings record, laid out by hand so that the engine's writer is
// checked against it rather than trusted.
struct SettingsRecord
{
    float gravity[3] = {0.0f, -9.81f, 0.0f};
    float bounceThreshold = 2.0f;
    float sleepThreshold = 0.005f;
    float contactOffset = 0.01f;
    int32_t solverIterationCount = 6;
    uint8_t queriesHitTriggers = 1;
    uint8_t enableAdaptiveForce = 0;
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);

    std::vector<uint8_t> Bytes(bool bigEndian) const
    {
        std::vector<uint8_t> out;
        for (float value : gravity)
            AppendValue(out, value, bigEndian);
        AppendValue(out, int32_t(0), bigEndian); // the material's file ID
        AppendValue(out, int64_t(0), bigEndian); // and path ID
        AppendValue(out, bounceThreshold, bigEndian);
        AppendValue(out, sleepThreshold, bigEndian);
        AppendValue(out, contactOffset, bigEndian);
        AppendValue(out, solverIterationCount, bigEndian);
        out.push_back(queriesHitTriggers);
        out.push_back(enableAdaptiveForce);
        while (out.size() % 4 != 0)
            out.push_back(0);
        AppendValue(out, static_cast<int32_t>(matrix.size()), bigEndian);
        for (uint32_t row : matrix)
            AppendValue(out, row, bigEndian);
        return out;
    }
};

// How the stored type tree differs from the current one.
enum class StoredTree
{
    kCurrent,
    kOldBounceKey,
    kVersion1,
};

inline void RenameField(TypeTree& tree, const char* from, const char* to)
{
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::strcmp(TypeTreeCursor(&tree, i).Name(), from) == 0)
            tree.SetFieldName(TypeTreeCursor(&tree, i), to);
    }
}

// Reads the record into the manager the way the player loads its settings.
inline void ReadRecord(PhysicsManager& manager, const SettingsRecord& record, bool bigEndian,
                       StoredTree storedTree)
{
    TypeTree tree;
    GenerateTypeTree(manager, tree, 0);
    if (storedTree == StoredTree::kOldBounceKey)
        RenameField(tree, "m_BounceThreshold", "m_BounceTreshold");
    if (storedTree == StoredTree::kVersion1)
    {
        RenameField(tree, "m_QueriesHitTriggers", "m_RaycastsHitTriggers");
        tree.GetNode(0).m_Version = 1;
    }
    SerializedFileDescription description;
    description.bigEndian = bigEndian;
    SerializedFileDescription::Type type;
    type.typeID = PhysicsManager::kClassID;
    type.tree = &tree;
    description.types.push_back(type);
    SerializedFileDescription::Object object;
    object.pathID = 1;
    object.typeID = PhysicsManager::kClassID;
    object.classID = PhysicsManager::kClassID;
    object.bytes = record.Bytes(bigEndian);
    description.objects.push_back(object);

    InMemorySerializedFile memory(WriteSerializedFile(description));
    int result = -1;
    SerializedFile* file = memory.Open(&result);
    ASSERT_EQ(SerializedFile::kInitRead, result);
    bool converted = false;
    file->ReadObject(1, 0, true, nullptr, &converted, manager);
    file->Release();
    EXPECT_EQ(storedTree != StoredTree::kCurrent, converted);
    manager.AwakeAfterLoad(2);
}
} // namespace physics_test
