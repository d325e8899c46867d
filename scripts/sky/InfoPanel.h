#pragma once

// The information panel of the path view: at start it downloads a short text
// reply and shows its first six lines (line 0 in the title, lines 1 to 5 in
// the line texts); every 120 s it refreshes the years elapsed since the
// reference date; it reveals its eight parts one after another, each with the
// audio player's click and a scale pop, or hides them together. A reveal
// without the audio player raises the null-reference exception.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class InfoPanel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(InfoPanel, OrvexEngine::MonoBehaviour)
public:
    using Part = zembla::Ref<FadeTweenEffect>;
    using Text = zembla::Ref<text_kit::TextKitBase>;

    virtual void Start();
    virtual zembla::Ref<zembla::IEnumerator> DownloadLines();
    virtual void UpdateYears();
    virtual zembla::Ref<zembla::IEnumerator> RevealRoutine();
    virtual void HideParts();
    virtual zembla::Ref<zembla::IEnumerator> RevealPart(Part part, float delay);

    zembla::DateTime referenceDate;
    Part partA;
    Part partB;
    Part partC;
    Part partD;
    Part partE;
    Part partF;
    Part partG;
    Part partH;
    Text lineText1;
    Text lineText2;
    Text lineText3;
    Text lineText4;
    Text lineText5;
    Text yearsText;
    Text titleText;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> lines;
    bool dataReady;
};
} // namespace app_scripts
