// Shadow shader state: the keywords of a light's pass, the cascade values
// and the shadow fade.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowShaderState.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

namespace
{
const char* const kShadowKeywordNames[] = {"SHADOWS_OFF",    "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
                                           "SHADOWS_CUBE",   "SHADOWS_SOFT",          "SHADOWS_SPLIT_SPHERES",
                                           "SHADOWS_NATIVE", "SHADOWS_SINGLE_CASCADE"};

// A quality level with stable fit and all shadows, and the cascade switch.
class ShadowShaderStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        QualitySetting& level =
            m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())];
        level.shadowProjection = 1;
        level.shadows = 2;
        level.shadowDistance = 50.0f;
        m_Graphics = GetGraphicsSettingsPtr();
        if (m_Graphics == nullptr)
        {
            m_OwnGraphics = static_cast<GraphicsSettings*>(
                ProduceObject(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
            SetGameManagerInSlot(kGraphicsSettingsSlot, m_OwnGraphics);
            m_Graphics = m_OwnGraphics;
        }
        m_SavedSwitch = m_Graphics->GetUseCascadedShadowMaps();
        m_SavedNative = GetGraphicsCaps().hasShadowSamplers;
    }
    void TearDown() override
    {
        GetGraphicsCaps().hasShadowSamplers = m_SavedNative;
        m_Graphics->SetUseCascadedShadowMaps(m_SavedSwitch);
        if (m_OwnGraphics != nullptr)
        {
            SetGameManagerInSlot(kGraphicsSettingsSlot, nullptr);
            DestroyObjectImmediate(m_OwnGraphics, 0);
        }
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(m_Quality, 0);
    }
    static std::string Names(const ShaderKeywordSet& keywords)
    {
        std::string names;
        for (const char* name : kShadowKeywordNames)
            if (keywords.IsEnabled(GetShaderKeywordIndex(name)))
                names += std::string(names.empty() ? "" : " ") + name;
        return names;
    }

    QualitySettings* m_Quality = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    GraphicsSettings* m_OwnGraphics = nullptr;
    bool m_SavedSwitch = false;
    bool m_SavedNative = false;
};
} // namespace

TEST_F(ShadowShaderStateTest, KeywordsOfTheCollectPassAndTheLight)
{
    struct Case
    {
        int lightType;
        int shadowType;
        bool screenSpace;
        bool soft;
        bool native;
        bool cascadeSwitch;
        const char* expected;
    };
    const Case cases[] = {
        // The collect pass of hard directional shadows with stable fit.
        {kLightDirectional, 1, false, false, false, false, "SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES"},
        {kLightDirectional, 1, true, true, false, false, "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES"},
        {kLightDirectional, 1, true, true, true, false,
         "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE"},
        {kLightDirectional, 1, true, true, true, true, "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES"},
        // The collect pass never has SHADOWS_SOFT; the light's set does for
        // soft shadows.
        {kLightDirectional, 2, false, false, false, false, "SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES"},
        {kLightDirectional, 2, true, true, false, false, "SHADOWS_SCREEN SHADOWS_SOFT SHADOWS_SPLIT_SPHERES"},
        {kLightPoint, 2, false, true, true, false, "SHADOWS_CUBE SHADOWS_SOFT"},
        {kLightSpot, 1, false, true, true, false, "SHADOWS_DEPTH SHADOWS_NATIVE"},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasShadowSamplers = c.native;
        m_Graphics->SetUseCascadedShadowMaps(c.cascadeSwitch);
        ShaderKeywordSet keywords;
        SetShadowsOffKeywords(keywords);
        EXPECT_EQ("SHADOWS_OFF", Names(keywords));
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.screenSpace, c.soft);
        EXPECT_EQ(c.expected, Names(keywords)) << c.lightType << " " << c.shadowType << " " << c.screenSpace;
    }
}

TEST_F(ShadowShaderStateTest, CascadeParamsAndTheSingleCascadeKeyword)
{
    BuiltinShaderParamValues values;
    Matrix4x4f matrices[4];
    for (int k = 0; k < 4; ++k)
        matrices[k].SetScale(Vector3f(1.0f / float(k + 1), 1.0f, 1.0f));
    const float splits[5] = {1, 5, 10, 20, 50};
    const Vector4f spheres[4] = {Vector4f(0, 0, 1, 4), Vector4f(0, 0, 2, 9), Vector4f(0, 0, 3, 16),
                                 Vector4f(0, 0, 4, 25)};
    ShaderKeywordSet keywords;
    SetCascadeShaderParams(values, matrices, 1, splits, spheres, keywords);
    EXPECT_EQ("SHADOWS_SINGLE_CASCADE", Names(keywords));
    EXPECT_EQ(Vector4f(1, 5, 10, 20),
              values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecLightSplitsNear)));
    EXPECT_EQ(Vector4f(5, 10, 20, 50),
              values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecLightSplitsFar)));
    EXPECT_EQ(Vector4f(4, 9, 16, 25),
              values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecSplitSqRadii)));
    const Vector4f scales = values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecCascadeScales));
    EXPECT_FLOAT_EQ(1.0f, scales.x);
    EXPECT_NEAR(2.0f, scales.y, 1e-4f);
    EXPECT_NEAR(4.0f, scales.w, 1e-4f);
    EXPECT_EQ(matrices[2],
              values.GetMatrix(static_cast<BuiltinShaderMatrixParam>(kShadowMatWorldToShadow0 + 2)));
    for (int count : {2, 4})
    {
        SetCascadeShaderParams(values, matrices, count, splits, spheres, keywords);
        EXPECT_EQ("", Names(keywords)) << count;
    }
}

TEST(ShadowFade, FadesOverTheLastFifthOrNotAtAll)
{
    Vector4f v;
    ComputeShadowFadeVector(100.0f, v, 0.75f, 50.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.25f, v.x);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), v.y);
    EXPECT_EQ(0.0f, v.z);
    EXPECT_EQ(1.0f, v.w);

    ComputeShadowFadeVector(100.0f, v, 1.0f, 50.0f, 50.0f);
    EXPECT_FLOAT_EQ(0.0f, v.x);
    EXPECT_FLOAT_EQ(2.0f, v.y);
    EXPECT_FLOAT_EQ(0.1f, v.z);
    // saturate(distance x z + w): 0 at 40, 1 at 50.
    EXPECT_NEAR(0.0f, 40.0f * v.z + v.w, 1e-5f);
    EXPECT_NEAR(1.0f, 50.0f * v.z + v.w, 1e-5f);
}
