// The sample's GUI: a label and a button laid out in the top left corner,
// drawn with the built-in font and sized by the screen's height; the button
// is a nine-sliced frame made here.
#include "scripts/Sample/Sample.h"

#include <algorithm>

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/RectOffset.h"

namespace app_scripts
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::GUIContent;
using OrvexEngine::GUILayoutControls;
using OrvexEngine::GUILayoutParam;
using OrvexEngine::GUILayoutParamArray;
using OrvexEngine::GUIStyle;
using OrvexEngine::RectOffset;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr int32_t kFrameSize = 8;
constexpr int32_t kFrameBorder = 2;
constexpr int32_t kMiddleCentre = 4;
// Sizes in pixels on a screen 960 pixels high; other screens scale them by
// their height (a font size or spacing under 1 pixel is 1).
constexpr float kReferenceHeight = 960.0f;
constexpr float kFontSize = 16.0f;
constexpr float kSpacing = 4.0f;
constexpr float kButtonWidth = 120.0f;
constexpr float kButtonHeight = 32.0f;

// The styles, made once and kept for the process, sized for one screen height.
Ref<GUIStyle> s_LabelStyle;
Ref<GUIStyle> s_ButtonStyle;
int32_t s_StyledHeight = -1;
float s_Scale = 1.0f;

Ref<RectOffset> Spacing(float scale)
{
    const int32_t pixels = std::max(1, static_cast<int32_t>(kSpacing * scale + 0.5f));
    return zembla::New<RectOffset>(pixels, pixels, pixels, pixels);
}

void MakeGUIStyles(int32_t screenHeight)
{
    if (s_LabelStyle == nullptr)
    {
        s_LabelStyle = GUIStyle::NewKeptForProcess();
        s_LabelStyle->get_normal()->set_textColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        s_ButtonStyle = GUIStyle::NewKeptForProcess();
        s_ButtonStyle->get_normal()->set_textColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        s_ButtonStyle->set_border(
            zembla::New<RectOffset>(kFrameBorder, kFrameBorder, kFrameBorder, kFrameBorder));
        s_ButtonStyle->set_alignment(kMiddleCentre);
    }
    s_StyledHeight = screenHeight;
    s_Scale = static_cast<float>(screenHeight) / kReferenceHeight;
    const int32_t fontSize = std::max(1, static_cast<int32_t>(kFontSize * s_Scale + 0.5f));
    s_LabelStyle->set_fontSize(fontSize);
    s_LabelStyle->set_padding(Spacing(s_Scale));
    s_ButtonStyle->set_fontSize(fontSize);
    s_ButtonStyle->set_margin(Spacing(s_Scale));
}

// A light two-texel frame around a dark blue middle.
Ref<OrvexEngine::Texture2D> MakeFrameTexture()
{
    Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(kFrameSize, kFrameSize);
    Ref<zembla::Array<Color32>> texels = zembla::Array<Color32>::New(kFrameSize * kFrameSize);
    for (int32_t y = 0; y < kFrameSize; ++y)
        for (int32_t x = 0; x < kFrameSize; ++x)
        {
            const bool frame = x < kFrameBorder || y < kFrameBorder || x >= kFrameSize - kFrameBorder ||
                               y >= kFrameSize - kFrameBorder;
            (*texels)[y * kFrameSize + x] = frame ? Color32(200, 200, 220, 255) : Color32(30, 40, 90, 255);
        }
    texture->SetPixels32(texels);
    texture->set_filterMode(OrvexEngine::FilterMode::Point);
    texture->Apply();
    return texture;
}
} // namespace

void Sample::OnGUI()
{
    const int32_t screenHeight = OrvexEngine::Screen::get_height();
    if (screenHeight != s_StyledHeight)
        MakeGUIStyles(screenHeight);
    // The texture goes with the scene; a later behaviour makes its own.
    if (!OrvexEngine::Object::op_Implicit(buttonTexture.Get()))
    {
        buttonTexture = MakeFrameTexture();
        s_ButtonStyle->get_normal()->set_background(buttonTexture);
    }
    GUILayoutControls::Label(GUIContent::Temp(String::FromUtf8("Orvex sample")), s_LabelStyle, nullptr);
    Ref<GUILayoutParamArray> size = GUILayoutParamArray::New(2);
    (*size)[0] = GUILayoutControls::WidthParam(kButtonWidth * s_Scale);
    (*size)[1] = GUILayoutControls::HeightParam(kButtonHeight * s_Scale);
    if (GUILayoutControls::Button(GUIContent::Temp(String::FromUtf8("Press")), s_ButtonStyle, size))
        OrvexEngine::Debug::Log(String::FromUtf8("Sample: button pressed"));
}
} // namespace app_scripts
