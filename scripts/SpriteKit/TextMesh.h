#pragma once

// zorpTextMesh: a string in a bitmap font shown as a mesh on the game
// object's mesh filter and renderer. Setters never rebuild at once: they mark
// what changed (geometry, colours, or capacity) and queue the component once
// in the hidden zorpTextUpdateQueue, which commits every queued text later in
// the frame (its late update), before each kit camera culls, or when a script
// asks (CommitAll). A commit redoes only what the marks ask for. Main thread
// only.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/TextGeometry.h"

namespace sprite_kit
{
enum class zorpTextUpdateFlags : int32_t
{
    DirtyNone = 0,
    DirtyText = 1,
    DirtyColor = 2,
    DirtyBuffers = 4,
};
ZEMBLA_ENUM(zorpTextUpdateFlags);

inline zorpTextUpdateFlags operator|(zorpTextUpdateFlags a, zorpTextUpdateFlags b)
{
    return static_cast<zorpTextUpdateFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
inline bool HasFlag(zorpTextUpdateFlags flags, zorpTextUpdateFlags flag)
{
    return (static_cast<int32_t>(flags) & static_cast<int32_t>(flag)) != 0;
}

class zorpTextMesh : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpTextMesh, OrvexEngine::MonoBehaviour)
public:
    using Color = OrvexEngine::Color;
    using Color32 = OrvexEngine::Color32;

    void Ctor();

    // ---- properties (each runs the legacy upgrade first) ----
    zembla::Ref<zembla::String> get_Text();
    void set_Text(zembla::Ref<zembla::String> value);
    Color get_Color();
    void set_Color(Color value);
    Color get_Color2();
    void set_Color2(Color value);
    bool get_UseGradient();
    void set_UseGradient(bool value);
    int32_t get_Anchor();
    void set_Anchor(int32_t value);
    Vector3 get_Scale();
    void set_Scale(Vector3 value);
    bool get_Kerning();
    void set_Kerning(bool value);
    int32_t get_MaxChars();
    void set_MaxChars(int32_t value);
    int32_t get_GradientIndex();
    // Stored modulo the assigned font's gradient steps.
    void set_GradientIndex(int32_t value);
    bool get_StyleCodes();
    void set_StyleCodes(bool value);
    bool get_WrapEnabled();
    void set_WrapEnabled(bool value);
    int32_t get_WrapWidth();
    void set_WrapWidth(int32_t value);
    float get_Spacing();
    void set_Spacing(float value);
    float get_LineSpacing();
    void set_LineSpacing(float value);
    zembla::Ref<zorpFontData> get_Font();
    // A null font raises NullReferenceException.
    void set_Font(zembla::Ref<zorpFontData> value);
    // The renderer's sorting order.
    int32_t get_SortingOrder();
    void set_SortingOrder(int32_t value);
    zembla::Ref<zembla::String> get_FormattedText() { return formattedText; }
    zembla::Ref<OrvexEngine::Renderer> get_RendererComponent();

    // ---- operations ----
    void MarkDirty(zorpTextUpdateFlags flags);
    void Rebuild(bool reallocate);
    void ForceRebuild();
    // Commits every queued text mesh now.
    static void CommitAll();
    // Applies the pending marks (the queue calls it).
    void Commit();
    int32_t CountCharacters();
    int32_t VisibleCharCount();
    zembla::Ref<zembla::String> FormatText(zembla::Ref<zembla::String> source);
    // The size of the unwrapped string in this mesh's settings.
    [[deprecated("Use GetEstimatedMeshBoundsForString().size instead")]] Vector2
    MeasureString(zembla::Ref<zembla::String> source);
    OrvexEngine::Bounds GetEstimatedMeshBoundsForString(zembla::Ref<zembla::String> source);
    void FitToPixels();
    bool UsesCollection(zembla::Ref<zorpSpriteCollectionData> collection);
    bool GradientCodesActive();

    void Awake();
    void OnDestroy();

    zembla::Ref<zorpFontData> effectiveFont;
    zembla::Ref<zembla::String> formattedText;
    zembla::Ref<zorpFontData> legacyFont;
    zembla::Ref<zembla::String> legacyText;
    Color legacyColor;
    Color legacyColor2;
    bool legacyUseGradient;
    int32_t legacyGradientIndex;
    int32_t legacyAnchor;
    Vector3 legacyScale;
    bool legacyKerning;
    int32_t legacyMaxChars;
    bool legacyStyleCodes;
    bool legacyWrapEnabled;
    int32_t legacyWrapWidth;
    float legacySpacing;
    float legacyLineSpacing;
    zembla::Ref<zorpTextParams> textParams;
    ArrayRef<Vector3> positions;
    ArrayRef<Vector2> uvs;
    ArrayRef<Vector2> uv2s;
    ArrayRef<Color32> colors;
    ArrayRef<Color32> baseColors;
    zorpTextUpdateFlags dirtyFlags;
    zembla::Ref<OrvexEngine::Mesh> textMesh;
    zembla::Ref<OrvexEngine::MeshFilter> meshFilterRef;
    zembla::Ref<OrvexEngine::Renderer> rendererCache;

private:
    zorpTextParams& Params();
    void UpgradeParams();
    void ResolveFont();
    void RefreshFormattedText();
    void BuildMesh();
    void ApplyMaterial();
    // Tints the untinted colours into `colors`.
    void TintColors();

public:
    // The text colour pass over [start, start + count), quads from start:
    // the untinted glyph colours tinted by the settings' colours (the lower
    // two corners of each quad by the first, the upper two by the second with
    // a gradient) into `tinted` (which may be `untinted`); premultiplied by
    // alpha on request.
    static void TintInto(const ArrayRef<Color32>& tinted, const ArrayRef<Color32>& untinted, int32_t start,
                         int32_t count, zorpTextParams& p, bool premultiplied);

private:
    void RecalculateBounds();
    // The wrap of the source with the resolved font.
    zembla::Ref<zembla::String> Wrap(zembla::Ref<zembla::String> source);
};

// The hidden component that commits queued text meshes: in its late update
// every frame and, once, from its Start, through a coroutine whose single
// step flushes, so that texts queued before the queue's first frame are
// committed before the other scripts' updates of that frame read them.
class zorpTextUpdateQueue : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpTextUpdateQueue, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // The queue of the scene: an existing one, else one made on a hidden
    // game object kept across scene loads.
    static zembla::Ref<zorpTextUpdateQueue> Instance();
    static void Enqueue(zembla::Ref<zorpTextMesh> textMesh);
    static void Flush();
    void FlushPending();
    void Start();
    void LateUpdate();
    // One step: Flush.
    zembla::Ref<zembla::IEnumerator> FlushOnce();

    zembla::Ref<zembla::List<zembla::Ref<zorpTextMesh>>> pending;
    static zembla::Ref<zorpTextUpdateQueue> instance;
};
} // namespace sprite_kit
