/*
 * Reveals a laid-out text from a coroutine by raising its visible-character limit. Awake picks the
 * text and records its kind; Start relies on both and runs the character reveal. The two reveals
 * share one scheme: a counter that keeps growing is taken modulo one more than the number of
 * steps, which gives the current step and wraps back to an empty text by itself.
 */
#include "scripts/TextKit/Demos/TextKitRevealDemo.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUI.h"

namespace text_kit
{
using OrvexEngine::WaitForSeconds;
using zembla::Ref;

void TextKitRevealDemo::Awake()
{
    m_targetText = GetComponent<TextKit3D>();
    m_textKind = k3DText;
    if (m_targetText == nullptr)
    {
        m_targetText = GetComponent<TextKitUI>();
        m_textKind = m_targetText != nullptr ? kUIText : kNoText;
    }
}

void TextKitRevealDemo::Start()
{
    if (m_textKind == k3DText || m_textKind == kUIText)
        StartCoroutine(ShowCharactersStepwise(m_targetText));
}

Ref<zembla::IEnumerator> TextKitRevealDemo::ShowCharactersStepwise(Ref<TextKitBase> text)
{
    text->UpdateMeshNow();
    const int32_t total = text->get_layoutInfo()->characterCount;
    int32_t counter = 0;
    while (true)
    {
        // The extra one makes both ends show: with 3 characters the limit runs 0, 1, 2, 3, 0. It
        // also keeps the divisor above zero for an empty text, whose limit stays 0 and which
        // pauses on each pass.
        const int32_t visible = counter % (total + 1);
        text->set_visibleCharacterLimit(visible);
        if (visible >= total)
            co_yield zembla::New<WaitForSeconds>(1.0f);
        ++counter;
        co_yield zembla::New<WaitForSeconds>(0.0f);
    }
}

Ref<zembla::IEnumerator> TextKitRevealDemo::ShowWordsStepwise(Ref<TextKitBase> text)
{
    text->UpdateMeshNow();
    const TextKitTextInfo& info = *text->get_layoutInfo();
    const int32_t totalWords = info.wordCount;
    const int32_t totalVisible = info.characterCount;
    int32_t counter = 0;
    while (true)
    {
        const int32_t word = counter % (totalWords + 1);
        // The full count serves the last step, so characters after the last word show too. With 3
        // words, steps 1 and 2 end at words[0] and words[1], and step 3 shows everything.
        int32_t visible = totalVisible;
        if (word == 0)
            visible = 0;
        else if (word < totalWords)
            visible = (*text->get_layoutInfo()->words)[word - 1].lastCharacter + 1;
        text->set_visibleCharacterLimit(visible);
        if (visible >= totalVisible)
            co_yield zembla::New<WaitForSeconds>(1.0f);
        ++counter;
        co_yield zembla::New<WaitForSeconds>(0.1f);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitRevealDemo>& c)
{
    using T = TextKitRevealDemo;
    c.Name("", "TextKitRevealDemo").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_textKind, kRunTime);
    ZEMBLA_FIELD(c, T, m_targetText, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::ShowCharactersStepwise>("ShowCharactersStepwise", zembla::kMethodAttrPublic);
    c.Method<&T::ShowWordsStepwise>("ShowWordsStepwise", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitRevealDemo);
} // namespace text_kit
