#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// The rules that decide which components a game object may carry together:
// which classes a class needs before it can be added, which classes it cannot
// live beside, and which classes may occur more than once on one game object.
//
// The tables are made empty by a start-up callback, filled on the first query
// from the class registry as it is then (a rule on a class also holds for
// every class registered as derived from it) and released at shutdown. Main
// thread only, after the class registry is initialised.
typedef dynamic_array<int32_t> ComponentClassIDSet;

// Ascending class IDs that must be present before classID is added; empty
// when there is none.
const ComponentClassIDSet& GetRequiredComponentClasses(int classID);
// The same list under the name the add- and remove-component rules use.
inline const ComponentClassIDSet& GetRequiredComponents(int classID)
{
    return GetRequiredComponentClasses(classID);
}
// Ascending class IDs that must not be present when classID is added.
const ComponentClassIDSet& GetConflictingComponentClasses(int classID);
// True when the class may occur more than once on one game object.
bool IsMultipleComponentAllowed(int classID);
// Binary search in the required set of `classID`.
bool DoesComponentRequireClass(int classID, int requiredClassID);

void BuildComponentRuleTables();
