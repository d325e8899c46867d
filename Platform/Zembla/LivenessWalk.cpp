#include "Platform/Zembla/LivenessWalk.h"

#include "Platform/Zembla/Class.h"

#include <gc/gc.h>

#include <link.h>

#include <cstring>
#include <unordered_set>
#include <vector>

namespace zembla
{
struct LivenessWalk
{
    Class* filter = nullptr;
    int32_t maxCount = 0;
    int32_t foundCount = 0;
    LivenessFoundCallback found = nullptr;
    void* userData = nullptr;
    LivenessWorldCallback startWorld = nullptr;
    std::unordered_set<const void*> visited;
    std::vector<const void*> pending; // blocks to scan
    std::vector<Object*> batch;       // found, not yet reported
};

namespace
{
// Reads words the program does not own as typed data (other modules' statics
// with the sanitizer's redzones among them), like the collector itself does.
__attribute__((no_sanitize("address"))) const void* ReadWord(const void* address)
{
    return *static_cast<const void* const*>(address);
}

void Consider(LivenessWalk& walk, const void* word)
{
    if (word == nullptr)
        return;
    const void* base = GC_base(const_cast<void*>(word));
    if (base == nullptr || !walk.visited.insert(base).second)
        return;
    walk.pending.push_back(base);
}

void ScanRange(LivenessWalk& walk, const void* begin, const void* end)
{
    auto address = (reinterpret_cast<uintptr_t>(begin) + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
    const auto last = reinterpret_cast<uintptr_t>(end);
    for (; address + sizeof(void*) <= last; address += sizeof(void*))
        Consider(walk, ReadWord(reinterpret_cast<const void*>(address)));
}

void Drain(LivenessWalk& walk)
{
    while (!walk.pending.empty())
    {
        const void* block = walk.pending.back();
        walk.pending.pop_back();
        const size_t size = GC_size(const_cast<void*>(block));
        if (size >= sizeof(void*) && IsManagedClassWord(ReadWord(block)))
        {
            auto* object = static_cast<Object*>(const_cast<void*>(block));
            Class* klass = object->GetManagedClass();
            if ((walk.filter == nullptr || ClassIsSubclassOf(klass, walk.filter, true)) &&
                (walk.maxCount < 0 || walk.foundCount < walk.maxCount))
            {
                walk.batch.push_back(object);
                ++walk.foundCount;
            }
            if (!klass->hasReferences)
                continue;
        }
        ScanRange(walk, block, static_cast<const char*>(block) + size);
    }
}

// Reports the batch outside the allocation lock. Collections are disabled
// for the walk, so the objects stay put in the native vector meanwhile.
// The engine registers its callback with its scripting-object pointer type for
// the same objects; Clang's function-type check (in its undefined-behaviour
// sanitizer) tells the two apart, so this call is exempt from that one check.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void Report(LivenessWalk& walk)
{
    if (walk.batch.empty() || walk.found == nullptr)
    {
        walk.batch.clear();
        return;
    }
    std::vector<Object*> batch;
    batch.swap(walk.batch);
    walk.found(batch.data(), static_cast<int32_t>(batch.size()), walk.userData);
}

// The collector's own statics point at its free lists and tables, not at
// objects the program holds.
bool IsCollectorModule(const char* name)
{
    return name != nullptr && std::strstr(name, "/libgc.so") != nullptr;
}

int ScanModule(dl_phdr_info* info, size_t, void* data)
{
    auto* walk = static_cast<LivenessWalk*>(data);
    if (IsCollectorModule(info->dlpi_name))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) == 0)
            continue;
        const auto* start = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        ScanRange(*walk, start, start + header.p_memsz);
    }
    return 0;
}

void ScanStaticFields(LivenessWalk& walk)
{
    ForEachRegisteredClass(
        [&walk](Class* klass)
        {
            for (const Field* field : klass->fields)
            {
                if ((field->flags & kFieldAttrStatic) == 0 || field->staticAddress == nullptr)
                    continue;
                const Class* type = field->type->klass;
                if (!type->isValueType)
                    Consider(walk, ReadWord(field->staticAddress));
                else if (type->hasReferences)
                    ScanRange(walk, field->staticAddress,
                              static_cast<const char*>(field->staticAddress) + type->valueSize);
            }
        });
}
} // namespace

LivenessWalk* BeginLivenessWalk(Class* filter, int32_t maxCount, LivenessFoundCallback found, void* userData,
                                LivenessWorldCallback stopWorld, LivenessWorldCallback startWorld)
{
    if (stopWorld != nullptr)
        stopWorld();
    GC_disable();
    auto* walk = new LivenessWalk;
    walk->filter = filter;
    walk->maxCount = maxCount;
    walk->found = found;
    walk->userData = userData;
    walk->startWorld = startWorld;
    return walk;
}

void WalkLivenessFromStatics(LivenessWalk* walk)
{
    if (walk == nullptr)
        return;
    ScanStaticFields(*walk);
    GC_alloc_lock();
    dl_iterate_phdr(&ScanModule, walk);
    Drain(*walk);
    GC_alloc_unlock();
    Report(*walk);
}

void WalkLivenessFromRoot(Object* root, LivenessWalk* walk)
{
    if (walk == nullptr || root == nullptr)
        return;
    GC_alloc_lock();
    Consider(*walk, root);
    Drain(*walk);
    GC_alloc_unlock();
    Report(*walk);
}

void EndLivenessWalk(LivenessWalk* walk)
{
    if (walk == nullptr)
        return;
    LivenessWorldCallback startWorld = walk->startWorld;
    delete walk;
    GC_enable();
    if (startWorld != nullptr)
        startWorld();
}
} // namespace zembla
