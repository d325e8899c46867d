/*
 * Recolours the characters of a text by sliding a window over an array of blended colours. Awake
 * allocates the array and Start fills it through BuildGradient, so ColourHelper's palette must be
 * ready when Start runs. SweepRoutine then lowers `windowOffset` step by step, and ApplyColours
 * gives character c the entry c + `windowOffset`. Overlapping sweeps share `running`,
 * `skipRequested` and `windowOffset`, which is how a new sweep can end the one before it.
 */
#include "scripts/sky/TextColourSweep.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using zembla::IEnumerator;
using zembla::Ref;

namespace
{
constexpr int32_t kPopCurve = 26;
// Ten steps long, so a sweep that is still stepping sees `skipRequested` before the new one clears
// it.
constexpr float kRestartWaitSeconds = 0.2f;
constexpr float kStepSeconds = 0.02f;
} // namespace

void TextColourSweep::Awake()
{
    gradient = zembla::Array<Color>::New(kGradientLength);
}

void TextColourSweep::Start()
{
    const Ref<zembla::Array<Color>> palette = ColourHelper::instance->palette;
    // `paletteIndex` must be at least 1, because the entry below it is read too. Entry 0 of the
    // gradient starts from `colourA`, the higher palette entry.
    colourB = Color32::op_Implicit((*palette)[paletteIndex - 1]);
    colourA = Color32::op_Implicit((*palette)[paletteIndex]);
    BuildGradient();
}

void TextColourSweep::Update()
{
    if (OrvexEngine::Input::GetKeyUp(zembla::String::FromUtf16(kSweepKey)))
        StartCoroutine(SweepRoutine());
}

void TextColourSweep::BuildGradient()
{
    const Color from = Color32::op_Implicit(colourA);
    const Color to = Color32::op_Implicit(colourB);
    const int32_t count = gradient->Length();
    // The divisor matches kGradientLength: entry 25 samples the curve at 0.25, and the last entry
    // at 0.99, not 1.
    for (int32_t i = 0; i < count; ++i)
        (*gradient)[i] = Color::Lerp(from, to, gradientCurve->Evaluate(static_cast<float>(i) / 100.0f));
}

Ref<IEnumerator> TextColourSweep::SweepRoutine()
{
    if (running)
        skipRequested = true;
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kRestartWaitSeconds);
    StartCoroutine(
        popFade->SettleScaleTween((*SceneController::instance->curves)[kPopCurve], 1.0f, 0.5f, 0.1f));
    running = true;
    skipRequested = false;
    // With 10 characters there are 90 steps: the first pass uses offset 90, so the last character
    // reads entry 99, and the last pass uses offset 1. A text of 100 characters or more gives no
    // steps and the sweep ends without colouring.
    const int32_t length = sweepText->get_text()->get_Length();
    const int32_t steps = kGradientLength - length;
    windowOffset = steps;
    int32_t step = 0;
    while (true)
    {
        if (step >= steps)
        {
            running = false;
            co_return;
        }
        if (skipRequested)
        {
            // Moves past the end so that the check above ends the sweep and clears `running` on
            // the one exit path.
            step = steps + 1;
            continue;
        }
        ApplyColours();
        --windowOffset;
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(kStepSeconds);
        ++step;
    }
}

void TextColourSweep::ApplyColours()
{
    const Ref<text_kit::TextKitTextInfo> info = sweepText->get_layoutInfo();
    const Ref<zembla::String> text = sweepText->get_text();
    const Ref<zembla::Array<text_kit::TextKitCharacterRecord>> characters = info->characters;
    const int32_t count = info->characterCount;
    const int32_t gradientLength = gradient->Length();
    for (int32_t c = 0; c < count; ++c)
    {
        const Ref<zembla::Array<Color32>> colours = (*info->meshes)[0].colors;
        // Two sweeps side by side both take the offset down, and tags make
        // the text longer than its characters: a character whose entry
        // falls outside the gradient keeps its colour.
        const int32_t entry = c + windowOffset;
        if (text->get_Chars(c) != kPartSeparator[0] && entry >= 0 && entry < gradientLength)
        {
            const Color32 colour = Color32::op_Implicit((*gradient)[entry]);
            const int32_t first = (*characters)[c].firstVertex;
            // A character is a quad, with its four vertices stored in a row from `firstVertex`.
            for (int32_t v = 0; v < 4; ++v)
                (*colours)[first + v] = colour;
        }
        // As each character is done, the mesh takes the whole array.
        sweepText->get_mesh()->set_colors32(colours);
    }
}

#define SWEEP_FIELD(name) ZEMBLA_FIELD(c, TextColourSweep, name, zembla::kFieldAttrPublic)
// The registered name is the C++ name itself, so renaming a method renames it for the runtime too.
#define SWEEP_METHOD(name)                                                                                   \
    c.Method<&TextColourSweep::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)

void ZemblaDescribe(zembla::ClassBuilder<TextColourSweep>& c)
{
    c.Name("", "TextColourSweep").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    SWEEP_FIELD(paletteIndex);
    SWEEP_FIELD(gradientCurve);
    SWEEP_FIELD(sweepText);
    SWEEP_FIELD(popFade);
    SWEEP_FIELD(colourA);
    SWEEP_FIELD(colourB);
    SWEEP_FIELD(gradient);
    SWEEP_FIELD(windowOffset);
    SWEEP_FIELD(running);
    SWEEP_FIELD(skipRequested);
    SWEEP_METHOD(Awake);
    SWEEP_METHOD(Start);
    SWEEP_METHOD(Update);
    SWEEP_METHOD(BuildGradient);
    SWEEP_METHOD(SweepRoutine);
    SWEEP_METHOD(ApplyColours);
}
ZEMBLA_REGISTER(TextColourSweep);
} // namespace app_scripts
