// The shared light record: defaults, validation, derived values and sharing.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Objects/tests/FakePersistentManager.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/LogCapture.h"

namespace
{
// Makes registered textures for a test and destroys them in TearDown, after the lights local to
// the test body are gone. Tests must not destroy these textures themselves, as the list would then
// hold dead pointers.
class CookieTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectImmediate(object, 0);
    }

    Texture* Make(int classID, int width, int height)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister);
        m_Objects.push_back(object);
        // The cast is unchecked, so classID must name Texture2D or a class derived from it; the
        // cubemap cases go through the same pointer type.
        Texture2D* texture = static_cast<Texture2D*>(object);
        // A cubemap asks for six images, one per face, and a plain texture for one.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0,
                                         classID == Cubemap::kClassID ? 6 : 1, -1, nullptr));
        return texture;
    }

    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(CookieTest, CookiesOfTheWrongKindAreDroppedAndNonSquareSpotCookiesReported)
{
    // Here kept tells whether the cookie survives validation, and errors how many times the
    // squareness message is logged. The two are separate: a cookie of the wrong texture kind is
    // dropped with no message expected, while a non-square spot cookie is dropped with one.
    struct Case
    {
        int type;
        int classID;
        int width;
        int height;
        bool kept;
        int errors;
    };
    // Squareness matters for the spot light only: 256x128 is dropped there, while the directional
    // light keeps its 64x32 texture. Point lights keep the cubemap and lose the 2D texture; for
    // directional lights it is the other way round.
    const Case cases[] = {
        {kLightSpot, Texture2D::kClassID, 256, 128, false, 1},
        {kLightSpot, Texture2D::kClassID, 256, 256, true, 0},
        {kLightPoint, Texture2D::kClassID, 64, 64, false, 0},
        {kLightPoint, Cubemap::kClassID, 64, 64, true, 0},
        {kLightDirectional, Cubemap::kClassID, 64, 64, false, 0},
        {kLightDirectional, Texture2D::kClassID, 64, 32, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.width << "x" << c.height);
        SharedLightData light;
        light.Reset();
        light.m_OwnerInstanceID = 1234;
        light.m_Type = c.type;
        light.m_Cookie = Make(c.classID, c.width, c.height);
        // The capture starts once the texture exists, so it covers just the validation and Precalc
        // below.
        LogCapture capture;
        if (c.errors > 0)
            capture.Expect("Spotlight cookies must be square (width and height must be equal)", c.errors);
        light.CheckConsistency();
        light.Precalc();
        // The pointer and the flag are both checked, since they must agree: a dropped cookie has
        // to clear m_HasCookie as well.
        EXPECT_EQ(c.kept, light.GetCookie() != nullptr);
        EXPECT_EQ(c.kept, light.m_HasCookie);
    }
}

namespace
{
// A file holding one spot-light cookie that is read only when asked for.
class CookieFileManager : public FakePersistentManager
{
public:
    // Records each request, then answers for cookieID alone and just once; any other ID, or a
    // second request, gets null. A caller therefore has to find the texture by its instance ID
    // after the first load.
    Object* LoadObject(int32_t instanceID) override
    {
        loadRequests.push_back(instanceID);
        if (instanceID != cookieID || loaded != nullptr)
            return nullptr;
        // Produced under the requested ID, so that a reference holding that ID resolves to this
        // object.
        loaded = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, instanceID, kMemBaseObject, kCreationModeRegister));
        EXPECT_TRUE(loaded->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, nullptr));
        return loaded;
    }

    int32_t cookieID = 0;
    int width = 0;
    int height = 0;
    // Null until the cookie is requested, which is how the test sees that a load took place. This
    // class does not destroy the texture; the test does.
    Texture2D* loaded = nullptr;
};

// Puts back the manager the process had when the fake is gone.
struct RestorePersistentManager
{
    // Read when the struct is constructed, so an instance has to be declared before the fake
    // manager takes over.
    IPersistentManager* previous = GetPersistentManagerInterface();
    ~RestorePersistentManager() { SetPersistentManagerInterface(previous); }
};
} // namespace

