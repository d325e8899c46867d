#pragma once

// Load and show scripts of the demo scenes. TextKitCounterBenchmark3D rewrites
// a number every frame in a kit 3D text (type 0, swapping its material every
// thousand frames) or an engine text mesh (type 1); TextKitCounterBenchmarkUI
// does the same with a kit canvas text (type 0) or the canvas's own text
// (type 1). TextKitFieldSpawner scatters labels with rising counters over the
// ground, in 3D, engine or canvas text; TextKitStackSpawner
// stacks labels at the origin; TextKitSizeLadder shows one label per font
// size down the left edge of an orthographic view, while they fit.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/UI/Graphics/Text.h"
#include "scripts/TextKit/Demos/TextKitRisingCounters.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitContainer.h"
#include "scripts/TextKit/TextKitUI.h"

namespace text_kit
{
class TextKitCounterBenchmark3D : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitCounterBenchmark3D, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kLastCount = 1000000;

    void Ctor() {}
    void Start();
    zembla::Ref<zembla::IEnumerator> RunCounter();

    int32_t m_benchmarkType;
    zembla::Ref<TextKitFontAsset> m_typeface;
    zembla::Ref<OrvexEngine::Font> m_engineFont;
    zembla::Ref<TextKit3D> m_kitText;
    zembla::Ref<TextKitContainer> m_container;
    zembla::Ref<OrvexEngine::TextMesh> m_engineText;
    zembla::Ref<OrvexEngine::Material> m_fontMaterial;
    zembla::Ref<OrvexEngine::Material> m_altMaterial;
};

class TextKitCounterBenchmarkUI : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitCounterBenchmarkUI, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kLastCount = TextKitCounterBenchmark3D::kLastCount;

    void Ctor() {}
    void Start();
    zembla::Ref<zembla::IEnumerator> RunCounter();

    int32_t m_benchmarkType;
    zembla::Ref<TextKitFontAsset> m_typeface;
    zembla::Ref<OrvexEngine::Font> m_engineFont;
    zembla::Ref<TextKitUI> m_kitText;
    zembla::Ref<OrvexEngine::Text> m_engineText;
    zembla::Ref<OrvexEngine::Material> m_fontMaterial;
    zembla::Ref<OrvexEngine::Material> m_altMaterial;
};

class TextKitFieldSpawner : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitFieldSpawner, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();

    int32_t m_spawnType;
    int32_t m_count;
    zembla::Ref<TextKitRisingCounter> m_lastCounter;
};

class TextKitStackSpawner : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitStackSpawner, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();
    // Kept for scenes that call it; it does nothing.
    void DoNothing() {}

    int32_t m_spawnType;
    int32_t m_count;
    zembla::Ref<OrvexEngine::Font> m_engineFont;
};

class TextKitSizeLadder : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitSizeLadder, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();

    int32_t m_spawnType;
    int32_t m_minSize;
    int32_t m_maxSize;
    int32_t m_sizeStep;
    zembla::Ref<OrvexEngine::Transform> m_ownTransform;
};
} // namespace text_kit
