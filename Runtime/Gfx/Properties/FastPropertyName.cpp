/*
 * Turns shader property names into integer IDs and back, through a map from text to ID and an
 * array from ID to text guarded by one mutex. Requests made before start-up wait in a fixed queue,
 * which the start-up callback replays once both tables exist. Names of builtin device parameters
 * get flagged IDs from the builtin tables, while other names take the next counter value. The map
 * owns the text copies, and the array shares their pointers.
 */
#include "Runtime/Gfx/Properties/FastPropertyName.h"

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{
// Compares the text, not the pointers, so a caller's temporary string finds the stored copy.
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
// Position i holds the text of ordinary ID i. Builtin names have no slot here.
NameArray* s_Names = nullptr;
int32_t s_NextID = 0;
QueuedRequest s_Queue[FastPropertyName::kMaxQueuedRequests];
int s_QueueCount = 0;
// The table's lock once it exists: the loading thread registers the names of
// the materials it reads while the main thread registers those of the
// shaders it builds.
std::mutex s_TableMutex;

void StartupPropertyNames(void*)
{
    // The builtin tables come first because replaying the queue reaches BuiltinPropertyID, which
    // reads them.
    BuildBuiltinShaderParamTables();
    s_NameMap = ORVEX_NEW(NameMap, kMemShader)();
    s_Names = ORVEX_NEW(NameArray, kMemShader)(kMemDynamicArray);
    s_NextID = 0;
    // By now s_NameMap is set, so each Init below registers its name at once instead of queuing it
    // again.
    int count = s_QueueCount;
    s_QueueCount = 0;
    for (int i = 0; i < count; ++i)
        s_Queue[i].property->Init(s_Queue[i].name);
}

void CleanupPropertyNames(void*)
{
    if (s_NameMap != nullptr)
    {
        // Freeing through the map covers builtin names too, which s_Names lacks. The map is
        // deleted without further key comparisons, so the freed text is not read again.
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
    DestroyBuiltinShaderParamTables();
}

// The builtin ID of a name of the device's builtin parameters (aliases
// included), or -1. Per-object matrices are not builtin IDs.
int32_t BuiltinPropertyID(const char* name)
{
    // The flag and the table index share one integer: vector 3 becomes 0x40000003 and texture 3
    // becomes 0xC0000003.
    int index = 0;
    if (GetBuiltinVectorParamIndex(name, &index))
        return static_cast<int32_t>(kBuiltinVectorPropertyFlag | static_cast<uint32_t>(index));
    if (GetBuiltinMatrixParamIndex(name, &index))
        return static_cast<int32_t>(kBuiltinMatrixPropertyFlag | static_cast<uint32_t>(index));
    if (GetBuiltinTexParamIndex(name, &index))
        return static_cast<int32_t>(kBuiltinTexturePropertyFlag | static_cast<uint32_t>(index));
    return -1;
}

InitAndCleanupRegistration s_Registration(&StartupPropertyNames, &CleanupPropertyNames, 0);
} // namespace

int32_t FastPropertyName::LookupOrRegister(const char* name)
{
    std::lock_guard<std::mutex> lock(s_TableMutex);
    if (s_NameMap == nullptr || name == nullptr)
        return kUninitialized;
    auto found = s_NameMap->find(name);
    if (found != s_NameMap->end())
        return found->second;

    size_t size = std::strlen(name) + 1;
    // The key must outlive the caller's buffer, which may be temporary:
    // ScriptingStringToPropertyID frees its text right after this call.
    char* copy = static_cast<char*>(ORVEX_MALLOC(kMemShader, size));
    std::memcpy(copy, name, size);
    int32_t id = BuiltinPropertyID(copy);
    if (id == -1)
    {
        // The counter and the array advance together, and just for names that are not builtin, so
        // an ID is also its position in s_Names.
        id = s_NextID++;
        s_Names->push_back(copy);
    }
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
        // Only the two pointers are kept; the text is copied when the queue is replayed.
        s_Queue[s_QueueCount++] = QueuedRequest{this, name};
        return;
    }
    index = LookupOrRegister(name);
}

const char* FastPropertyName::GetName() const
{
    // The uninitialized value needs its own test: -1 is 0xFFFFFFFF, which has both builtin bits
    // set and would pass for a texture ID.
    if (index != kUninitialized && IsBuiltinPropertyID(index))
    {
        // Splits the ID again: 0x80000002 gives kind 0x80000000, a matrix, and table index 2.
        int builtin = static_cast<int>(static_cast<uint32_t>(index) & ~kBuiltinPropertyMask);
        uint32_t kind = static_cast<uint32_t>(index) & kBuiltinPropertyMask;
        if (kind == kBuiltinVectorPropertyFlag && builtin < kBuiltinVectorParamCount)
            return GetBuiltinVectorParamName(builtin);
        if (kind == kBuiltinMatrixPropertyFlag && builtin < kBuiltinMatrixParamCount)
            return GetBuiltinMatrixParamName(builtin);
        if (kind == kBuiltinTexturePropertyFlag && builtin < kBuiltinTexParamCount)
            return GetBuiltinTexParamName(builtin);
        return "<noninit>";
    }
    // A registered name's text stays until the table goes at shut-down.
    std::lock_guard<std::mutex> lock(s_TableMutex);
    if (s_Names == nullptr || index < 0 || static_cast<size_t>(index) >= s_Names->size())
        return "<noninit>";
    return (*s_Names)[static_cast<size_t>(index)];
}

int32_t FastPropertyName::FindByHash(uint32_t hash)
{
    std::lock_guard<std::mutex> lock(s_TableMutex);
    if (s_NameMap == nullptr)
        return kUninitialized;
    int32_t found = kUninitialized;
    // Hashes every registered name under the lock, so the cost grows with the table. The loop runs
    // on after a match, which lets a later name replace an earlier one.
    for (const auto& entry : *s_NameMap)
        if (ShaderPropertyNameHash(entry.first) == hash)
            found = entry.second;
    return found;
}

uint32_t ShaderPropertyNameHash(const char* name)
{
    uint32_t crc = CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
    return crc & 0x0FFFFFFFu;
}
