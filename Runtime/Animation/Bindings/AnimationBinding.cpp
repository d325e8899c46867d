/*
 * Turns animation bindings, which name a property by class and hash, into field addresses or
 * custom handlers, and moves values through them. BindCurve picks the route; plain fields are
 * looked up in a property table built once per exact class or script class from a type tree. The
 * Get, Set and Apply functions then work on the resulting BoundCurve without another lookup, so
 * its address is usable only as long as the bound object is. Tables and handlers share the cache
 * in s_Cache, which has to be initialized before a handler is registered.
 */
#include "Runtime/Animation/Bindings/AnimationBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
constexpr int kAnimatorClassID = 95;
constexpr int kScriptBehaviourClassID = 114;
// Objects whose animated properties changed wake with this mode.
constexpr int kAwakeAfterAnimation = 16;
constexpr float kBoolThreshold = 0.001f;
// The top bit of a type tree offset marks a field of the managed instance and the other 31 bits
// are the offset itself, so 0x80000018 means managed offset 24.
constexpr uint32_t kManagedOffsetBit = 0x80000000u;
constexpr size_t kTableAlignment = 16;
// The managed type kind of a field that holds a class reference.
constexpr int32_t kScriptingTypeClassReference = 18;

AnimationBindingCache* s_Cache = nullptr;

uint32_t AppendName(uint32_t running, const char* name, char separator)
{
    // A register still at its start value gets no separator, so "m_Color" followed by "r" hashes
    // as "m_Color.r" without a leading dot. The result is a running register, which CRC32End has
    // to finish before it can be compared with a stored hash.
    if (running != CRC32Begin())
        running = CRC32Update(running, &separator, 1);
    return CRC32Update(running, name, std::strlen(name));
}

void FreeTable(PropertyTable* table)
{
    if (table != nullptr)
        ORVEX_FREE(kMemAnimation, table);
}

int PropertyTypeOf(const TypeTreeCursor& node)
{
    if ((node.MetaFlags() & kNotAnimatableFlag) != 0)
        return kPropertyNone;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kPropertyFloat;
    // A UInt8 is a bool only when its field carries the boolean flag; without it the byte is
    // treated as a number and gets no table entry.
    if (std::strcmp(type, "bool") == 0 ||
        (std::strcmp(type, "UInt8") == 0 && (node.MetaFlags() & kBooleanFieldFlag) != 0))
        return kPropertyBool;
    return kPropertyNone;
}

// The engine class a managed class stands for, by itself or its nearest
// base that has one; -1 when none does.
int32_t EngineClassIDOf(ScriptingClassPtr klass)
{
    const auto* manager = static_cast<const ScriptingManager*>(GetGameManagerPtrFromSlot(kMonoManagerSlot));
    if (manager == nullptr)
        return -1;
    for (; klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        const int32_t classID = manager->ScriptingClassToClassID(klass);
        if (classID != -1)
            return classID;
    }
    return -1;
}

// A script's top-level field that holds a reference to an engine object
// other than a script: an object-reference entry at the managed field.
bool FindReferenceField(ScriptingClassPtr scriptClass, const char* name, PropertyTableEntry& entry)
{
    ScriptFieldHandle field = ScriptingClassGetField(scriptClass, name);
    if (field == nullptr)
        return false;
    ScriptingTypePtr type = ScriptingFieldGetType(field);
    if (ScriptingTypeGetKind(type) != kScriptingTypeClassReference)
        return false;
    const int32_t classID = EngineClassIDOf(ScriptingTypeGetClass(type));
    const int32_t offset = ScriptingFieldGetOffset(field);
    // The entry is filled in only after all tests have passed, so a refused field leaves the
    // caller's entry as it was.
    if (classID == -1 || classID == 0 || classID == kScriptBehaviourClassID || offset == -1)
        return false;
    entry.offset = offset;
    entry.type = kPropertyObjectReference;
    entry.classID = classID;
    return true;
}

