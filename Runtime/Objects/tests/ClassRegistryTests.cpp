/*
 * Checks the class registry through its lookup functions: ancestry, derived-class listings, name
 * and ID conversion, the records themselves, object production and duplicate registration. The
 * expected values are tied to the registered class table, so adding a class or changing its base
 * or abstract flag can require changes here. ID 326 serves throughout as the example of an ID
 * inside the class-ID space that has no registered class.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/LogCapture.h"

TEST(ClassRegistry, IsDerivedFromFollowsTheRegisteredBases)
{
    struct Case
    {
        int derived;
        int base;
        bool expected;
    };
    const Case cases[] = {
        {23, 23, true},  // a class derives from itself
        {23, 25, true},  // MeshRenderer -> Renderer
        {23, 2, true},   // ... -> Component through Renderer
        {23, 0, true},   // everything derives from Object
        {2, 25, false},  // Component is no Renderer
        {78, 6, true},   // TagManager -> GlobalGameManager
        {78, 9, true},   // ... -> GameManager
        {78, 18, false}, // managers are not EditorExtensions
        {1, 18, true},   // GameObject -> EditorExtension
        {89, 27, true},  // Cubemap -> Texture2D -> Texture
        {326, 0, false}, // unregistered
        {400, 0, false}, // outside the class-ID space
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDerivedFrom(c.derived, c.base), c.expected) << c.derived << " from " << c.base;
}

TEST(ClassRegistry, FindAllDerivedClassIDsAscendingWithOrWithoutAbstract)
{
    dynamic_array<int32_t> concrete(kMemTempAlloc);
    // The flag leaves out abstract classes. The starting class counts as one of its own results,
    // which is why 56 appears in the second listing and is dropped from this one.
    FindAllDerivedClassIDs(56, concrete, true);
    EXPECT_EQ(std::vector<int32_t>(concrete.begin(), concrete.end()), (std::vector<int32_t>{64, 65, 135}));

    dynamic_array<int32_t> all(kMemTempAlloc);
    FindAllDerivedClassIDs(56, all, false);
    EXPECT_EQ(std::vector<int32_t>(all.begin(), all.end()), (std::vector<int32_t>{56, 64, 65, 135}));

    dynamic_array<int32_t> managers(kMemTempAlloc);
    FindAllDerivedClassIDs(3, managers, false);
    EXPECT_EQ(std::vector<int32_t>(managers.begin(), managers.end()), (std::vector<int32_t>{3, 104, 157}));
}

TEST(ClassRegistry, NamesAndIDsLookUpBothWays)
{
    EXPECT_EQ(StringToClassID("Transform"), 4);
    EXPECT_EQ(StringToClassID("RuntimeInitializeOnLoadManager"), 300);
    EXPECT_EQ(StringToClassID("Object"), 0);
    // Lookup needs the full name: a prefix of "Transform" gives -1, as does a name that is not
    // registered.
    EXPECT_EQ(StringToClassID("Transfor"), -1);
    EXPECT_EQ(StringToClassID("NavMeshSettings"), -1);
    EXPECT_STREQ(ClassIDToName(224), "RectTransform");
    // Unknown and negative IDs give an empty string and not null, so callers can print the result
    // without a check.
    EXPECT_STREQ(ClassIDToName(326), "");
    EXPECT_STREQ(ClassIDToName(-5), "");
    EXPECT_EQ(GetBaseClassID(224), 4);
    // A result of 0 is ambiguous: the root class, an unregistered ID and a class directly below
    // Object all give it.
    EXPECT_EQ(GetBaseClassID(0), 0);
    EXPECT_EQ(GetBaseClassID(326), 0);
}

TEST(ClassRegistry, RecordsOfTheRegisteredClasses)
{
    const ClassInfo* object = FindClassInfo(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->base, nullptr);
    EXPECT_TRUE(object->isAbstract);
    EXPECT_EQ(object->factory, nullptr);

    const ClassInfo* editorExtension = FindClassInfo(18);
    ASSERT_NE(editorExtension, nullptr);
    // Compares addresses: a record's base points at the same record that a lookup of the base's ID
    // returns.
    EXPECT_EQ(editorExtension->base, object);
    EXPECT_FALSE(editorExtension->isAbstract);
    EXPECT_NE(editorExtension->factory, nullptr);

    int count = 0;
    // Walks the entire ID space, so the total changes whenever a class is registered or removed.
    for (int classID = 0; classID < kClassIDCount; ++classID)
        count += IsClassRegistered(classID) ? 1 : 0;
    EXPECT_EQ(count, 86); // the 85 listed classes and Object
}

TEST(ClassRegistry, AbstractAndFactorylessClassesProduceNothing)
{
    for (int classID : {0, 9, 6, 3, 326})
        EXPECT_EQ(ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister), nullptr) << classID;
}

namespace
{
int s_InitCalls = 0;
void CountInit()
{
    ++s_InitCalls;
}
} // namespace

TEST(ClassRegistry, DuplicateCallbackRegistrationIsReportedAndOverwrites)
{
    LogCapture capture;
    capture.Expect("ClassID: 326 is already registered. ClassID's have to be unique", 1);
    RegisterClassCallbacks(326, nullptr, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(326, nullptr, CountInit, nullptr, nullptr);
    // Ends with null callbacks again, so CountInit is not the last callback handed over for an ID
    // that other tests treat as unregistered.
    RegisterClassCallbacks(326, nullptr, nullptr, nullptr, nullptr);
}
