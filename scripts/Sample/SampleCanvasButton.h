#pragma once

// The canvas demo's script (Tools/SampleData/CanvasDemoData.h): the stored
// button's click calls Pressed, which counts the presses and logs each one
// (SampleCanvasDemoTexts.h).

#include "managed/OrvexEngine/Component.h"
#include "scripts/Sample/SampleCanvasDemoTexts.h"

namespace app_scripts
{
class SampleCanvasButton : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SampleCanvasButton, OrvexEngine::MonoBehaviour)
public:
    void Pressed();

    int32_t presses;
};
} // namespace app_scripts
