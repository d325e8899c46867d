#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"

class Object;

// Pairs (source instance ID, clone instance ID) of one cloning. Appended to
// while the clones are produced, then sorted by source ID once and only
// searched.
class TempRemapTable
{
public:
    typedef std::pair<int32_t, int32_t> Pair;
    typedef dynamic_array<Pair> Container;
    typedef Container::const_iterator const_iterator;
    static constexpr size_t kInitialReserve = 64;

    TempRemapTable() : m_Pairs(kMemTempAlloc) {}

    void reserve(size_t count) { m_Pairs.reserve(count); }
    void push_back(const Pair& pair) { m_Pairs.push_back(pair); }
    void SortBySource();
    // The pair of the source, or end().
    const_iterator Find(int32_t sourceID) const;

    size_t size() const { return m_Pairs.size(); }
    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }

private:
    Container m_Pairs;
};

// Redirects every reference to a source of the table to its clone; other
// references come back unchanged. The meta flags are ignored.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(&table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable* m_Table;
};

// Deep copies. A game object is copied with its components and, through its
// transform, all its descendants; a component with the whole hierarchy of its
// game object; anything else alone. References between copies are redirected
// to the copies; references to anything else are kept. Each object's data is
// carried over by writing the source into a memory stream and reading it back
// into the clone. Runs on the calling thread; only the production of the
// empty clones holds the instance-ID map lock.
//
// The clone gets "(Clone)" appended to its name and is woken (after-load
// call, mode 4) with the rest of the copies; null when the given object's
// clone cannot be resolved.
Object* CloneObject(Object& object);
// As CloneObject, and places the clone's transform at the world position and
// rotation before any copy is woken.
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation);

// The steps, for callers that keep a table of their own.
Object* CloneObjectImpl(Object& object, TempRemapTable& table);
Object* InstantiateObjectImpl(Object& object, const Vector3f& position, const Quaternionf& rotation,
                              TempRemapTable& table);
void AwakeClones(const TempRemapTable& table);
