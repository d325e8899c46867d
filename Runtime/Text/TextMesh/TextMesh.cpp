/*
 * Turns a string into a mesh in the object's local space and hands that mesh to the MeshRenderer
 * on the same game object. A changed setter value and a load on an active object both end in
 * ApplyToMesh, which gets a laid-out mesh from the shared generator cache and copies it, scaled
 * and flipped, into a mesh owned by the component. The owned mesh is remembered by pointer and
 * instance ID together, and a held pointer is reused only while its ID still resolves to it.
 * SetupMeshRenderer does the part that does not depend on the text: it assigns the mesh and fills
 * an empty material slot.
 */
#include "Runtime/Text/TextMesh/TextMesh.h"

#include <cstring>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
namespace
{
// Hidden and never saved.
constexpr int kHideAndDontSave = 61;

// The constructor of the one static instance installs the class callbacks during static
// initialisation, so no start-up code has to name this class.
struct TextMeshClassRegistration
{
    TextMeshClassRegistration()
    {
        InstallPlayerClassCallbacks(TextMesh::kClassID, &TextMesh::RegisterClass, &TextMesh::InitializeClass,
                                    nullptr, nullptr);
    }
} s_TextMeshClassRegistration;

// The cast holds because InitializeClass registers this handler under TextMesh's own class ID.
void HandleDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}

// The renderer of exactly class 23 on the game object.
MeshRenderer* FindMeshRenderer(const TextMesh& textMesh)
{
    GameObject* gameObject = textMesh.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<MeshRenderer*>(gameObject->FindComponentByExactClassID(MeshRenderer::kClassID));
}
} // namespace

TextMesh::TextMesh(MemoryLabel label, CreationMode mode) : Component(label, mode) {}

TextMesh::~TextMesh() = default;

void TextMesh::RegisterClass()
{
    // The base comes first because the next call names Component as the parent class.
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "TextMesh", sizeof(TextMesh),
                        &ProduceObjectOfClass<TextMesh>, false);
}

void TextMesh::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &HandleDidAddComponent,
                           kOnDidAddComponent.parameterKind);
}

// The order of these calls is the serialized layout, for reading as well as writing. Moving,
// adding or removing one changes the stream and the type tree.
template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    // The string can end at any byte, so the stream is aligned before the float that follows.
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    // The one-byte flag is padded for the same reason before the font reference.
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(TextMesh)

