// The native classes' registration callbacks, kept by hand in the order of
// the build's class list. The class registry registers them in
// ascending class-ID order.
//
// Classes whose code is not part of the engine yet are registered from data
// rows (ID, name, base, abstract flag) so that derivation tests and the
// managers' slot look-ups work; they have no factory. Each class replaces its
// row with its own callbacks when its code arrives.
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// What is needed to register a class that has no code of its own: its place in the hierarchy, but
// no way to create an object.
struct ClassRow
{
    int classID;
    // Must name a class that can be registered as well, through another row or through its own
    // callbacks. For example 2 is Component, 8 is Behaviour and 130 is NamedObject, all three
    // registered from their own code below.
    int baseClassID;
    const char* name;
    // Handed on unchanged to RegisterObjectClass.
    bool isAbstract;
};

// The order of the rows is free, because a row is found by its ID and asks for its base itself:
// AudioClip (83) stands before its base SampleClip (271). An ID should occur once, since the
// search stops at the first match.
const ClassRow kClassRows[] = {
    {142, 130, "AssetBundle", false},
    {47, 6, "QualitySettings", false},
    {33, 2, "MeshFilter", false},
    {25, 2, "Renderer", true},
    {92, 8, "GUILayer", false},
    {27, 130, "Texture", true},
    {28, 27, "Texture2D", false},
    {117, 27, "Texture3D", false},
    {84, 27, "RenderTexture", false},
    {148, 8, "NetworkView", false},
    {49, 130, "TextAsset", false},
    {48, 49, "Shader", false},
    {21, 130, "Material", false},
    {213, 130, "Sprite", false},
    {20, 8, "Camera", false},
    {114, 8, "MonoBehaviour", false},
    {108, 8, "Light", false},
    {45, 8, "Skybox", false},
    {54, 2, "Rigidbody", false},
    {56, 2, "Collider", true},
    {65, 56, "BoxCollider", false},
    {64, 56, "MeshCollider", false},
    {53, 8, "Collider2D", true},
    {61, 53, "BoxCollider2D", false},
    {68, 53, "EdgeCollider2D", false},
    {60, 53, "PolygonCollider2D", false},
    {195, 8, "NavMeshAgent", false},
    {83, 271, "AudioClip", false},
    {271, 130, "SampleClip", false},
    {81, 180, "AudioListener", false},
    {180, 8, "AudioBehaviour", true},
    {82, 180, "AudioSource", false},
    {320, 8, "DirectorPlayer", true},
    {102, 2, "TextMesh", false},
    {128, 130, "Font", false},
    {223, 8, "Canvas", false},
    {225, 8, "CanvasGroup", false},
    {222, 2, "CanvasRenderer", false},
    {23, 25, "MeshRenderer", false},
    {134, 130, "PhysicMaterial", false},
    {62, 130, "PhysicsMaterial2D", false},
    {212, 25, "SpriteRenderer", false},
    {93, 130, "RuntimeAnimatorController", true},
    {150, 130, "PreloadData", false},
    {89, 28, "Cubemap", false},
    {5, 6, "TimeManager", false},
    {11, 6, "AudioManager", false},
    {13, 6, "InputManager", false},
    {19, 6, "Physics2DSettings", false},
    {30, 6, "GraphicsSettings", false},
    {55, 6, "PhysicsManager", false},
    {74, 207, "AnimationClip", false},
    {207, 130, "Motion", true},
    {90, 130, "Avatar", false},
    {91, 93, "AnimatorController", false},
    {94, 6, "ScriptMapper", false},
    {104, 3, "RenderSettings", false},
    {109, 49, "CGProgram", false},
    {115, 49, "MonoScript", false},
    {116, 6, "MonoManager", false},
    {124, 8, "FlareLayer", false},
    {126, 6, "NavMeshAreas", false},
    {129, 6, "PlayerSettings", false},
    {135, 56, "SphereCollider", false},
    {141, 6, "BuildSettings", false},
    {147, 6, "ResourceManager", false},
    {149, 6, "NetworkManager", false},
    {155, 6, "MasterServerInterface", false},
    {157, 3, "LightmapSettings", false},
    {198, 2, "ParticleSystem", false},
    {199, 25, "ParticleSystemRenderer", false},
    {300, 6, "RuntimeInitializeOnLoadManager", false},
};