TEST(SharedLightData, ACookieNotYetLoadedIsLoadedAtUseAndValidated)
{
    struct Case
    {
        int width;
        int height;
        bool kept;
    };
    const Case cases[] = {{128, 128, true}, {128, 64, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Declared outside the inner block: it is constructed before the fake manager and
        // destroyed after it, so the earlier manager comes back once the fake is gone.
        RestorePersistentManager restore;
        {
            CookieFileManager files;
            files.cookieID = files.InstanceIDFromPathAndLocalID("sharedassets0.assets", 7);
            files.width = c.width;
            files.height = c.height;
            // Proves that the cookie is not in memory yet; otherwise the later check on the load
            // would mean nothing.
            ASSERT_EQ(nullptr, InstanceIDToObject(files.cookieID, kInstanceIDToObjectThreadSafe));
            SharedLightData light;
            light.Reset();
            light.m_OwnerInstanceID = 1234;
            light.m_Type = kLightSpot;
            // The light gets the bare ID and no pointer, so the texture's size is unknown until
            // something resolves the reference.
            light.m_Cookie = PPtr<Texture>(files.cookieID);
            LogCapture capture;
            if (!c.kept)
                capture.Expect("Spotlight cookies must be square (width and height must be equal)", 1);
            light.CheckConsistency();
            light.Precalc();
            // An assertion, not an expectation, because the pointer is handed to
            // DestroyObjectImmediate below. The 128x64 cookie must be loaded too: its shape can be
            // judged only after the read.
            ASSERT_NE(nullptr, files.loaded) << "the cookie is read from its file";
            EXPECT_EQ(c.kept, light.HasCookie());
            EXPECT_EQ(c.kept ? files.loaded : nullptr, light.GetCookie());
            // Destroyed within the pass, as the next case starts by requiring that its cookie ID
            // finds no object.
            DestroyObjectImmediate(files.loaded, 0);
        }
    }
}

TEST(SharedLightData, ResetGivesTheDefaults)
{
    SharedLightData light;
    // Set to values other than the defaults first, so the checks below show that Reset overwrites
    // them.
    light.m_Type = kLightSpot;
    light.m_Shadows.m_Type = kShadowsSoft;
    light.Reset();
    EXPECT_EQ(kLightPoint, light.m_Type);
    EXPECT_EQ(4, light.m_Lightmapping);
    EXPECT_EQ(0xFFFFFFFFu, light.m_CullingMask);
    EXPECT_FLOAT_EQ(30.0f, light.m_SpotAngle);
    // The derived terms must match the default angle without a Precalc: half of 30 degrees is 15,
    // with cot 15 = 3.732051 and 1 / cos 15 = 1.035276.
    EXPECT_FLOAT_EQ(3.732051f, light.m_CotanHalfSpotAngle);
    EXPECT_FLOAT_EQ(1.035276f, light.m_InvCosHalfSpotAngle);
    EXPECT_EQ(kShadowsNone, light.m_Shadows.m_Type);
    EXPECT_EQ(-1, light.m_Shadows.m_Resolution);
    EXPECT_FLOAT_EQ(0.05f, light.m_Shadows.m_Bias);
    EXPECT_FLOAT_EQ(0.4f, light.m_Shadows.m_NormalBias);
    EXPECT_FLOAT_EQ(0.2f, light.m_Shadows.m_NearPlane);
    EXPECT_EQ(1, light.GetRefCount());
}

TEST(SharedLightData, CheckConsistencyClampsSilently)
{
    struct Case
    {
        int lightmapping;
        float spotAngle;
        float nearPlane;
        int type;
        int expectedLightmapping;
        float expectedSpotAngle;
        float expectedNearPlane;
        int expectedType;
    };
    // The first two rows lie outside the limits on both sides: angles 0 and 200 become 1 and 179,
    // near planes 0.01 and 20 become 0.1 and 10, types -1 and 7 become 0 and 3. The other rows
    // hold values inside or exactly on the limits, which must stay. Lightmapping is not clamped to
    // the nearest value: 0, 3 and 8 all turn into 4, while 1 and 2 are kept.
    const Case cases[] = {
        {3, 0.0f, 0.01f, -1, 4, 1.0f, 0.1f, 0}, {8, 200.0f, 20.0f, 7, 4, 179.0f, 10.0f, 3},
        {2, 45.0f, 0.5f, 1, 2, 45.0f, 0.5f, 1}, {0, 179.0f, 0.1f, 2, 4, 179.0f, 0.1f, 2},
        {1, 1.0f, 10.0f, 0, 1, 1.0f, 10.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lightmapping);
        SharedLightData light;
        light.Reset();
        light.m_Lightmapping = c.lightmapping;
        light.m_SpotAngle = c.spotAngle;
        light.m_Shadows.m_NearPlane = c.nearPlane;
        light.m_Type = c.type;
        // These three bad values are the same in every case: the negative range and normal bias
        // rise to 0, and the bias of 11 falls to 10.
        light.m_Range = -3.0f;
        light.m_Shadows.m_Bias = 11.0f;
        light.m_Shadows.m_NormalBias = -1.0f;
        light.CheckConsistency();
        EXPECT_EQ(c.expectedLightmapping, light.m_Lightmapping);
        EXPECT_FLOAT_EQ(c.expectedSpotAngle, light.m_SpotAngle);
        EXPECT_FLOAT_EQ(c.expectedNearPlane, light.m_Shadows.m_NearPlane);
        EXPECT_EQ(c.expectedType, light.m_Type);
        EXPECT_FLOAT_EQ(0.0f, light.m_Range);
        EXPECT_FLOAT_EQ(10.0f, light.m_Shadows.m_Bias);
        EXPECT_FLOAT_EQ(0.0f, light.m_Shadows.m_NormalBias);
    }
}

TEST(SharedLightData, PrecalcDerivesLinearColourAndSpotTerms)
{
    SharedLightData light;
    light.Reset();
    // Intensity multiplies the colour before the conversion: (0.5, 1, 1.5, 0.25) times 2 is (1, 2,
    // 3, 0.5). Components above 1 follow a plain 2.2 power, and alpha is scaled but not converted.
    light.m_Intensity = 2.0f;
    light.m_Color = Vector4f(0.5f, 1.0f, 1.5f, 0.25f);
    light.m_SpotAngle = 30.0f;
    light.Precalc();
    EXPECT_FLOAT_EQ(1.0f, light.m_ColorLinear.x);
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), light.m_ColorLinear.y);
    EXPECT_FLOAT_EQ(std::pow(3.0f, 2.2f), light.m_ColorLinear.z);
    EXPECT_FLOAT_EQ(0.5f, light.m_ColorLinear.w);
    EXPECT_NEAR(3.732051f, light.m_CotanHalfSpotAngle, 1e-5f);
    EXPECT_NEAR(1.035276f, light.m_InvCosHalfSpotAngle, 1e-5f);

    light.m_Intensity = 1.0f;
    // Covers the sRGB curve up to 1: 0.04 lies on the straight part and is divided by 12.92, 0.5
    // takes the 2.4 power part and gives about 0.214, and 1 stays 1.
    light.m_Color = Vector4f(0.04f, 0.5f, 1.0f, 1.0f);
    light.Precalc();
    EXPECT_FLOAT_EQ(0.04f / 12.92f, light.m_ColorLinear.x);
    EXPECT_FLOAT_EQ(std::pow((0.5f + 0.055f) / 1.055f, 2.4f), light.m_ColorLinear.y);
    EXPECT_FLOAT_EQ(1.0f, light.m_ColorLinear.z);
}