// Depth first below `parent`, carrying the parent's attribute register.
// Engine tables (no script class) take the fields of the engine object;
// script tables the fields of the managed instance, where an unknown offset
// counts as managed.
void CollectEntries(const TypeTreeCursor& parent, uint32_t parentHash, ScriptingClassPtr scriptClass,
                    bool topLevel, dynamic_array<PropertyTableEntry>& out)
{
    for (TypeTreeCursor node = parent.FirstChild(); node.IsValid(); node = node.NextSibling())
    {
        // The root's own name stays out of the hash because the walk starts with its children. A
        // float "speed" inside a top-level "m_Info" is entered as "m_Info.speed".
        const uint32_t hash = AppendName(parentHash, node.Name(), '.');
        const int32_t offset = node.ByteOffset();
        const bool managed = offset == -1 || (static_cast<uint32_t>(offset) & kManagedOffsetBit) != 0;
        // One type tree can hold both kinds of field. This test keeps managed fields out of engine
        // tables and engine fields out of script tables, whose offsets count from different base
        // addresses.
        if (managed == (scriptClass != nullptr))
        {
            const int type = PropertyTypeOf(node);
            if (type != kPropertyNone)
            {
                // An unknown offset counts as managed above but gives no address, so the field
                // gets no entry. Its children are visited all the same.
                if (offset != -1)
                    out.push_back(PropertyTableEntry{
                        CRC32End(hash),
                        static_cast<int32_t>(static_cast<uint32_t>(offset) & ~kManagedOffsetBit), type, -1});
            }
            else if (scriptClass != nullptr && topLevel)
            {
                // The offset of a reference field comes from the scripting runtime and not from
                // the type tree, so it starts as 0 here and FindReferenceField replaces it.
                PropertyTableEntry entry{CRC32End(hash), 0, kPropertyNone, -1};
                if (FindReferenceField(scriptClass, node.Name(), entry))
                    out.push_back(entry);
            }
        }
        // The recursion is outside the managed test, so a node that yields nothing can still
        // contribute nested fields. Below the top level the names no longer belong to scriptClass
        // itself, hence no reference lookup there.
        CollectEntries(node, hash, scriptClass, false, out);
    }
}

PropertyTable* MakeTable(int classID, const void* scriptClass, dynamic_array<PropertyTableEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const PropertyTableEntry& a, const PropertyTableEntry& b) { return a.hash < b.hash; });
    // Slots for four times the entries at the least: a probe meets an empty
    // one, and seldom a taken one first.
    size_t slots = 4;
    // Doubling from 4 keeps the count a power of two, which lets slots - 1 serve as a mask. Five
    // entries need at least 20 slots and get 32; an empty table keeps 4.
    while (slots < 4 * entries.size())
        slots *= 2;
    // Header, entries and slots share one block, so a single free in FreeTable releases the whole
    // table.
    const size_t bytes =
        sizeof(PropertyTable) + entries.size() * sizeof(PropertyTableEntry) + slots * sizeof(int32_t);
    void* block = ORVEX_MALLOC_ALIGNED(kMemAnimation, bytes, kTableAlignment);
    PropertyTable* table = new (block) PropertyTable{
        scriptClass, classID, static_cast<int32_t>(entries.size()), static_cast<int32_t>(slots - 1)};
    if (!entries.empty())
        std::memcpy(table->Entries(), entries.data(), entries.size() * sizeof(PropertyTableEntry));
    int32_t* slot = table->Slots();
    std::fill(slot, slot + slots, -1);
    // In sorted order: of equal hashes the first entry takes the earlier slot.
    const uint32_t mask = static_cast<uint32_t>(slots - 1);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        uint32_t at = PropertyTable::FirstSlot(entries[i].hash, mask);
        // A taken slot sends the entry to the next one, wrapping at the end: with a mask of 31,
        // slot 31 is followed by 0. At least three quarters of the slots stay empty, so the search
        // ends.
        while (slot[at] != -1)
            at = (at + 1) & mask;
        slot[at] = static_cast<int32_t>(i);
    }
    return table;
}

