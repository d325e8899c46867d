// Writes the fuzzer's seed corpus: the test fixtures in every version, byte
// order and tree form, and an older layout that takes the converting read.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"
#include "Testing/ObjectModel/PersistentFixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // The corpus folder is made here (the suite's corpus step and `make fuzz` name a new one).
    std::filesystem::create_directories(argv[1]);
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    const std::string folder = argv[1];
    bool ok = true;
    for (uint32_t version : {15u, 14u, 13u, 12u, 11u, 10u, 9u, 8u, 6u, 3u, 2u})
        for (bool bigEndian : {false, true})
            for (bool trees : {false, true})
            {
                SampleFixture fixture(version, bigEndian, trees);
                if (version <= 10)
                {
                    fixture.description.objects[1].classID = 114;
                    fixture.description.objects[1].scriptTypeIndex = 0;
                }
                std::string name = folder + "/seed_v" + std::to_string(version) +
                                   (bigEndian ? "_be" : "_le") + (trees ? "_tree" : "");
                ok = WriteBytesToPath(name, WriteSerializedFile(fixture.description)) && ok;
            }
    OldSampleObject old;
    old.m_Names = {EngineString("a"), EngineString("bc")};
    old.m_Value = 3;
    old.m_List.assign({9});
    TypeTree tree;
    GenerateTypeTree(old, tree, 0);
    for (uint32_t version : {15u, 11u, 5u})
    {
        SerializedFileDescription description;
        description.version = version;
        SerializedFileDescription::Type type;
        type.typeID = SampleObject::kClassID;
        type.tree = &tree;
        description.types.push_back(type);
        SerializedFileDescription::Object object;
        object.pathID = 4;
        object.typeID = object.classID = SampleObject::kClassID;
        object.bytes = ObjectBytes(old, false);
        description.objects.push_back(object);
        ok = WriteBytesToPath(folder + "/seed_old_layout_v" + std::to_string(version),
                              WriteSerializedFile(description)) &&
             ok;
    }
    // Files of the persistence test classes, whose objects refer to each other,
    // to a missing object and to an external file.
    InitializePersistenceTestClasses();
    const std::vector<TestFileObject> linked = {{1, kTestAssetClassID, 7, 0, 2},
                                                {2, kTestComponentClassID, 8, 0, 1},
                                                {3, kTestAssetClassID, 9, 1, 5},
                                                {4, kTestManagerClassID},
                                                {5, kTestBehaviourClassID, 3, 0, 99}};
    for (uint32_t version : {15u, 9u, 5u})
        ok = WriteBytesToPath(folder + "/seed_linked_v" + std::to_string(version),
                              MakePersistentTestFile(linked, {"library/other.assets"}, version)) &&
             ok;
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return ok ? 0 : 1;
}