// The spot terms follow every change of the angle, in the record and in a
// copy of it, however often the colour is recomputed in between.
TEST(SharedLightData, SpotTermsFollowTheAngleAcrossPrecalcsAndCopies)
{
    SharedLightData light;
    light.Reset();
    // The list repeats 90, then changes and returns to it, so terms kept from an earlier angle
    // would be noticed. At 90 the half angle is 45 degrees, giving a cotangent of 1 and an inverse
    // cosine of about 1.41421.
    for (float angle : {90.0f, 90.0f, 60.0f, 30.0f, 90.0f})
    {
        light.m_SpotAngle = angle;
        light.m_Intensity += 0.5f;
        light.Precalc();
        const double half = angle * 0.5 * M_PI / 180.0;
        EXPECT_NEAR(1.0 / std::tan(half), light.m_CotanHalfSpotAngle, 1e-5) << angle;
        EXPECT_NEAR(1.0 / std::cos(half), light.m_InvCosHalfSpotAngle, 1e-5) << angle;
    }
    // Copied while the angle is 90, so the copy starts with terms for 90 and must replace them
    // once its own angle becomes 60.
    SharedLightData copy(light);
    copy.m_SpotAngle = 60.0f;
    copy.Precalc();
    EXPECT_NEAR(1.0 / std::tan(M_PI / 6.0), copy.m_CotanHalfSpotAngle, 1e-5);
    light.Reset();
    EXPECT_FLOAT_EQ(3.732051f, light.m_CotanHalfSpotAngle);
}