// One type-tree generation of the object gives the table of its class, or
// of its script class for a behaviour's managed fields.
PropertyTable* BuildTable(Object& object, ScriptingClassPtr scriptClass)
{
    TypeTree tree(kMemTempAlloc);
    // The object at hand stands for its whole class: the offsets found here are later applied to
    // other instances, with no new type tree.
    GenerateTypeTreeWithOffsets(object, tree, 0);
    dynamic_array<PropertyTableEntry> entries(kMemTempAlloc);
    CollectEntries(tree.Root(), CRC32Begin(), scriptClass, true, entries);
    return MakeTable(object.GetClassID(), scriptClass, entries);
}

// The behaviour on the game object that runs the script asset of the
// instance ID; null when the ID names no script asset or no behaviour runs it.
MonoBehaviour* FindScriptBehaviour(GameObject& gameObject, int32_t scriptInstanceID)
{
    if (scriptInstanceID == 0)
        return nullptr;
    Object* script = DereferenceInstanceID(scriptInstanceID);
    if (script == nullptr || !IsDerivedFrom(script->GetClassID(), MonoScript::kClassID))
        return nullptr;
    // The first match wins, so when two behaviours on the object run the same script, the earlier
    // component is the one that gets bound.
    const int count = gameObject.GetComponentCount();
    for (int i = 0; i < count; ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kScriptBehaviourClassID))
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        if (behaviour.GetScriptInstanceID() == scriptInstanceID)
            return &behaviour;
    }
    return nullptr;
}

bool BindFromTable(const PropertyTable& table, const GenericBinding& binding, uint8_t* base, Object& owner,
                   BoundCurve& bound)
{
    const PropertyTableEntry* entry = table.Find(binding.attribute);
    // The kind of curve has to fit the kind of field. A float curve let through to an object
    // reference would later write float bits over a managed pointer.
    const bool accepted =
        entry != nullptr &&
        (binding.isPPtrCurve != 0 ? entry->type == kPropertyObjectReference
                                  : entry->type == kPropertyFloat || entry->type == kPropertyBool);
    if (!accepted)
    {
        bound = BoundCurve{};
        return false;
    }
    // Base and owner can differ: for a script the address lies in the managed instance while the
    // owner is the behaviour, which is the object woken after a change.
    bound.targetPtr = base + entry->offset;
    bound.targetObject = &owner;
    bound.kind = entry->type;
    return true;
}

// A binding whose class or custom type has no slot fails like any other.
bool BindCustom(AnimationBindingCache& cache, const GenericBinding& binding, GameObject& gameObject,
                BoundCurve& bound)
{
    if (binding.customType >= AnimationBindingCache::kCustomBindingCount)
        return false;
    IAnimationBinding* custom = cache.customBindings[binding.customType];
    if (custom == nullptr)
        return false;
    Component* component = binding.classID == kScriptBehaviourClassID
                               ? FindScriptBehaviour(gameObject, binding.script.GetInstanceID())
                               : gameObject.FindComponentDerivedFrom(binding.classID);
    if (component == nullptr)
        return false;
    // The curve is filled in before the handler sees it. An answer of -1 refuses the binding and
    // resets the curve, while the earlier returns leave it as the caller passed it.
    bound.targetPtr = nullptr;
    // The custom type doubles as the kind, which is how the float getters and setters reach the
    // handler through their default branch.
    bound.kind = binding.customType;
    bound.customBinding = custom;
    bound.targetObject = component;
    if (custom->BindValue(*component, binding, bound) == -1)
    {
        bound = BoundCurve{};
        return false;
    }
    return true;
}

bool BindComponentProperty(AnimationBindingCache& cache, const GenericBinding& binding,
                           GameObject& gameObject, BoundCurve& bound)
{
    // The first component derived from the binding's class; the game object
    // keeps each component's exact class beside it.
    const int classID = binding.classID;
    const int componentCount = gameObject.GetComponentCount();
    int index = 0;
    int exactClassID = -1;
    for (; index < componentCount; ++index)
    {
        exactClassID = gameObject.GetComponentClassIDAtIndex(index);
        // The loop leaves both the index and the exact class of the match behind; an index equal
        // to the count means that no component fits.
        if (exactClassID == classID || IsDerivedFrom(exactClassID, classID))
            break;
    }
    if (index == componentCount)
        return false;
    Component* component = &gameObject.GetComponentAtIndex(index);
    // Tables are kept per exact class: subclasses of the binding's class
    // lay their fields out differently.
    if (exactClassID < 0 || exactClassID >= AnimationBindingCache::kClassTableCount)
        return false;
    // A reference to the cache slot, so that a table built below is stored for the next binding of
    // the same exact class.
    PropertyTable*& table = cache.classTables[exactClassID];
    if (table == nullptr)
        table = BuildTable(*component, nullptr);
    return BindFromTable(*table, binding, reinterpret_cast<uint8_t*>(component), *component, bound);
}

