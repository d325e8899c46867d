#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Mesh;
namespace TextRendering
{
class Font;
}

namespace TextRenderingPrivate
{
// A string shown as 3D text (class 102 "TextMesh"): the component lays its
// text out through the cached text mesh generators and hands the result, as
// a mesh of its own, to the MeshRenderer of its game object, which draws it
// with the font's material unless it has one of its own.
//
// The mesh is made on first need (hidden, never saved), rebuilt after load
// and by every setter whose value differs, and destroyed with the component.
// Main thread.
class TextMesh : public Component
{
public:
    static constexpr int kClassID = 102;

    TextMesh(MemoryLabel label, CreationMode mode);
    ~TextMesh() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass();

    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;

    // The owned mesh, made on the first call.
    Mesh* GetMesh();
    // The font set, or the built-in "Arial.ttf" when none is set or it is
    // gone; null when neither exists.
    TextRendering::Font* GetFont() const;

    // Each stores the value and rebuilds only when it differs from the one
    // held (the font by instance ID, the colour by its four bytes).
    void SetText(const char* text);
    void SetFont(TextRendering::Font* font);
    void SetFontSize(int32_t size);
    void SetAnchor(int16_t anchor);
    void SetColor(const ColorRGBA32& color);
    const EngineString& GetText() const { return m_Text; }
    int32_t GetFontSize() const { return m_FontSize; }
    int16_t GetAnchor() const { return m_Anchor; }
    ColorRGBA32 GetColor() const { return m_Color; }

    // Field access for the loaders and tests; nothing is rebuilt.
    float& CharacterSize() { return m_CharacterSize; }
    int16_t& Alignment() { return m_Alignment; }
    float& OffsetZ() { return m_OffsetZ; }

    // Gives the game object's mesh renderer the owned mesh and, when its first
    // material slot is empty, the font's default material.
    void SetupMeshRenderer();
    // Lays the text out again and copies it into the owned mesh.
    void ApplyToMesh();

private:
    EngineString m_Text;
    float m_OffsetZ = 0.0f;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<TextRendering::Font> m_Font;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    Mesh* m_Mesh = nullptr;
    int32_t m_MeshInstanceID = 0;
};
} // namespace TextRenderingPrivate
