/*
 * Fills the panel's texts from a downloaded reply and a repeating years count, and staggers the
 * appearance of its parts. Start sets the reference date, then launches the repeating call and the
 * download, which run independently of each other. RevealRoutine and HideParts are separate entry
 * points that wait for neither; they act through the fade and scale tweens of the parts.
 */
#include "scripts/sky/InfoPanel.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"

namespace app_scripts
{
using zembla::DateTime;
using zembla::Ref;
using zembla::String;

namespace
{
// The pop of a revealed part: the curve of the scene controller's library,
// its offset, duration and amplitude.
constexpr int32_t kRevealCurve = 22;
constexpr float kRevealFade = 0.2f;
constexpr float kRevealPop = 0.45f;
constexpr float kHideFade = 0.2f;
constexpr float kYearsInterval = 120.0f;
// Days per year, in single precision.
constexpr float kDaysPerYear = 365.2425f;

Ref<String> Literal(std::u16string_view text)
{
    return String::FromUtf16(text);
}
} // namespace

void InfoPanel::Start()
{
    // The date must be set before the repeating call below, whose first run has no delay. It is
    // UTC because UpdateYears subtracts it from the UTC clock, and the subtraction does not
    // convert between kinds.
    referenceDate = DateTime::FromTicks(0);
    referenceDate.Ctor(2000, 11, 2, 0, 0, 0, zembla::DateTimeKind::Utc);
    InvokeRepeating(Literal(kInfoYearsMethod), 0.0f, kYearsInterval);
    StartCoroutine(DownloadLines());
}

Ref<zembla::IEnumerator> InfoPanel::DownloadLines()
{
    dataReady = false;
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(SkyServiceAddress(kInfoPanelUrl));
    co_yield request;
    if (!request->get_error().IsNull())
    {
        // The texts and the lines keep what the last reply gave them.
        print(String::Concat(Literal(kInfoErrorLog), request->get_error()));
        co_return;
    }
    lines = SplitAtFirstChar(RemoveText(request->get_text(), kStrippedText), kFieldSeparator);
    // Raised once the lines are split, before any text is written, so it vouches for lines and not
    // for the visible texts.
    dataReady = true;
    // A reply of fewer than six lines stops at the first missing one with
    // the index error, the earlier texts written.
    lineText1->set_text((*lines)[1]);
    lineText2->set_text((*lines)[2]);
    lineText3->set_text((*lines)[3]);
    lineText4->set_text((*lines)[4]);
    lineText5->set_text((*lines)[5]);
    // Written last, so a reply that is too short leaves the earlier title standing.
    titleText->set_text((*lines)[0]);
}

void InfoPanel::UpdateYears()
{
    // Whole days only, so the figure moves once a day: 3652 days give about 9.9988 years and 3653
    // about 10.0016.
    const int32_t days = (DateTime::get_UtcNow() - referenceDate).get_Days();
    const float years = static_cast<float>(days) / kDaysPerYear;
    yearsText->set_text(String::Concat(FormatSingleFixed(years, kYearsFormat), Literal(kYearsSuffix)));
}

Ref<zembla::IEnumerator> InfoPanel::RevealRoutine()
{
    // Yielding the started coroutine waits for RevealPart to end, and that is its delay. Nominal
    // starts are 0 s for the first part, 0.3 s for the second, then every 0.05 s up to 0.6 s for
    // the eighth.
    co_yield StartCoroutine(RevealPart(partA, 0.1f));
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.2f);
    // The references are copied here, after the pause; reassigning a part field later does not
    // affect the running loop.
    const Part rest[] = {partB, partC, partD, partE, partF, partG, partH};
    for (const Part& part : rest)
        co_yield StartCoroutine(RevealPart(part, 0.05f));
}

void InfoPanel::HideParts()
{
    for (const Part& part : {partA, partB, partC, partD, partE, partF, partG, partH})
        part->FadeOut(kHideFade);
}

// The sound comes first, so a missing audio player raises before the part is touched. The curve
// library needs at least 23 entries for index 22.
Ref<zembla::IEnumerator> InfoPanel::RevealPart(Part part, float delay)
{
    AudioPlayer::instance->PlayClip4();
    part->FadeIn(kRevealFade);
    StartCoroutine(
        part->SettleScaleTween((*SceneController::instance->curves)[kRevealCurve], 0.0f, kRevealPop, 1.0f));
    // Only this delay is waited for. The 0.2 s fade and 0.45 s pop run on, so neighbouring parts
    // overlap.
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(delay);
}

void ZemblaDescribe(zembla::ClassBuilder<InfoPanel>& c)
{
    c.Name("", "InfoPanel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
#define INFO_FIELD(name) ZEMBLA_FIELD(c, InfoPanel, name, zembla::kFieldAttrPublic)
// The registered name is the member's own spelling. UpdateYears is also started through the string
// kInfoYearsMethod, so renaming it means changing that constant too.
#define INFO_METHOD(name)                                                                                    \
    c.Method<&InfoPanel::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)
    INFO_FIELD(referenceDate);
    INFO_FIELD(partA);
    INFO_FIELD(partB);
    INFO_FIELD(partC);
    INFO_FIELD(partD);
    INFO_FIELD(partE);
    INFO_FIELD(partF);
    INFO_FIELD(partG);
    INFO_FIELD(partH);
    INFO_FIELD(lineText1);
    INFO_FIELD(lineText2);
    INFO_FIELD(lineText3);
    INFO_FIELD(lineText4);
    INFO_FIELD(lineText5);
    INFO_FIELD(yearsText);
    INFO_FIELD(titleText);
    INFO_FIELD(lines);
    INFO_FIELD(dataReady);
    INFO_METHOD(Start);
    INFO_METHOD(DownloadLines);
    INFO_METHOD(UpdateYears);
    INFO_METHOD(RevealRoutine);
    INFO_METHOD(HideParts);
    INFO_METHOD(RevealPart);
#undef INFO_METHOD
#undef INFO_FIELD
}
ZEMBLA_REGISTER(InfoPanel);
} // namespace app_scripts
