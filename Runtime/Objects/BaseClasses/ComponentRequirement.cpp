/*
 * Holds the rules on which component classes need, exclude or may repeat each other, as sorted
 * sets of class IDs. Start-up only allocates the tables; the first query or
 * BuildComponentRuleTables fills them, once. Filling copies each requirement and conflict to the
 * derived classes known to the class registry, so InitializeClassRegistry must have run before.
 * Queries then come down to a table index or a binary search.
 */
#include "Runtime/Objects/BaseClasses/ComponentRequirement.h"

#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

namespace
{
struct ComponentRuleTables
{
    ComponentClassIDSet required[kClassIDCount];
    ComponentClassIDSet conflictingComponents[kClassIDCount];
    ComponentClassIDSet multipleAllowedClasses;
    bool built = false;
};

ComponentRuleTables* s_Tables = nullptr;

const ComponentClassIDSet& EmptySet()
{
    // One shared empty set, so that a query with an ID outside the tables can still return a
    // reference.
    static const ComponentClassIDSet empty(kMemBaseObject);
    return empty;
}

inline bool IsTableIndex(int classID)
{
    return classID >= 0 && classID < kClassIDCount;
}

void InsertSorted(ComponentClassIDSet& set, int32_t classID)
{
    // Keeps the set sorted and free of duplicates, as the binary searches below require. Rules may
    // therefore be added in any order and more than once.
    int32_t* at = std::lower_bound(set.begin(), set.end(), classID);
    if (at == set.end() || *at != classID)
        set.insert(at, classID);
}

// The rule holds for the class and for every class registered as derived
// from it; a class without a registration keeps the rule for itself.
void AddRule(ComponentClassIDSet (&table)[kClassIDCount], int classID, int otherClassID)
{
    if (!IsTableIndex(classID))
        return;
    InsertSorted(table[classID], otherClassID);
    // Only the class that has the rule is spread to derived classes. The other ID is stored as
    // given, so a class derived from a required one does not appear in the set.
    dynamic_array<int32_t> derived(kMemTempAlloc);
    FindAllDerivedClassIDs(classID, derived, false);
    for (int32_t derivedID : derived)
        InsertSorted(table[derivedID], otherClassID);
}

void AddRequirementRule(int classID, int requiredClassID)
{
    AddRule(s_Tables->required, classID, requiredClassID);
}

void AddConflictRule(int classID, int conflictingClassID)
{
    // AddRule checks only the first ID, so a -1 as the second has to be stopped here or it would
    // be stored.
    if (classID == -1 || conflictingClassID == -1)
        return;
    AddRule(s_Tables->conflictingComponents, classID, conflictingClassID);
}

void FillComponentRuleTables()
{
    static const int kNeedTransform[] = {25, 33, 12,  15,  76, 198, 199, 20,  108, 212, 54,
                                         50, 53, 230, 133, 82, 81,  167, 102, 56,  122, 183};
    for (int classID : kNeedTransform)
        AddRequirementRule(classID, 4);
    // Adds to what the list above gave: the set of 230 now holds both 4 and 50.
    AddRequirementRule(230, 50);
    AddRequirementRule(247, 50);
    for (int classID : {169, 168, 170, 164, 165, 166})
        AddRequirementRule(classID, 180);
    AddRequirementRule(102, 23);
    AddRequirementRule(57, 54);
    AddRequirementRule(75, 54);
    AddRequirementRule(124, 20);
    AddRequirementRule(92, 20);
    AddRequirementRule(223, 224);
    AddRequirementRule(183, 137);

    // A conflict is recorded only for the first class. To exclude each other, two classes need a
    // call in each direction, as 33 and 102 have.
    AddConflictRule(33, 102);
    AddConflictRule(33, 212);
    AddConflictRule(102, 33);
    AddConflictRule(23, 212);
    AddConflictRule(212, 33);
    AddConflictRule(212, 23);
    static const int k3DPhysics[] = {54, 56, 57, 75};
    static const int k2DPhysics[] = {50, 53, 230};
    // Pairs every ID of one list with every ID of the other, both ways: 4 * 3 pairs make 24 calls,
    // so 54 lists 50 and 50 lists 54.
    for (int a : k3DPhysics)
        for (int b : k2DPhysics)
        {
            AddConflictRule(a, b);
            AddConflictRule(b, a);
        }
    for (int other : {54, 56, 57})
        AddConflictRule(246, other);
    for (int other : {54, 56, 248})
        AddConflictRule(248, other);

    static const int kMultipleAllowed[] = {231, 232, 255, 256, 233, 254, 257, 234, 235, 247,
                                           59,  138, 144, 153, 145, 82,  191, 45,  114, 148,
                                           65,  135, 136, 64,  58,  61,  68,  60};
    // Goes in by exact ID, without AddRule: a class derived from one of these is not allowed
    // multiple times unless it is listed too.
    for (int classID : kMultipleAllowed)
        InsertSorted(s_Tables->multipleAllowedClasses, classID);
}

ComponentRuleTables& GetTables()
{
    if (s_Tables == nullptr)
        s_Tables = ORVEX_NEW(ComponentRuleTables, kMemBaseObject)();
    if (!s_Tables->built)
    {
        // Set before filling, so a nested call of GetTables would not start a second fill. The
        // tables are not rebuilt later: classes registered afterwards inherit no rules.
        s_Tables->built = true;
        FillComponentRuleTables();
    }
    return *s_Tables;
}

void CreateComponentRuleTables(void*)
{
    if (s_Tables == nullptr)
        s_Tables = ORVEX_NEW(ComponentRuleTables, kMemBaseObject)();
}

void DestroyComponentRuleTables(void*)
{
    ORVEX_DELETE(s_Tables, kMemBaseObject);
}

// Hands the pair of functions over during static initialization, before any class is registered by
// InitializeClassRegistry.
InitAndCleanupRegistration s_ComponentRuleTablesRegistration(CreateComponentRuleTables,
                                                             DestroyComponentRuleTables);
} // namespace

void BuildComponentRuleTables()
{
    GetTables();
}

const ComponentClassIDSet& GetRequiredComponentClasses(int classID)
{
    return IsTableIndex(classID) ? GetTables().required[classID] : EmptySet();
}

const ComponentClassIDSet& GetConflictingComponentClasses(int classID)
{
    return IsTableIndex(classID) ? GetTables().conflictingComponents[classID] : EmptySet();
}

bool IsMultipleComponentAllowed(int classID)
{
    const ComponentClassIDSet& set = GetTables().multipleAllowedClasses;
    // The ID is searched for as a value, not used as an index, so it needs no range check.
    return std::binary_search(set.begin(), set.end(), classID);
}

bool DoesComponentRequireClass(int classID, int requiredClassID)
{
    const ComponentClassIDSet& set = GetRequiredComponentClasses(classID);
    // True only for the ID written in a rule; asking with a class derived from the required one
    // gives false unless a rule names it.
    return std::binary_search(set.begin(), set.end(), requiredClassID);
}