// A field of a script's managed instance, through the table of the
// behaviour's script class.
bool BindScriptProperty(AnimationBindingCache& cache, const GenericBinding& binding, GameObject& gameObject,
                        BoundCurve& bound)
{
    MonoBehaviour* behaviour = FindScriptBehaviour(gameObject, binding.script.GetInstanceID());
    if (behaviour == nullptr)
        return false;
    // Without a managed instance there is no base address for the fields, so the binding fails
    // instead of falling back to the native behaviour.
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ScriptingClassPtr scriptClass = behaviour->GetScriptClass();
    if (instance == nullptr || scriptClass == nullptr)
        return false;
    PropertyTable* table = nullptr;
    // Script tables are keyed by the class pointer itself, so they are of use only while those
    // classes exist. ClearScriptPropertyTables drops them all once the global game managers have
    // been preloaded.
    for (PropertyTable* candidate : cache.scriptTables)
    {
        if (candidate->scriptClass == scriptClass)
        {
            table = candidate;
            break;
        }
    }
    if (table == nullptr)
    {
        table = BuildTable(*behaviour, scriptClass);
        cache.scriptTables.push_back(table);
    }
    // The offsets count from the managed instance, not from the behaviour that is passed as the
    // owner.
    return BindFromTable(*table, binding, reinterpret_cast<uint8_t*>(instance), *behaviour, bound);
}

void ClearScriptTablesOf(AnimationBindingCache& cache)
{
    for (PropertyTable* table : cache.scriptTables)
        FreeTable(table);
    cache.scriptTables.clear();
}

void InitializeBindingCacheUnit(void*)
{
    InitializeAnimationBindingCache();
}
void CleanupBindingCacheUnit(void*)
{
    CleanupAnimationBindingCache();
}
} // namespace

InitAndCleanupRegistration s_AnimationBindingCacheRegistration(&InitializeBindingCacheUnit,
                                                               &CleanupBindingCacheUnit, 0);

// ---- Order -----------------------------------------------------------------------

bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b)
{
    constexpr int kTransformClassID = Transform::kClassID;
    // Euler angles rank as rotation, so two bindings of one transform path that differ only in
    // this way are equivalent in the order: neither is less than the other.
    auto channel = [](uint32_t attribute)
    { return attribute == kBindTransformEuler ? static_cast<uint32_t>(kBindTransformRotation) : attribute; };
    // Among transforms the channel goes before the path, so the bindings of one channel lie
    // together across all paths.
    if (a.classID == kTransformClassID && b.classID == kTransformClassID)
    {
        const uint32_t ca = channel(a.attribute);
        const uint32_t cb = channel(b.attribute);
        if (ca != cb)
            return ca < cb;
        return a.path < b.path;
    }
    // The rank of -1 puts transforms ahead of classes with an ID of 0 or more. A transform and
    // another class are always told apart here, so the later tests compare bindings of one class.
    const int ia = a.classID == kTransformClassID ? -1 : a.classID;
    const int ib = b.classID == kTransformClassID ? -1 : b.classID;
    if (ia != ib)
        return ia < ib;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return channel(a.attribute) < channel(b.attribute);
}

// ---- Hashes ----------------------------------------------------------------------

uint32_t AppendPathHash(uint32_t running, const char* name)
{
    // Building "Hips/Spine" takes one call for each name, feeding the result of the first into the
    // second. Callers keep the running register for further children and finish a copy with
    // CRC32End.
    return AppendName(running, name, '/');
}
uint32_t AppendAttributeHash(uint32_t running, const char* name)
{
    return AppendName(running, name, '.');
}