// The ID is a template argument because a class callback takes no parameters. Each instance is a
// separate plain function that knows its own ID.
template <int kClassID> void RegisterClassFromRow()
{
    for (const ClassRow& row : kClassRows)
    {
        if (row.classID != kClassID)
            continue;
        // The base has to be known before the derived class is registered on it. Cubemap (89) asks
        // for Texture2D (28), whose row asks for Texture (27), whose row asks for NamedObject
        // (130).
        RegisterBaseClassIfNeeded(row.baseClassID);
        // No factory is passed, so the class can be found and tested for derivation but not
        // created through this registration.
        RegisterObjectClass(row.classID, row.baseClassID, row.name, 0, nullptr, row.isAbstract);
        return;
    }
}

// The choice between real code and a data row is made when the registry runs this function, not
// when the function is installed. Callbacks filed in between are therefore still used.
template <int kClassID> void RegisterPlayerClass()
{
    const PlayerClassCallbacks* entry = FindPlayerClassCallbacks(kClassID);
    // An entry that has no register function counts as no entry, and the row is used.
    if (entry != nullptr && entry->registerClass != nullptr)
        entry->registerClass();
    else
        RegisterClassFromRow<kClassID>();
}

// One template serves init, postInit and cleanup: the pointer to member picks the field of the
// entry to read. A class without an entry, or with that field null, passes the stage without doing
// anything.
template <int kClassID, ClassCallback PlayerClassCallbacks::*kCallback> void RunPlayerClassCallback()
{
    const PlayerClassCallbacks* entry = FindPlayerClassCallbacks(kClassID);
    if (entry == nullptr)
        return;
    if (ClassCallback callback = entry->*kCallback)
        callback();
}

// The registry is given all four functions even for a class that has only a row. Whether there is
// anything to run is looked up when each of them is called.
template <int kClassID> void RegisterPlayerClassCallbacks()
{
    RegisterClassCallbacks(kClassID, &RegisterPlayerClass<kClassID>,
                           &RunPlayerClassCallback<kClassID, &PlayerClassCallbacks::init>,
                           &RunPlayerClassCallback<kClassID, &PlayerClassCallbacks::postInit>,
                           &RunPlayerClassCallback<kClassID, &PlayerClassCallbacks::cleanup>);
}
} // namespace