namespace
{
// Counts its destructions in an int owned by the test, which shows when the last reference is
// gone. The int is held by reference and must outlive the buffer.
class CountedBuffer : public ThreadSharedObject
{
public:
    explicit CountedBuffer(int& destroyed) : m_Destroyed(destroyed) {}
    ~CountedBuffer() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};
} // namespace

TEST(SharedLightData, RenderSideReferenceKeepsOldValuesAfterTheOwnerCopies)
{
    int destroyed = 0;
    SharedLightData* shared = ORVEX_NEW(SharedLightData, kMemDefault)();
    shared->Reset();
    shared->m_Range = 5.0f;
    CountedBuffer* buffer = ORVEX_NEW(CountedBuffer, kMemDefault)(destroyed);
    // The light takes its own reference, raising the count from 1 to 2. Releasing the creator's
    // reference leaves the light as sole holder, at 1.
    shared->AddCommandBuffer(1, buffer, kMemDefault);
    buffer->Release(kMemDefault);
    ASSERT_EQ(1, buffer->GetRefCount());

    // The render side holds a reference; the owner makes its copy private
    // before it changes the light.
    shared->AddRef();
    const SharedLightData* renderSide = shared;
    // The copy starts with its own count of 1 and adds a reference to the command buffer, now at
    // 2. The owner then gives up its reference to the shared record, which lives on through the
    // render side's.
    SharedLightData* owner = ORVEX_NEW(SharedLightData, kMemDefault)(*shared);
    shared->Release(kMemDefault);
    owner->m_Range = 20.0f;
    owner->Precalc();

    EXPECT_FLOAT_EQ(5.0f, renderSide->m_Range);
    EXPECT_FLOAT_EQ(20.0f, owner->m_Range);
    EXPECT_EQ(1, owner->GetRefCount());
    EXPECT_EQ(2, buffer->GetRefCount());
    ASSERT_EQ(1u, owner->GetCommandBuffers(1).size());

    // Last reference to the old record: its destruction takes the buffer from 2 to 1, so nothing
    // is counted yet. ReleaseCommandBuffers on the owner then drops it to 0 and the destructor
    // runs.
    const_cast<SharedLightData*>(renderSide)->Release(kMemDefault);
    EXPECT_EQ(0, destroyed);
    owner->ReleaseCommandBuffers();
    EXPECT_EQ(1, destroyed);
    EXPECT_TRUE(owner->GetCommandBuffers(1).empty());
    owner->Release(kMemDefault);
}

TEST(SharedLightData, LightTexturePropertyIDsAreRegistered)
{
    EXPECT_GE(GetLightTextureB0PropertyID(), 0);
    EXPECT_GE(GetHaloFalloffPropertyID(), 0);
    EXPECT_NE(GetLightTextureB0PropertyID(), GetHaloFalloffPropertyID());
}

namespace
{
// The colour space query is a plain function pointer with no context argument, so each case passes
// its value through this variable.
int s_RecordColorSpace = kGammaColorSpace;
bool QueryRecordColorSpace(int* out)
{
    *out = s_RecordColorSpace;
    return true;
}
} // namespace