uint32_t ComputeAttributeHash(const char* path)
{
    // Hashing the full text at once gives the same value as appending its names one by one with
    // dots between them, which is why the result can be compared with the hashes in the property
    // tables.
    return CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

// ---- Cache -----------------------------------------------------------------------

const PropertyTableEntry* PropertyTable::Find(uint32_t hash) const
{
    // The open table: a probe costs one or two loads where a search of the
    // sorted entries took one dependent load per halving.
    if (count <= 0)
        return nullptr;
    const int32_t* slots = Slots();
    const uint32_t mask = static_cast<uint32_t>(slotMask);
    // The probe follows the same path as the insertion in MakeTable, so an entry that exists is
    // met before the first empty slot. That empty slot also ends the loop for an unknown hash.
    for (uint32_t at = FirstSlot(hash, mask);; at = (at + 1) & mask)
    {
        const int32_t index = slots[at];
        if (index < 0)
            return nullptr;
        const PropertyTableEntry& entry = Entries()[index];
        // Different hashes can share a first slot, so the full hash decides. Among equal hashes
        // the one inserted first is found.
        if (entry.hash == hash)
            return &entry;
    }
}

AnimationBindingCache* GetAnimationBindingCache()
{
    return s_Cache;
}

void InitializeAnimationBindingCache()
{
    if (s_Cache != nullptr)
        return;
    // The CRC table has to exist before the hash of "m_IsActive" is computed two lines further
    // down.
    BuildCrc32Table();
    s_Cache = ORVEX_NEW_ALIGNED(AnimationBindingCache, kMemAnimation, 16)();
    s_Cache->isActiveHash = ComputeAttributeHash("m_IsActive");
    GetGlobalCallbacks().didPreloadGlobalGameManagers.Register(&ClearScriptPropertyTables);
}

void CleanupAnimationBindingCache()
{
    if (s_Cache == nullptr)
        return;
    // The callback is taken out first, so that it is no longer registered while the tables and the
    // cache are being torn down.
    GetGlobalCallbacks().didPreloadGlobalGameManagers.Unregister(&ClearScriptPropertyTables);
    for (PropertyTable*& table : s_Cache->classTables)
    {
        FreeTable(table);
        table = nullptr;
    }
    ClearScriptTablesOf(*s_Cache);
    ORVEX_DELETE(s_Cache, kMemAnimation);
}

void ClearScriptPropertyTables()
{
    // Curves that are already bound keep working from their own addresses; only the next binding
    // of a script has to build its table again.
    if (s_Cache != nullptr)
        ClearScriptTablesOf(*s_Cache);
}

void RegisterCustomBinding(int /*classID*/, int bindingType, IAnimationBinding* binding)
{
    if (s_Cache == nullptr)
    {
        // Clearing a slot of a cache that is gone (a class cleaning up after it) leaves nothing behind.
        if (binding == nullptr)
            return;
        ErrorString("A custom animation binding was registered before the animation binding cache exists.");
        return;
    }
    // The type is used directly as an array index below, so negative values are refused as well as
    // large ones.
    if (bindingType < 0 || bindingType >= AnimationBindingCache::kCustomBindingCount)
    {
        ErrorString(FormatString("Custom animation binding type %d is out of range (0 to %d).", bindingType,
                                 AnimationBindingCache::kCustomBindingCount - 1)
                        .c_str());
        return;
    }
    // A later registration of the same type replaces the earlier one, and null empties the slot,
    // after which BindCustom refuses that type.
    s_Cache->customBindings[bindingType] = binding;
}

// ---- Binding ---------------------------------------------------------------------

bool BindCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& target,
               BoundCurve& bound)
{
    GameObject* gameObject = target.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    // The custom type is tested before the class, so a script or animator binding that has one
    // goes to its handler and never reaches the class rules below.
    if (binding.customType != 0)
        return BindCustom(cache, binding, *gameObject, bound);
    if (binding.classID == kScriptBehaviourClassID)
        return BindScriptProperty(cache, binding, *gameObject, bound);
    if (binding.classID == kAnimatorClassID)
        return false;
    if (binding.classID != GameObject::kClassID)
    {
        // The class ID is checked against the table size here, and the component's exact class is
        // checked again later, since a derived class has an ID of its own.
        if (binding.classID >= AnimationBindingCache::kClassTableCount)
            return false;
        return BindComponentProperty(cache, binding, *gameObject, bound);
    }
    // An animator never deactivates its own game object.
    if (binding.attribute != cache.isActiveHash || binding.path == 0)
        return false;
    // There is no field to point at: the state is read through IsActive and written through
    // SetActive on the game object.
    bound.targetPtr = nullptr;
    bound.kind = kBindGameObjectActive;
    bound.targetObject = gameObject;
    return true;
}

