/*
 * Draws the GUI styles' textures and text on the graphics device, through two hooks that the style
 * code calls. The module callbacks install the hooks at start-up and remove them at clean-up. Each
 * hook uses its own shared clip material, made from a built-in shader on first use or given by a
 * caller. Texture draws go out as nine-slices, and text draws reuse the mesh of a cached text
 * generator, moved into place by the view matrix.
 */
#include "Runtime/Text/TextMesh/GUIStyleDeviceDrawing.h"

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <string>

namespace
{
constexpr int kShaderClassID = 48;
constexpr int kGUIMaterialHideFlags = 61;
constexpr const char* kClipShaderName = "Internal-GUITextureClip.shader";
constexpr const char* kTextClipShaderName = "Internal-GUITextureClipText.shader";

// One shared material: made from its built-in shader on first use, or the
// one a caller gave (not owned then).
struct SharedClipMaterial
{
    // Only the pointer is stored, so the name must outlive this object, as the string constants
    // above do. No shader is looked up yet, which keeps static initialisation free of resource
    // access.
    explicit SharedClipMaterial(const char* name) : shaderName(name) {}

    const char* shaderName;
    PPtr<Material> material;
    // True only for a material that Get made; Release destroys no other.
    bool owned = false;
    bool reported = false;

    // Returns the live material, or makes one when there is none or the last one was destroyed.
    // Null means that the shader is missing or that no material could be created.
    Material* Get()
    {
        if (Material* live = material)
            return live;
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        // The ID is asked for first, so that GetResource is called only for a shader that is known
        // to exist.
        Shader* shader = resources.GetResourceInstanceID(kShaderClassID, shaderName) != 0
                             ? static_cast<Shader*>(resources.GetResource(kShaderClassID, shaderName))
                             : nullptr;
        if (shader == nullptr)
        {
            // Drawing calls this again and again, so the error is logged once and not for every
            // draw.
            if (!reported)
                ErrorString((std::string("The GUI cannot draw: the built-in shader \"") + shaderName +
                             "\" is missing.")
                                .c_str());
            reported = true;
            return nullptr;
        }
        Material* made = Material::CreateMaterial(*shader, kGUIMaterialHideFlags);
        material = PPtr<Material>(made);
        owned = made != nullptr;
        return made;
    }
    // The caller keeps ownership of the given material. With null, the next Get goes back to the
    // built-in shader.
    void Set(Material* given)
    {
        Release();
        material = PPtr<Material>(given);
        owned = false;
    }
    // Destroys an owned material and merely forgets a given one. Clearing `reported` lets a shader
    // that is still missing be logged again.
    void Release()
    {
        Material* live = material;
        if (live != nullptr && owned)
            DestroyObjectImmediate(live, 0);
        material = PPtr<Material>();
        owned = false;
        reported = false;
    }
};

SharedClipMaterial s_ClipMaterial(kClipShaderName);
SharedClipMaterial s_TextClipMaterial(kTextClipShaderName);

// Registered on the first call and kept, so later draws skip the look-up by name.
int32_t ColorID()
{
    static const int32_t id = FastPropertyName::LookupOrRegister("_Color");
    return id;
}

int32_t MainTexID()
{
    static const int32_t id = FastPropertyName::LookupOrRegister("_MainTex");
    return id;
}

// ID 0 means the plain white texture, which leaves just the tint colour visible. An ID whose
// object is gone or is not a texture gives null.
Texture* ResolveTexture(int32_t instanceID)
{
    if (instanceID == 0)
        return GetBuiltinWhiteTexture();
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Texture::kClassID))
        return nullptr;
    return static_cast<Texture*>(object);
}