// Three kinds of line follow. Classes whose code is named directly pass their own functions, the
// templated lines prefer player callbacks and fall back to a row, and a few classes use their row
// alone. These calls only file callbacks; the classes are registered when those run. Each ID
// appears once.
void InitNativeClassRegistrations()
{
    // Uses the row unconditionally, so player callbacks filed under 142 would not be consulted.
    RegisterClassCallbacks(142, &RegisterClassFromRow<142>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(130, &NamedObject::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(18, &EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
    // For 47, as for the other templated lines, the player callbacks are asked first and the
    // QualitySettings row serves only when they have no register function.
    RegisterPlayerClassCallbacks<47>();
    RegisterClassCallbacks(6, &GlobalGameManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(9, &GameManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<33>();
    RegisterClassCallbacks(2, &Component::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(43, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<25>();
    RegisterPlayerClassCallbacks<92>();
    // The arguments after the ID are register, init, postInit and cleanup, in that order. The null
    // here is the postInit that Behaviour does not have.
    RegisterClassCallbacks(8, &Behaviour::RegisterClass, &Behaviour::InitializeClass, nullptr,
                           &Behaviour::CleanupClass);
    RegisterPlayerClassCallbacks<27>();
    RegisterPlayerClassCallbacks<28>();
    RegisterPlayerClassCallbacks<117>();
    RegisterPlayerClassCallbacks<84>();
    RegisterPlayerClassCallbacks<148>();
    // Has an init step but no cleanup, so both trailing arguments are null.
    RegisterClassCallbacks(224, &RectTransform::RegisterClass, &RectTransform::InitializeClass, nullptr,
                           nullptr);
    RegisterClassCallbacks(4, &Transform::RegisterClass, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<49>();
    RegisterPlayerClassCallbacks<48>();
    RegisterPlayerClassCallbacks<21>();
    RegisterPlayerClassCallbacks<213>();
    RegisterPlayerClassCallbacks<20>();
    RegisterPlayerClassCallbacks<114>();
    RegisterPlayerClassCallbacks<108>();
    RegisterPlayerClassCallbacks<45>();
    // Init and cleanup are given as a pair, as for Behaviour.
    RegisterClassCallbacks(1, &GameObject::RegisterClass, &GameObject::InitializeClass, nullptr,
                           &GameObject::CleanupClass);
    RegisterPlayerClassCallbacks<54>();
    RegisterPlayerClassCallbacks<56>();
    RegisterPlayerClassCallbacks<65>();
    RegisterPlayerClassCallbacks<64>();
    RegisterPlayerClassCallbacks<53>();
    RegisterPlayerClassCallbacks<61>();
    RegisterPlayerClassCallbacks<68>();
    RegisterPlayerClassCallbacks<60>();
    RegisterPlayerClassCallbacks<195>();
    RegisterPlayerClassCallbacks<83>();
    RegisterPlayerClassCallbacks<271>();
    RegisterPlayerClassCallbacks<81>();
    RegisterPlayerClassCallbacks<180>();
    RegisterPlayerClassCallbacks<82>();
    RegisterPlayerClassCallbacks<95>();
    RegisterPlayerClassCallbacks<320>();
    RegisterPlayerClassCallbacks<102>();
    RegisterPlayerClassCallbacks<128>();
    RegisterPlayerClassCallbacks<223>();
    RegisterPlayerClassCallbacks<225>();
    RegisterPlayerClassCallbacks<222>();
    RegisterPlayerClassCallbacks<23>();
    RegisterPlayerClassCallbacks<134>();
    RegisterPlayerClassCallbacks<62>();
    RegisterPlayerClassCallbacks<212>();
    RegisterPlayerClassCallbacks<93>();
    // Tied to its row, like 116 and 147 further down: this registration does not look for player
    // callbacks, even if some are filed for the ID.
    RegisterClassCallbacks(150, &RegisterClassFromRow<150>, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<89>();
    // The base of the RenderSettings (104) and LightmapSettings (157) rows.
    RegisterClassCallbacks(3, &LevelGameManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<5>();
    RegisterPlayerClassCallbacks<11>();
    RegisterPlayerClassCallbacks<13>();
    RegisterPlayerClassCallbacks<19>();
    RegisterPlayerClassCallbacks<30>();
    RegisterPlayerClassCallbacks<55>();
    RegisterPlayerClassCallbacks<74>();
    RegisterPlayerClassCallbacks<207>();
    // Registered from its own code, so it needs no row in the table. The same goes for
    // DelayedCallManager (98) below.
    RegisterClassCallbacks(78, &TagManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<90>();
    RegisterPlayerClassCallbacks<91>();
    RegisterPlayerClassCallbacks<94>();
    RegisterClassCallbacks(98, &DelayedCallManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<104>();
    RegisterPlayerClassCallbacks<109>();
    RegisterPlayerClassCallbacks<115>();
    // Row only; see PreloadData (150).
    RegisterClassCallbacks(116, &RegisterClassFromRow<116>, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<124>();
    RegisterPlayerClassCallbacks<126>();
    RegisterPlayerClassCallbacks<129>();
    RegisterPlayerClassCallbacks<135>();
    RegisterPlayerClassCallbacks<141>();
    // Row only; see PreloadData (150).
    RegisterClassCallbacks(147, &RegisterClassFromRow<147>, nullptr, nullptr, nullptr);
    RegisterPlayerClassCallbacks<149>();
    RegisterPlayerClassCallbacks<155>();
    RegisterPlayerClassCallbacks<157>();
    RegisterPlayerClassCallbacks<198>();
    RegisterPlayerClassCallbacks<199>();
    // A further class without code needs both a line in this function and a row in the table.
    RegisterPlayerClassCallbacks<300>();
}
