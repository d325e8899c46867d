/*
 * Reveals a label character by character and then swaps two labels, without end. Awake prepares
 * the text and, where needed, a canvas; the coroutine from Start then drives the visible character
 * limit and the label between timed waits. Its progress lives in the coroutine's locals, not in
 * fields.
 */
#include "scripts/TextKit/Demos/TextKitLabelCycler.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKitTextInfo.h"

namespace text_kit
{
using OrvexEngine::WaitForSeconds;
using zembla::Ref;

namespace
{
constexpr float kRevealStep = 0.05f;
constexpr float kPause = 1.0f;
} // namespace

void TextKitLabelCycler::Ctor()
{
    m_firstLabel = zembla::String::FromUtf8(kDemoFirstCycleLabel);
    m_secondLabel = zembla::String::FromUtf8(kDemoSecondCycleLabel);
}

void TextKitLabelCycler::Awake()
{
    m_textUI = GetComponent<TextKitUI>();
    if (m_textUI == nullptr)
        m_textUI = get_gameObject()->AddComponent<TextKitUI>();
    m_textUI->set_text(m_firstLabel);
    m_textUI->set_wrapWords(true);
    m_textUI->set_alignment(1);
    // Under an existing canvas the object keeps its own size and text size; the values below apply
    // just to the canvas made here.
    if (GetComponentInParent<OrvexEngine::Canvas>() != nullptr)
        return;
    Ref<zembla::Array<Ref<zembla::SystemType>>> types = zembla::Array<Ref<zembla::SystemType>>::New(1);
    (*types)[0] = OrvexEngine::TypeOf<OrvexEngine::Canvas>();
    Ref<OrvexEngine::GameObject> canvasObject = zembla::New<OrvexEngine::GameObject>(
        zembla::String::FromUtf8(kDemoCyclerCanvasName).Get(), types.Get());
    get_transform()->SetParent(canvasObject->get_transform());
    canvasObject->GetComponent<OrvexEngine::Canvas>()->set_renderMode(
        OrvexEngine::kRenderModeScreenSpaceOverlay);
    GetComponent<OrvexEngine::RectTransform>()->set_sizeDelta(OrvexEngine::Vector2(500.0f, 300.0f));
    m_textUI->set_textSize(48.0f);
}

Ref<zembla::IEnumerator> TextKitLabelCycler::Start()
{
    // Forces the layout now, so that the count read next is that of the first label set in Awake.
    m_textUI->UpdateMeshNow();
    const int32_t total = m_textUI->get_layoutInfo()->characterCount;
    int32_t counter = 0;
    int32_t visible = 0;
    while (true)
    {
        m_textUI->set_visibleCharacterLimit(visible);
        if (visible < total)
        {
            ++counter;
            co_yield zembla::New<WaitForSeconds>(kRevealStep);
            // The remainder runs from 0 to total. With 3 characters the limit goes 0, 1, 2, 3, and
            // a counter of 4 gives 0 again. An empty label makes the divisor 1, so there is no
            // division by zero.
            visible = counter % (total + 1);
            continue;
        }
        // The full first label, the second label and the first again each stand for one pause.
        // With 3 characters a round waits 3 x 0.05 + 3 x 1 + 0.05 = 3.2 seconds.
        co_yield zembla::New<WaitForSeconds>(kPause);
        m_textUI->set_text(m_secondLabel);
        co_yield zembla::New<WaitForSeconds>(kPause);
        m_textUI->set_text(m_firstLabel);
        co_yield zembla::New<WaitForSeconds>(kPause);
        ++counter;
        co_yield zembla::New<WaitForSeconds>(kRevealStep);
        visible = counter % (total + 1);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitLabelCycler>& c)
{
    using T = TextKitLabelCycler;
    c.Name("", "TextKitLabelCycler").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kStored = zembla::kFieldAttrPublic;
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    // The labels are stored, so the texts from Ctor are defaults.
    ZEMBLA_FIELD(c, T, m_firstLabel, kStored);
    ZEMBLA_FIELD(c, T, m_secondLabel, kStored);
    ZEMBLA_FIELD(c, T, m_textUI, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitLabelCycler);
} // namespace text_kit
