/*
 * Draws one horizontal line across the screen when the behaviour starts, and keeps the line object
 * in a field.
 */
#include "scripts/Sample/SampleScreenLine.h"

#include "managed/OrvexEngine/Graphics.h"

namespace app_scripts
{
void SampleScreenLine::Start()
{
    using OrvexEngine::Color;
    using OrvexEngine::Vector2;
    // From beyond the left edge to beyond the right one.
    const float right = static_cast<float>(OrvexEngine::Screen::get_width()) + 8.0f;
    // On a screen 960 pixels wide the line runs from x = -8 to x = 968, so its ends stay out of
    // sight.
    zembla::Ref<zembla::Array<Vector2>> points = zembla::Array<Vector2>::New(2);
    (*points)[0] = Vector2(-8.0f, kSampleScreenLineHeight);
    (*points)[1] = Vector2(right, kSampleScreenLineHeight);
    // Two points make a single segment, so one colour is enough.
    zembla::Ref<zembla::Array<Color>> colors = zembla::Array<Color>::New(1);
    const float* c = kSampleScreenLineColour;
    (*colors)[0] = Color(c[0], c[1], c[2], c[3]);
    line = zembla::New<line_kit::LineObject>(zembla::String::FromUtf8(kSampleScreenLineName), points, colors,
                                             zembla::Ref<OrvexEngine::Material>(), kSampleScreenLineWidth,
                                             line_kit::LineKind::Strip, line_kit::LineJoin::Unjoined, false);
    // Called once from Start, so the end points keep the screen width read there and do not follow
    // a later resize.
    line->DrawInScreenSpace();
}

void ZemblaDescribe(zembla::ClassBuilder<SampleScreenLine>& c)
{
    c.Name("", kSampleScreenLineClass).Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, SampleScreenLine, line, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&SampleScreenLine::Start>("Start", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(SampleScreenLine);
} // namespace app_scripts