// ---- Values ----------------------------------------------------------------------

float GetBoundFloatValue(const BoundCurve& bound)
{
    switch (bound.kind)
    {
    case kBindFloat:
        return *static_cast<const float*>(bound.targetPtr);
    case kBindBool:
        // The field is read as a byte, and any value other than 0 becomes exactly 1.
        return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
    case kBindGameObjectActive:
        return static_cast<const GameObject*>(bound.targetObject)->IsActive() ? 1.0f : 0.0f;
    case kUnbound:
    case kBindScriptObjectReference:
        return 0.0f;
    default:
        return bound.customBinding->GetFloatValue(bound);
    }
}

bool SetBoundFloatValue(const BoundCurve& bound, float value)
{
    // True tells the caller that a field was changed in place and its object still has to be
    // woken. Active states and custom handlers go through calls of their own and return false.
    switch (bound.kind)
    {
    case kBindFloat:
    {
        float& field = *static_cast<float*>(bound.targetPtr);
        // A NaN is unequal to itself, so writing one counts as a change each time.
        const bool changed = field != value;
        field = value;
        return changed;
    }
    case kBindBool:
    {
        uint8_t& field = *static_cast<uint8_t*>(bound.targetPtr);
        // The threshold itself is still false, and so is a NaN, because both comparisons fail. The
        // comparison that follows is by byte, so a stored 2 that becomes 1 counts as changed.
        const uint8_t next = value > kBoolThreshold || value < -kBoolThreshold ? 1 : 0;
        const bool changed = field != next;
        field = next;
        return changed;
    }
    case kBindGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(std::fabs(value) > kBoolThreshold);
        return false;
    case kUnbound:
    case kBindScriptObjectReference:
        return false;
    default:
        bound.customBinding->SetFloatValue(bound, value);
        return false;
    }
}

int32_t GetBoundPPtrValue(const BoundCurve& bound)
{
    if (bound.kind == kBindScriptObjectReference)
    {
        ScriptingObjectPtr object;
        // The reference is copied out of the field as bytes, so the access does not depend on the
        // field's declared type.
        std::memcpy(&object, bound.targetPtr, sizeof(object));
        return ScriptingObjectGetInstanceID(object);
    }
    // Only custom kinds pass. Without this test a float or bool curve, which has no handler, would
    // be called through a null pointer.
    if (bound.customBinding == nullptr || bound.kind < 1 ||
        bound.kind >= AnimationBindingCache::kCustomBindingCount)
        return 0;
    return bound.customBinding->GetPPtrValue(bound);
}

bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.kind == kBindScriptObjectReference)
    {
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(DereferenceInstanceID(instanceID));
        ScriptingObjectPtr old;
        std::memcpy(&old, bound.targetPtr, sizeof(old));
        std::memcpy(bound.targetPtr, &wrapper, sizeof(wrapper));
        // The wrapper is written in either case; the comparison only decides whether the behaviour
        // has to be woken.
        return old != wrapper;
    }
    if (bound.customBinding == nullptr || bound.kind < 1 ||
        bound.kind >= AnimationBindingCache::kCustomBindingCount)
        return false;
    bound.customBinding->SetPPtrValue(bound, instanceID);
    return false;
}

