#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Serialize/Transfer/PPtrRemap.h"

class Object;

// Collects the instance IDs reachable through references flagged 0x40,
// depth first; the set stops cycles. Answers every ID unchanged.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(&ids) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>* m_IDs;
};

// The object and everything it reaches through references flagged 0x40.
void CollectReferencedObjects(Object& object, std::set<int32_t>& ids);
