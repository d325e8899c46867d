// Every registered class's type tree names the class of each reference field,
// whichever unit first asked for the reference's type name.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
// "path type" of every reference field of a tree, in pre-order; paths are
// the field names below the root joined by dots.
std::vector<std::string> ReferenceFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    // The field names from just below the root down to the current node. Because nodes come
    // parents first, whatever is left here after the resize below belongs to the node's ancestors.
    std::vector<std::string> names;
    // Node 0 is the root, whose name is not part of a path. Starting at 1 also keeps the depth at
    // 1 or more; at depth 0 the unsigned depth - 1 below would wrap to a huge size.
    for (size_t i = 1; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeCursor node(&tree, i);
        const size_t depth = node.GetNode().m_Depth;
        // Drops the names of finished subtrees. After m_Materials, Array and data at depths 1 to
        // 3, the next field m_StaticBatchRoot has depth 1, so all three names go and its path
        // starts afresh. Going one level down, the resize changes nothing.
        names.resize(depth - 1);
        // Pushed before the type is looked at, because a node that is no reference can still be
        // the parent of one, as m_Materials and its Array node are.
        names.push_back(node.Name());
        const char* type = node.Type();
        // Only the five characters of the prefix are compared, so a reference to whatever class
        // matches. The full type name goes into the entry, where the table checks the class
        // between the brackets.
        if (std::strncmp(type, "PPtr<", 5) != 0)
            continue;
        std::string path;
        // The dot goes in front of each name except the first: SubModule and subEmitterBirth
        // become SubModule.subEmitterBirth, while a lone m_Mesh gets no dot.
        for (const std::string& name : names)
            path += (path.empty() ? "" : ".") + name;
        fields.push_back(path + " " + type);
    }
    return fields;
}

// The reference fields of every class that can be produced, by class name.
std::map<std::string, std::vector<std::string>> ReferenceFieldsOfEveryClass()
{
    std::map<std::string, std::vector<std::string>> result;
    // Walks the range of class IDs and not a list kept here, so a newly registered class is picked
    // up without a change to this function.
    for (int classID = 1; classID < kClassIDCount; ++classID)
    {
        const ClassInfo* info = FindClassInfo(classID);
        // Skips numbers without a registered class, abstract classes and classes that have no
        // factory to make an instance. The null test has to stay in front of the two conditions
        // that read through info.
        if (!IsClassRegistered(classID) || info == nullptr || info->isAbstract || info->factory == nullptr)
            continue;
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister);
        // Production can still fail. Such a class stays out of the result, and if the table has a
        // row for it, the test reports its name as missing.
        if (object == nullptr)
            continue;
        // The tree is generated from a live instance, so one has to be produced and brought to its
        // defaults first.
        object->Reset();
        TypeTree tree;
        GenerateTypeTree(*object, tree, 0);
        // The entries are strings of their own, so they outlive both the tree and the object,
        // which are gone at the end of this round.
        std::vector<std::string> fields = ReferenceFields(tree);
        // A class without references gets no entry, so the table needs rows only for classes that
        // have some. A class that loses its last reference field drops out here and then fails the
        // lookup of its row.
        if (!fields.empty())
            result[ClassIDToName(classID)] = fields;
        // Each object is freed before the next class is produced, so no more than one instance
        // made here exists at a time.
        DestroyAndFreeObject(object);
    }
    return result;
}
} // namespace

