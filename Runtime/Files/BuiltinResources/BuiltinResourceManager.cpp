/*
 * Turns a fixed list of built-in resources into a sorted table that maps a name and class to an
 * instance ID. InitializeResources has to run first: it asks the persistent manager for each ID
 * and sorts the rows, and the look-ups then search that order by halves. An object itself is
 * fetched only when FindResource or GetResource resolves the ID. DestroyAllResources removes the
 * objects that are live and returns the manager to its unfilled state. One shared manager serves
 * all callers and is made by the start-up callback or by the first request, whichever comes first.
 */
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"

namespace
{
// One fixed row of the list. The instance ID is absent because it is known only at run time, once
// the persistent manager has been asked.
struct BuiltinRow
{
    // Part of the key, since one name can stand for several objects: "Arial.ttf" is listed under
    // classes 21, 28 and 128.
    int32_t classID;
    int64_t localID;
    // Points to a string literal, which lives as long as the program, so Entry can keep the
    // pointer without copying the text.
    const char* name;
};

// These local IDs are the objects' IDs inside the default-resources file:
// the file and this table must agree.
const BuiltinRow kBuiltinRows[] = {
    {48, 17, "Internal-ErrorShader.shader"},
    {48, 62, "Camera-DepthNormalTexture.shader"},
    {48, 64, "Internal-PrePassCollectShadows.shader"},
    {48, 65, "Internal-CombineDepthNormals.shader"},
    {48, 66, "Internal-BlitCopy.shader"},
    {48, 68, "Internal-Clear.shader"},
    {48, 69, "Internal-Colored.shader"},
    {48, 70, "Internal-SplashShadowCaster.shader"},
    {48, 71, "Internal-SplashShadowBlur.shader"},
    {48, 72, "Internal-SplashShadowReceiver.shader"},
    {48, 73, "Internal-SplashShadowReceiverSimple.shader"},
    {48, 102, "Internal-Flare.shader"},
    {48, 105, "Internal-Halo.shader"},
    {48, 9000, "Internal-GUITextureClip.shader"},
    {48, 9001, "Internal-GUITextureClipText.shader"},
    {48, 9002, "Internal-GUITexture.shader"},
    {48, 9003, "Internal-GUITextureBlit.shader"},
    {48, 10101, "Font.shader"},
    {48, 10753, "Sprites-Default.shader"},
    {28, 10001, "Soft.psd"},
    {28, 10103, "Arial.ttf"},
    {28, 10401, "EscToExit_back.png"},
    {28, 10402, "EscToExit_text.png"},
    {28, 10403, "OrvexSplash-cube.png"},
    {28, 10404, "OrvexSplash-text.png"},
    {28, 10406, "OrvexSplashBack.png"},
    {28, 10411, "WarningSign.psd"},
    {28, 11001, "GameSkin/box.png"},
    {28, 11002, "GameSkin/button active.png"},
    {28, 11003, "GameSkin/button hover.png"},
    {28, 11004, "GameSkin/button on hover.png"},
    {28, 11005, "GameSkin/button on.png"},
    {28, 11006, "GameSkin/button.png"},
    {28, 11007, "GameSkin/horizontal scrollbar thumb.png"},
    {28, 11008, "GameSkin/horizontal scrollbar.png"},
    {28, 11009, "GameSkin/horizontalslider.png"},
    {28, 11010, "GameSkin/slider thumb active.png"},
    {28, 11011, "GameSkin/slider thumb.png"},
    {28, 11012, "GameSkin/slidert humb hover.png"},
    {28, 11013, "GameSkin/toggle active.png"},
    {28, 11014, "GameSkin/toggle hover.png"},
    {28, 11015, "GameSkin/toggle on hover.png"},
    {28, 11016, "GameSkin/toggle on.png"},
    {28, 11017, "GameSkin/toggle on active.png"},
    {28, 11018, "GameSkin/toggle.png"},
    {28, 11019, "GameSkin/vertical scrollbar thumb.png"},
    {28, 11020, "GameSkin/vertical scrollbar.png"},
    {28, 11021, "GameSkin/verticalslider.png"},
    {28, 11022, "GameSkin/window on.png"},
    {28, 11023, "GameSkin/window.png"},
    {28, 11024, "GameSkin/textfield.png"},
    {28, 11025, "GameSkin/textfield on.png"},
    {28, 11026, "GameSkin/textfield hover.png"},
    {21, 10100, "Arial.ttf"},
    {21, 10754, "Sprites-Default.mat"},
    {128, 10102, "Arial.ttf"},
    {43, 10200, "Sphere.fbx"},
    {43, 10202, "Cube.fbx"},
    {43, 10203, "Cylinder.fbx"},
    {43, 10204, "Plane.fbx"},
    {43, 10205, "Capsule.fbx"},
    {43, 10206, "New-Cylinder.fbx"},
    {43, 10207, "New-Sphere.fbx"},
    {43, 10208, "New-Capsule.fbx"},
    {43, 10209, "New-Plane.fbx"},
    {43, 10210, "Quad.fbx"},
    {43, 10211, "icosphere.fbx"},
    {43, 10212, "icosahedron.fbx"},
    {43, 10213, "pyramid.fbx"},
    {114, 11000, "GameSkin/GameSkin.guiskin"},
    {115, 11998, "DeveloperConsole"},
    {115, 11999, "UserAuthorizationDialog"},
    {115, 12001, "GUISkin"},
};

// Asked for while the engine starts, before the table is filled.
const char* const kEarlyNames[] = {
    "Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
    "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",   "Normal-Diffuse.shader"};

// Orders by name first and by class ID among equal names, so the three "Arial.ttf" entries stand
// as 21, 28, 128. Sorting and searching both use this function and must go on sharing it.
bool EntryLess(const BuiltinResourceManager::Entry& entry, const char* name, int classID)
{
    const int order = std::strcmp(entry.name, name);
    return order < 0 || (order == 0 && entry.classID < classID);
}

BuiltinResourceManager* s_BuiltinResourceManager = nullptr;

void CreateBuiltinResourceManager(void*)
{
    // A request before start-up may already have made the manager; the start-up callback then
    // leaves it in place, along with any references handed out.
    if (s_BuiltinResourceManager == nullptr)
        s_BuiltinResourceManager = ORVEX_NEW(BuiltinResourceManager, kMemResource)();
}

void DestroyBuiltinResourceManager(void*)
{
    ORVEX_DELETE(s_BuiltinResourceManager, kMemResource);
    // Reset to null so that a later request makes a new manager instead of using the deleted one.
    s_BuiltinResourceManager = nullptr;
}

// A static object, so constructing it registers both callbacks before the engine's start-up runs
// them.
InitAndCleanupRegistration s_BuiltinResourceRegistration(CreateBuiltinResourceManager,
                                                         DestroyBuiltinResourceManager, 0);
} // namespace

