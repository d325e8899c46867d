#pragma once

// The canvas demo's line (SampleCanvasDemoTexts.h): at Start a 2D Strip
// across the screen without a material, drawn once in screen space; the
// line kit keeps its mesh.

#include "managed/OrvexEngine/Component.h"
#include "scripts/Lines/LineObject.h"
#include "scripts/Sample/SampleCanvasDemoTexts.h"

namespace app_scripts
{
class SampleScreenLine : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SampleScreenLine, OrvexEngine::MonoBehaviour)
public:
    void Start();

    zembla::Ref<line_kit::LineObject> line;
};
} // namespace app_scripts
