/*
 * Turns property names into small integer IDs through two linked containers: a map from text to ID
 * and an array from ID back to text. Init and LookupOrRegister feed both, and GetName reads the
 * array. The start-up callback creates the containers and replays requests queued before then, and
 * the cleanup callback frees them.
 */
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/LabelledAllocator.h"

#include <cstring>
#include <map>

namespace
{
// Compares the characters, since a map of char pointers would otherwise order its keys by address
// and miss equal text held elsewhere.
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using NameMap = std::map<const char*, int32_t, NameLess,
                         LabelledAllocator<std::pair<const char* const, int32_t>, kMemShader>>;
using NameArray = dynamic_array<const char*>;

struct QueuedRequest
{
    FastPropertyName* property;
    const char* name;
};

// Constant-initialised so that static initialisers of any unit may queue
// before this unit's own constructors have run.
NameMap* s_NameMap = nullptr;
NameArray* s_Names = nullptr;
int32_t s_NextID = 0;
QueuedRequest s_Queue[FastPropertyName::kMaxQueuedRequests];
int s_QueueCount = 0;

void StartupPropertyNames(void*)
{
    s_NameMap = ORVEX_NEW(NameMap, kMemShader)();
    s_Names = ORVEX_NEW(NameArray, kMemShader)(kMemDynamicArray);
    s_NextID = 0;
    int count = s_QueueCount;
    s_QueueCount = 0;
    // The map now exists, so Init registers at once instead of queueing again.
    for (int i = 0; i < count; ++i)
        s_Queue[i].property->Init(s_Queue[i].name);
}

void CleanupPropertyNames(void*)
{
    if (s_NameMap != nullptr)
    {
        // The map does not free its key text, so that is done here; s_Names holds the same
        // pointers and must not free them too.
        for (auto& entry : *s_NameMap)
            ORVEX_FREE(kMemShader, const_cast<char*>(entry.first));
        ORVEX_DELETE(s_NameMap, kMemShader);
        s_NameMap = nullptr;
    }
    if (s_Names != nullptr)
    {
        ORVEX_DELETE(s_Names, kMemShader);
        s_Names = nullptr;
    }
}

InitAndCleanupRegistration s_Registration(&StartupPropertyNames, &CleanupPropertyNames, 0);
} // namespace

int32_t FastPropertyName::LookupOrRegister(const char* name)
{
    if (s_NameMap == nullptr || name == nullptr)
        return kUninitialized;
    auto found = s_NameMap->find(name);
    if (found != s_NameMap->end())
        return found->second;

    size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(ORVEX_MALLOC(kMemShader, size));
    std::memcpy(copy, name, size);
    // The ID equals the position of the copy in s_Names: the third new name gets ID 2 and lands in
    // s_Names[2]. Both must advance together.
    int32_t id = s_NextID++;
    s_Names->push_back(copy);
    s_NameMap->emplace(copy, id);
    return id;
}

void FastPropertyName::Init(const char* name)
{
    if (s_NameMap == nullptr)
    {
        if (s_QueueCount >= kMaxQueuedRequests)
        {
            ErrorString(
                "Too many shader property names registered before start-up; the name stays uninitialized");
            return;
        }
        s_Queue[s_QueueCount++] = QueuedRequest{this, name};
        return;
    }
    index = LookupOrRegister(name);
}

const char* FastPropertyName::GetName() const
{
    if (s_Names == nullptr || index < 0 || static_cast<size_t>(index) >= s_Names->size())
        return "<noninit>";
    return (*s_Names)[static_cast<size_t>(index)];
}