// Until the table is filled, this flag limits look-ups to the early names.
BuiltinResourceManager::BuiltinResourceManager() : m_Complete(false) {}

void BuiltinResourceManager::InitializeResources()
{
    // Set before the loop because the path is one half of what every instance ID is made from.
    m_ResourcePath = "Library/orvex default resources";
    m_Complete = true;
    IPersistentManager* persistent = GetPersistentManagerInterface();
    // Clearing first lets a repeated call rebuild the table without doubling its entries.
    m_Entries.clear();
    m_Entries.reserve(sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]));
    for (const BuiltinRow& row : kBuiltinRows)
    {
        // Without a persistent manager the entries are still listed, but with ID 0, which the
        // look-ups treat as not found.
        const int32_t instanceID =
            persistent != nullptr
                ? persistent->InstanceIDFromPathAndLocalID(m_ResourcePath.c_str(), row.localID)
                : 0;
        m_Entries.push_back(Entry{row.name, row.classID, row.localID, instanceID});
    }
    // The fixed list is grouped by class, not by name, so it has to be sorted before the binary
    // search can work on it.
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const Entry& a, const Entry& b) { return EntryLess(a, b.name, b.classID); });
}

int32_t BuiltinResourceManager::GetResourceInstanceID(int classID, const char* name) const
{
    if (name == nullptr)
        return 0;
    // Finds the first entry that doesn't sort before the wanted name and class. The class ID is
    // the searched value and the name comes in through the capture, as lower_bound passes only one
    // value.
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), classID,
                               [name](const Entry& entry, int id) { return EntryLess(entry, name, id); });
    // The position found may hold a different entry. Asking for "Arial.ttf" with class 43 passes
    // 21 and 28 and lands on 128, so both parts of the key are compared again and the result is 0.
    if (it != m_Entries.end() && it->classID == classID && std::strcmp(it->name, name) == 0)
        return it->instanceID;
    return 0;
}

namespace
{
bool IsEarlyName(const char* name)
{
    for (const char* earlyName : kEarlyNames)
        if (std::strcmp(earlyName, name) == 0)
            return true;
    return false;
}
} // namespace

Object* BuiltinResourceManager::FindResource(int classID, const char* name)
{
    // While the table is empty, an early name passes this test but finds no entry, so the result
    // is null either way. The difference shows in GetResource, which logs an error for the early
    // name only.
    if (name == nullptr || (!m_Complete && !IsEarlyName(name)))
        return nullptr;
    const int32_t instanceID = GetResourceInstanceID(classID, name);
    Object* object = instanceID != 0 ? DereferenceInstanceID(instanceID) : nullptr;
    // The table only says what class the object should have; this checks the class of the object
    // really obtained before a caller casts it.
    return object != nullptr && IsDerivedFrom(object->GetClassID(), classID) ? object : nullptr;
}

Object* BuiltinResourceManager::GetResource(int classID, const char* name)
{
    // The test from FindResource is repeated so that a name asked for too early returns before the
    // error below.
    if (name == nullptr || (!m_Complete && !IsEarlyName(name)))
        return nullptr;
    if (Object* object = FindResource(classID, name))
        return object;
    ErrorString(
        (std::string("The resource ") + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const Entry& entry : m_Entries)
    {
        // Never-loaded objects stay on disk; only live ones go.
        InstanceIDMap* map = GetInstanceIDMap();
        // Find looks only among live objects. Going through DereferenceInstanceID, as FindResource
        // does, could load an object just to destroy it.
        Object* object = map != nullptr && entry.instanceID != 0 ? map->Find(entry.instanceID) : nullptr;
        if (object != nullptr)
            DestroyAndFreeObject(object);
    }
    // Back to the state before InitializeResources: an emptied table is not a
    // complete one, and its file is no longer the one asked for.
    m_Entries.clear();
    m_ResourcePath.clear();
    m_Complete = false;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Does nothing when the manager already exists, so calling it on each request is harmless.
    CreateBuiltinResourceManager(nullptr);
    return *s_BuiltinResourceManager;
}

void InitializeBuiltinResources()
{
    GetBuiltinResourceManager().InitializeResources();
}