void TextMesh::Reset()
{
    Component::Reset();
    // Text, font, font size, style and colour keep what they hold, and the mesh is not rebuilt
    // here.
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    // On an inactive object nothing is built at load. A setter that changes a value still builds
    // the mesh, because ApplyToMesh does not look at the active state.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

void TextMesh::CleanupBeforeDestroy()
{
    // The mesh may already be gone when every object is destroyed at once.
    if (m_Mesh != nullptr && DereferenceInstanceID(m_MeshInstanceID) == m_Mesh)
        DestroyObjectImmediate(m_Mesh, 0);
    // With both cleared, a repeated call finds no mesh to destroy.
    m_Mesh = nullptr;
    m_MeshInstanceID = 0;
    Component::CleanupBeforeDestroy();
}

Mesh* TextMesh::GetMesh()
{
    // The pointer is compared, not followed, so a mesh destroyed elsewhere is noticed without
    // touching its memory; a new one is then made below.
    if (m_Mesh != nullptr && DereferenceInstanceID(m_MeshInstanceID) == m_Mesh)
        return m_Mesh;
    m_Mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    m_MeshInstanceID = 0;
    if (m_Mesh == nullptr)
        return nullptr;
    m_Mesh->Reset();
    m_Mesh->SetHideFlags(kHideAndDontSave);
    m_Mesh->AwakeAfterLoad(0);
    m_MeshInstanceID = m_Mesh->GetInstanceID();
    return m_Mesh;
}

TextRendering::Font* TextMesh::GetFont() const
{
    // A reference that resolves to an object of another class is treated like a missing font.
    Object* object = DereferenceInstanceID(m_Font.GetInstanceID());
    if (object != nullptr && object->GetClassID() == TextRendering::Font::kClassID)
        return static_cast<TextRendering::Font*>(object);
    return GetBuiltinTextFont();
}

void TextMesh::SetText(const char* text)
{
    // Null counts as the empty string, so passing null while the text is empty rebuilds nothing.
    const char* value = text != nullptr ? text : "";
    if (std::strcmp(m_Text.c_str(), value) == 0)
        return;
    m_Text = value;
    ApplyToMesh();
}

void TextMesh::SetFont(TextRendering::Font* font)
{
    const int32_t instanceID = font != nullptr ? font->GetInstanceID() : 0;
    if (m_Font.GetInstanceID() == instanceID)
        return;
    m_Font = PPtr<TextRendering::Font>(instanceID);
    ApplyToMesh();
}

void TextMesh::SetFontSize(int32_t size)
{
    if (m_FontSize == size)
        return;
    m_FontSize = size;
    ApplyToMesh();
}

void TextMesh::SetAnchor(int16_t anchor)
{
    if (m_Anchor == anchor)
        return;
    m_Anchor = anchor;
    ApplyToMesh();
}

void TextMesh::SetColor(const ColorRGBA32& color)
{
    if (m_Color.GetUInt32() == color.GetUInt32())
        return;
    m_Color = color;
    ApplyToMesh();
}

void TextMesh::SetupMeshRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    MeshRenderer* renderer = FindMeshRenderer(*this);
    if (renderer == nullptr)
        return;
    Mesh* mesh = GetMesh();
    renderer->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
    // Only the first slot is looked at, and only an instance ID of 0 counts as empty. A renderer
    // without slots gets no material.
    if (renderer->GetMaterialCount() > 0 && renderer->GetMaterial(0).GetInstanceID() == 0)
    {
        if (TextRendering::Font* font = GetFont())
            renderer->SetMaterial(font->GetMaterial(), 0);
    }
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    const size_t byteCount = m_Text.size();
    dynamic_array<uint16_t> units(kMemTempAlloc);
    // Well-formed UTF-8 never needs more UTF-16 units than it has bytes: a two-byte "é" becomes
    // one unit, a four-byte emoji two. The extra element keeps the buffer non-empty for an empty
    // string.
    units.resize_uninitialized(byteCount + 1);
    size_t unitCount = 0;
    if (byteCount > 0)
        Utf8ToUtf16Lenient(m_Text.c_str(), byteCount, units.data(), unitCount);

    TextRendering::Font* font = GetFont();
    TextMeshGenerator::Key key;
    key.text = units.data();
    key.length = static_cast<int32_t>(unitCount);
    key.font = font;
    key.anchor = m_Anchor;
    key.alignment = m_Alignment;
    key.richText = m_RichText;
    // Character size and Z offset stay out of the key and go into the matrix below, so text meshes
    // that differ only there can share one cached layout.
    key.pixelCorrect = false;
    key.color = m_Color.GetUInt32();
    key.fontSize = m_FontSize;
    key.wrapWidth = 0.0f;
    key.tabSize = m_TabSize;
    key.lineSpacing = m_LineSpacing;
    key.pixelScale = 1.0f;
    key.fontStyle = m_FontStyle;
    TextMeshGenerator* generator = font != nullptr ? GetTextMeshGenerator(key) : nullptr;
    if (generator == nullptr || generator->GetMesh() == nullptr)
    {
        // Emptying the mesh keeps the previous text from staying on screen.
        mesh->Clear(false);
    }
    else
    {
        const float w = generator->GetRect().width;
        const float h = generator->GetRect().height;
        const Vector2f offset = generator->GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
        float x = offset.x;
        // Moves the origin by the part of the width the alignment needs: for w = 10, value 1 adds
        // 5 and value 2 adds 10.
        if (m_Alignment == 1)
            x += w * 0.5f;
        else if (m_Alignment == 2)
            x += w;
        const float y = offset.y;
        float pixelScale = 1.0f;
        // Only the concrete font class has a pixel scale, so the class is checked before the cast;
        // other fonts keep 1.
        if (font->GetClassID() == Font::kClassID)
            pixelScale = static_cast<const Font*>(font)->GetPixelScale();
        const float g = m_CharacterSize * pixelScale;
        // The layout grows downward: y is flipped.
        Matrix4x4f matrix;
        // The offset is multiplied by g as well, so the whole text scales about the object's
        // origin. With x = 4, y = 0 and g = 0.5, a layout vertex at (10, 6) lands at (2 + 5, 0 -
        // 3) = (7, -3).
        matrix.SetTranslate(Vector3f(x * g, y * g, m_OffsetZ)).Scale(Vector3f(g, -g, g));
        const Mesh& source = *generator->GetMesh();
        mesh->CopyTransformed(source, matrix);
        // The box goes through the same matrix as the vertices, so they need not be scanned again.
        AABB bounds;
        TransformAABB(source.GetBounds(), matrix, bounds);
        mesh->SetBounds(bounds);
    }
    // GetMesh may have made a new mesh above, so the renderer is given the current ID after each
    // build.
    if (MeshRenderer* renderer = FindMeshRenderer(*this))
        renderer->SetSharedMesh(mesh->GetInstanceID());
}
} // namespace TextRenderingPrivate