namespace
{
// Keeps the last changed object and wakes it when another one changes.
class ChangeNotifier
{
public:
    // True when the change starts a new run of changes on its object.
    bool Changed(Object* target)
    {
        // Only neighbouring changes are merged. Changes on A, A, B, A wake A when B arrives, B
        // when A returns, and A once more at the final Flush, so grouping curves by object saves
        // wake calls.
        if (target == m_Last)
            return false;
        Flush();
        m_Last = target;
        return true;
    }
    void Flush()
    {
        // The last object has no successor to trigger its wake call, so each user of the class has
        // to call this after its loop.
        if (m_Last != nullptr)
            m_Last->AwakeAfterLoad(kAwakeAfterAnimation);
        m_Last = nullptr;
    }

private:
    Object* m_Last = nullptr;
};
} // namespace

void ApplyFloatValues(const BoundCurve* curves, size_t count, const kinetra::ValueArray& values)
{
    // Curve i takes value i, so the shorter side sets the limit: with 10 curves and 8 floats, the
    // last two targets keep their values.
    const size_t available = std::min<size_t>(count, values.m_FloatCount);
    const float* floats = values.m_FloatValues.Get();
    ChangeNotifier notifier;
    size_t i = 0;
    while (i < available)
    {
        const BoundCurve& bound = curves[i];
        bool changed;
        if (bound.kind == kBindFloat)
        {
            // The common case, written in place.
            float& field = *static_cast<float*>(bound.targetPtr);
            changed = field != floats[i];
            field = floats[i];
        }
        else if (bound.kind == kUnbound)
            changed = false;
        else
            changed = SetBoundFloatValue(bound, floats[i]);
        // From here on i names the next curve while bound still refers to the current one, which
        // is where the run loops below pick up.
        ++i;
        if (!changed)
            continue;
        Object* target = bound.targetObject;
        // The flag is added only at the start of an object's run, and only when the target is a
        // RectTransform or derived from it.
        if (notifier.Changed(target) && IsDerivedFrom(target->GetClassID(), RectTransform::kClassID))
            static_cast<Transform*>(target)->AddPendingChangeFlags(kPositionChanged);
        // The float fields of the same object that follow change nothing
        // more: it is the kept target and its flag is set. They are stored
        // without a comparison until the run of the object ends, four at a
        // time under one test.
        while (i + 4 <= available)
        {
            const BoundCurve* next = curves + i;
            // The single & evaluates all eight tests without a branch between them, leaving one
            // jump for four curves. This reads only curve data; the target pointers are used after
            // the test has passed.
            const bool sameRun = (next[0].kind == kBindFloat) & (next[1].kind == kBindFloat) &
                                 (next[2].kind == kBindFloat) & (next[3].kind == kBindFloat) &
                                 (next[0].targetObject == target) & (next[1].targetObject == target) &
                                 (next[2].targetObject == target) & (next[3].targetObject == target);
            if (!sameRun)
                break;
            *static_cast<float*>(next[0].targetPtr) = floats[i];
            *static_cast<float*>(next[1].targetPtr) = floats[i + 1];
            *static_cast<float*>(next[2].targetPtr) = floats[i + 2];
            *static_cast<float*>(next[3].targetPtr) = floats[i + 3];
            i += 4;
        }
        // Takes what is left of the run: of six following floats, the loop above stores four and
        // this one two. A bool curve of the same object ends the run here and goes back to the
        // outer loop.
        while (i < available && curves[i].kind == kBindFloat && curves[i].targetObject == target)
        {
            *static_cast<float*>(curves[i].targetPtr) = floats[i];
            ++i;
        }
    }
    notifier.Flush();
}

void ApplyPPtrValues(const BoundCurve* curves, size_t count, const kinetra::ValueArray& values)
{
    const size_t available = std::min<size_t>(count, values.m_IntCount);
    const int32_t* ints = values.m_IntValues.Get();
    ChangeNotifier notifier;
    for (size_t i = 0; i < available; ++i)
    {
        const BoundCurve& bound = curves[i];
        if (bound.kind == kUnbound)
            continue;
        // Of the object curves, only references in script fields report a change, so only their
        // behaviours are woken here. Custom handlers get the value on each call and report none.
        if (SetBoundPPtrValue(bound, ints[i]))
            notifier.Changed(bound.targetObject);
    }
    // Wakes the last changed behaviour, which no later change has pushed out; when nothing
    // changed, this does nothing.
    notifier.Flush();
}