// The reference fields of the player's classes as their members declare them.
TEST(PPtrTypeName, EveryRegisteredClassNamesTheClassOfEachReference)
{
    // The lists are compared element by element, so a renamed field, a changed reference class or
    // a new order of members fails the test. In a path, Array.data stands for an element of an
    // array, and first and second for the two halves of a pair: the Material row reaches its
    // textures through the second half of each m_TexEnvs entry. Where a class has m_GameObject,
    // that field comes first.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"AnimationClip",
         {"m_FloatCurves.Array.data.script PPtr<MonoScript>",
          "m_PPtrCurves.Array.data.curve.Array.data.value PPtr<Object>",
          "m_PPtrCurves.Array.data.script PPtr<MonoScript>",
          "m_ClipBindingConstant.genericBindings.Array.data.script PPtr<Object>",
          "m_ClipBindingConstant.pptrCurveMapping.Array.data PPtr<Object>",
          "m_Events.Array.data.objectReferenceParameter PPtr<Object>"}},
        {"Animator",
         {"m_GameObject PPtr<GameObject>", "m_Avatar PPtr<Avatar>",
          "m_Controller PPtr<RuntimeAnimatorController>"}},
        {"AnimatorController",
         {"m_AnimationClips.Array.data PPtr<AnimationClip>",
          "m_StateMachineBehaviours.Array.data PPtr<Component>"}},
        {"AssetBundle",
         {"m_PreloadTable.Array.data PPtr<Object>", "m_Container.Array.data.second.asset PPtr<Object>",
          "m_MainAsset.asset PPtr<Object>"}},
        {"AudioListener", {"m_GameObject PPtr<GameObject>"}},
        {"AudioSource",
         {"m_GameObject PPtr<GameObject>", "OutputAudioMixerGroup PPtr<AudioMixerGroup>",
          "m_audioClip PPtr<AudioClip>"}},
        {"BoxCollider", {"m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicMaterial>"}},
        {"BoxCollider2D", {"m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicsMaterial2D>"}},
        {"Camera", {"m_GameObject PPtr<GameObject>", "m_TargetTexture PPtr<RenderTexture>"}},
        {"Canvas", {"m_GameObject PPtr<GameObject>", "m_Camera PPtr<Camera>"}},
        {"CanvasGroup", {"m_GameObject PPtr<GameObject>"}},
        {"CanvasRenderer", {"m_GameObject PPtr<GameObject>"}},
        {"Component", {"m_GameObject PPtr<GameObject>"}},
        {"Cubemap", {"m_SourceTextures.Array.data PPtr<Texture2D>"}},
        {"EdgeCollider2D", {"m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicsMaterial2D>"}},
        {"FlareLayer", {"m_GameObject PPtr<GameObject>"}},
        {"Font",
         {"m_DefaultMaterial PPtr<Material>", "m_Texture PPtr<Texture>",
          "m_FallbackFonts.Array.data PPtr<Font>"}},
        {"ForceZone", {"m_GameObject PPtr<GameObject>"}},
        {"GUILayer", {"m_GameObject PPtr<GameObject>"}},
        {"GameObject", {"m_Component.Array.data.second PPtr<Component>"}},
        {"GraphicsSettings",
         {"m_Deferred.m_Shader PPtr<Shader>", "m_DeferredReflections.m_Shader PPtr<Shader>",
          "m_LegacyDeferred.m_Shader PPtr<Shader>", "m_AlwaysIncludedShaders.Array.data PPtr<Shader>",
          "m_PreloadedShaders.Array.data PPtr<ShaderVariantCollection>"}},
        {"Light", {"m_GameObject PPtr<GameObject>", "m_Cookie PPtr<Texture>", "m_Flare PPtr<Flare>"}},
        {"LightmapSettings",
         {"m_EnlightenSceneMapping.m_Renderers.Array.data.renderer PPtr<Object>",
          "m_LightProbes PPtr<LightProbes>", "m_Lightmaps.Array.data.m_Lightmap PPtr<Texture2D>",
          "m_Lightmaps.Array.data.m_IndirectLightmap PPtr<Texture2D>"}},
        {"Material",
         {"m_Shader PPtr<Shader>", "m_SavedProperties.m_TexEnvs.Array.data.second.m_Texture PPtr<Texture>"}},
        {"MeshCollider",
         {"m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicMaterial>", "m_Mesh PPtr<Mesh>"}},
        {"MeshFilter", {"m_GameObject PPtr<GameObject>", "m_Mesh PPtr<Mesh>"}},
        {"MeshRenderer",
         {"m_GameObject PPtr<GameObject>", "m_Materials.Array.data PPtr<Material>",
          "m_StaticBatchRoot PPtr<Transform>", "m_ProbeAnchor PPtr<Transform>",
          "m_AdditionalVertexStreams PPtr<Mesh>"}},
        {"MonoBehaviour", {"m_GameObject PPtr<GameObject>", "m_Script PPtr<MonoScript>"}},
        {"MonoManager", {"m_Scripts.Array.data PPtr<MonoScript>"}},
        {"NavMeshAgent", {"m_GameObject PPtr<GameObject>"}},
        {"NetworkManager", {"m_AssetToPrefab.Array.data.second PPtr<GameObject>"}},
        {"NetworkView", {"m_GameObject PPtr<GameObject>", "m_Observed PPtr<Component>"}},
        {"ParticleSystem",
         {"m_GameObject PPtr<GameObject>", "ShapeModule.m_Mesh PPtr<Mesh>",
          "ShapeModule.m_MeshRenderer PPtr<MeshRenderer>",
          "ShapeModule.m_SkinnedMeshRenderer PPtr<SkinnedMeshRenderer>",
          "CollisionModule.plane0 PPtr<Transform>", "CollisionModule.plane1 PPtr<Transform>",
          "CollisionModule.plane2 PPtr<Transform>", "CollisionModule.plane3 PPtr<Transform>",
          "CollisionModule.plane4 PPtr<Transform>", "CollisionModule.plane5 PPtr<Transform>",
          "SubModule.subEmitterBirth PPtr<ParticleSystem>", "SubModule.subEmitterBirth1 PPtr<ParticleSystem>",
          "SubModule.subEmitterCollision PPtr<ParticleSystem>",
          "SubModule.subEmitterCollision1 PPtr<ParticleSystem>",
          "SubModule.subEmitterDeath PPtr<ParticleSystem>",
          "SubModule.subEmitterDeath1 PPtr<ParticleSystem>"}},
        {"ParticleSystemRenderer",
         {"m_GameObject PPtr<GameObject>", "m_Materials.Array.data PPtr<Material>",
          "m_StaticBatchRoot PPtr<Transform>", "m_ProbeAnchor PPtr<Transform>", "m_Mesh PPtr<Mesh>",
          "m_Mesh1 PPtr<Mesh>", "m_Mesh2 PPtr<Mesh>", "m_Mesh3 PPtr<Mesh>"}},
        {"Physics2DSettings", {"m_DefaultMaterial PPtr<PhysicsMaterial2D>"}},
        {"PhysicsManager", {"m_DefaultMaterial PPtr<PhysicMaterial>"}},
        {"PlayerSettings",
         {"defaultCursor PPtr<Texture2D>", "m_VirtualRealitySplashScreen PPtr<Texture2D>",
          "ps3SplashScreen PPtr<Texture2D>", "preloadedAssets.Array.data PPtr<Object>"}},
        {"PolygonCollider2D", {"m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicsMaterial2D>"}},
        {"RectTransform",
         {"m_GameObject PPtr<GameObject>", "m_Children.Array.data PPtr<Transform>",
          "m_Father PPtr<Transform>"}},
        {"RenderSettings",
         {"m_SkyboxMaterial PPtr<Material>", "m_HaloTexture PPtr<Texture2D>", "m_SpotCookie PPtr<Texture2D>",
          "m_CustomReflection PPtr<Cubemap>", "m_GeneratedSkyboxReflection PPtr<Cubemap>",
          "m_Sun PPtr<Component>"}},
        {"ResourceManager",
         {"m_Container.Array.data.second PPtr<Object>", "m_DependentAssets.Array.data.m_Object PPtr<Object>",
          "m_DependentAssets.Array.data.m_Dependencies.Array.data PPtr<Object>"}},
        {"Rigidbody", {"m_GameObject PPtr<GameObject>"}},
        {"ScriptMapper", {"m_Shaders.m_ObjectToName.Array.data.first PPtr<Shader>"}},
        {"Shader", {"m_Dependencies.Array.data PPtr<Shader>"}},
        {"Skybox", {"m_GameObject PPtr<GameObject>", "m_CustomSkybox PPtr<Material>"}},
        {"SphereCollider", {"m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicMaterial>"}},
        {"Sprite", {"m_RD.texture PPtr<Texture2D>", "m_RD.alphaTexture PPtr<Texture2D>"}},
        {"SpriteRenderer",
         {"m_GameObject PPtr<GameObject>", "m_Materials.Array.data PPtr<Material>",
          "m_StaticBatchRoot PPtr<Transform>", "m_ProbeAnchor PPtr<Transform>", "m_Sprite PPtr<Sprite>"}},
        {"TextMesh", {"m_GameObject PPtr<GameObject>", "m_Font PPtr<Font>"}},
        {"Transform",
         {"m_GameObject PPtr<GameObject>", "m_Children.Array.data PPtr<Transform>",
          "m_Father PPtr<Transform>"}},
    };
    // Collected once and compared in both directions: the first loop finds missing classes and
    // changed fields, the second finds classes without a row.
    const std::map<std::string, std::vector<std::string>> found = ReferenceFieldsOfEveryClass();
    for (const auto& [name, fields] : expected)
    {
        const auto it = found.find(name);
        // This has to be an assertion, because the iterator is read on the next line. It ends the
        // test at the first missing class, so the later rows and the second loop are not checked
        // in that run.
        ASSERT_NE(it, found.end()) << name;
        // An expectation lets the loop go on, so one run reports each class whose fields differ.
        EXPECT_EQ(fields, it->second) << name;
    }
    // A class that gains its first reference field matches no row and would go unnoticed by the
    // loop above. Since the names in a map are unique, the count is either 0 or 1.
    for (const auto& [name, fields] : found)
        EXPECT_EQ(1u, expected.count(name)) << name << " has reference fields the table lacks";
}