// The vertex-light record per type, in both colour spaces; Precalc keeps it
// current.
TEST(SharedLightData, VertexLightRecordFollowsTheTypeTable)
{
    struct Case
    {
        int type;
        int colorSpace;
        Vector4f position;
        Vector4f spotDirection;
        float attenuation;
        float spotAngle;
    };
    const Vector3f p(1, 2, 3);
    const Vector3f d(0, 0, 1);
    // Attenuation is 25 / range^2, with range 4 giving 25 / 16. A directional light stores its
    // direction in position with w = 0 and has no attenuation. Types other than spot get the
    // direction (1, 0, 0, 0) and an angle of -1.
    const Case cases[] = {
        {kLightSpot, kGammaColorSpace, Vector4f(p.x, p.y, p.z, 1), Vector4f(d.x, d.y, d.z, 0), 25.0f / 16.0f,
         40.0f},
        {kLightDirectional, kGammaColorSpace, Vector4f(d.x, d.y, d.z, 0), Vector4f(1, 0, 0, 0), 0.0f, -1.0f},
        {kLightPoint, kLinearColorSpace, Vector4f(p.x, p.y, p.z, 1), Vector4f(1, 0, 0, 0), 25.0f / 16.0f,
         -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Has to be set before Precalc, which fills the record's colour according to the current
        // colour space.
        s_RecordColorSpace = c.colorSpace;
        SetPlayerColorSpaceQuery(&QueryRecordColorSpace);
        SharedLightData light;
        light.Reset();
        light.m_Type = c.type;
        light.m_Range = 4.0f;
        light.m_SpotAngle = 40.0f;
        light.m_Intensity = 0.5f;
        light.m_Color = Vector4f(1.0f, 0.5f, 0.0f, 0.5f);
        light.m_WorldPosition = p;
        light.m_Direction = d;
        light.Precalc();
        const VertexLightRecord& r = light.m_VertexLight;
        EXPECT_EQ(c.position, r.position);
        EXPECT_EQ(c.spotDirection, r.spotDirection);
        EXPECT_FLOAT_EQ(c.attenuation, r.attenuation);
        EXPECT_EQ(c.spotAngle, r.spotAngle);
        EXPECT_EQ(4.0f, r.range);
        EXPECT_EQ(c.type, r.type);
        // Intensity 0.5 times the colour gives (0.5, 0.25, 0, 0.25). Linear space converts red and
        // green, while alpha remains 0.25 in both spaces.
        const float green = c.colorSpace == kLinearColorSpace ? GammaToLinearSpace(0.25f) : 0.25f;
        EXPECT_FLOAT_EQ(c.colorSpace == kLinearColorSpace ? GammaToLinearSpace(0.5f) : 0.5f, r.color.x);
        EXPECT_FLOAT_EQ(green, r.color.y);
        EXPECT_EQ(0.25f, r.color.w);
    }
    // The query is process-wide, so it is removed before other tests run.
    SetPlayerColorSpaceQuery(nullptr);
}

TEST(SharedLightData, VertexLightRecordOfAreaAndUnknownTypes)
{
    SharedLightData light;
    light.Reset();
    // With range 0, a plain 25 / range^2 would divide by zero.
    light.m_Range = 0.0f;
    light.m_WorldPosition = Vector3f(7, 8, 9);
    light.Precalc();
    // A point light of no range: attenuation stays finite.
    EXPECT_TRUE(std::isfinite(light.m_VertexLight.attenuation));

    // Area lights take colour, range and type and keep the rest.
    light.m_Type = kLightArea;
    light.m_Range = 3.0f;
    // Moved so that the check can tell a kept position from a rewritten one: the record must still
    // hold (7, 8, 9, 1) from the point light's Precalc.
    light.m_WorldPosition = Vector3f(0, 0, 0);
    light.Precalc();
    EXPECT_EQ(Vector4f(7, 8, 9, 1), light.m_VertexLight.position);
    EXPECT_EQ(3.0f, light.m_VertexLight.range);
    EXPECT_EQ(kLightArea, light.m_VertexLight.type);

    // CheckConsistency would clamp this type to 3, so the record function is called directly to
    // reach the unsupported case.
    light.m_Type = 5;
    VertexLightRecord record;
    // A marker value: an unsupported type must leave the position alone, yet the type itself is
    // still written to the record.
    record.position = Vector4f(4, 4, 4, 4);
    {
        LogCapture capture;
        capture.Expect("Unsupported light type", 1);
        ComputeVertexLightRecord(light, record);
    }
    EXPECT_EQ(Vector4f(4, 4, 4, 4), record.position);
    EXPECT_EQ(5, record.type);
}