// A nine-slice with the style's borders (left, right, top, bottom).
void DrawClippedTexture(const Rectf& rect, int32_t textureInstanceID, const RectOffset& border,
                        const ColorRGBAf& color)
{
    if (!IsGfxDevice())
        return;
    Texture* texture = ResolveTexture(textureInstanceID);
    Material* material = s_ClipMaterial.Get();
    if (texture == nullptr || material == nullptr)
        return;
    // The clip's projection and view are set; the world is the GUI's own.
    GfxDevice& device = GetGfxDevice();
    // Puts the device's matrices back on every way out of the function, so the world matrix set
    // next does not leak into later drawing.
    DeviceMatricesScope restore(device);
    device.SetWorldMatrix(Matrix4x4f());
    DrawGUITexture(rect, texture, border.m_Left, border.m_Right, border.m_Top, border.m_Bottom,
                   ColorRGBA32(color), material);
}

// The generator's mesh, placed by its text offset in rect, with the font's
// glyph texture; the vertices carry the text colour.
void DrawClippedText(void* generator, Object& font, const Rectf& rect, const ColorRGBAf& color)
{
    if (!IsGfxDevice() || generator == nullptr)
        return;
    // The hook passes the generator untyped; it must point to a TextMeshGenerator.
    TextMeshGenerator& text = *static_cast<TextMeshGenerator*>(generator);
    Mesh* mesh = text.GetMesh();
    Material* material = s_TextClipMaterial.Get();
    if (mesh == nullptr || material == nullptr)
        return;
    // All text shares this material, so the colour and the glyph texture must be set again before
    // each draw.
    material->SetColor(ColorID(), color);
    const int32_t glyphTexture = static_cast<TextRendering::Font&>(font).GetTexture();
    // Zero is handled here because ResolveTexture would turn it into the white texture; a font
    // without a glyph texture gets null instead.
    material->SetTexture(MainTexID(), glyphTexture != 0 ? ResolveTexture(glyphTexture) : nullptr);

    GfxDevice& device = GetGfxDevice();
    DeviceMatricesScope restore(device);
    // The offset is computed for each draw and applied by matrix, so one cached mesh can serve
    // several rectangles without being rebuilt.
    const Vector2f offset = text.GetTextOffset(rect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(Matrix4x4f());
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        const VertexChannelBindings* bindings = material->SetPass(pass, GlobalPassContext(), 0);
        // A pass that yields no channel bindings cannot feed the mesh to the shader and is
        // skipped.
        if (bindings == nullptr)
            continue;
        // Every sub-mesh is drawn with the same material and glyph texture.
        for (int subMesh = 0; subMesh < mesh->GetSubMeshCount(); ++subMesh)
            DrawMeshSubset(*bindings, *mesh, subMesh, nullptr);
    }
}

void InitializeDrawing()
{
    InstallGUIStyleDeviceDrawing();
}
void CleanupDrawing()
{
    RemoveGUIStyleDeviceDrawing();
}
} // namespace

// Overwrites whatever hooks were set before.
void InstallGUIStyleDeviceDrawing()
{
    GUIStyleDrawHooks& hooks = GetGUIStyleDrawHooks();
    hooks.DrawTexture = &DrawClippedTexture;
    hooks.DrawText = &DrawClippedText;
}

// Clears a hook only if it is still the one from here, so a replacement installed later stays. The
// materials are released in either case.
void RemoveGUIStyleDeviceDrawing()
{
    GUIStyleDrawHooks& hooks = GetGUIStyleDrawHooks();
    if (hooks.DrawTexture == &DrawClippedTexture)
        hooks.DrawTexture = nullptr;
    if (hooks.DrawText == &DrawClippedText)
        hooks.DrawText = nullptr;
    s_ClipMaterial.Release();
    s_TextClipMaterial.Release();
}

// Only registers the callbacks; the hooks are set when the initialize callback runs.
void RegisterGUIStyleDeviceDrawing()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeDrawing);
    callbacks.cleanup.Register(&CleanupDrawing);
}

// May create the material, and returns null when that fails.
Material* GetGUIClipMaterial()
{
    return s_ClipMaterial.Get();
}
Material* GetGUITextClipMaterial()
{
    return s_TextClipMaterial.Get();
}

// Replaces both materials at once; a null argument selects the built-in one for that slot.
void SetGUIClipMaterials(Material* clipMaterial, Material* textClipMaterial)
{
    s_ClipMaterial.Set(clipMaterial);
    s_TextClipMaterial.Set(textClipMaterial);
}
