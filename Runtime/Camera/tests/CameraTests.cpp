// Camera values: rectangles, clip planes, rendering paths, conversions,
// targets, copies and the serialized form.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Uses the fixture's default screen of 1024 x 768, on which the pixel values below are based.
class CameraTest : public CameraFixture
{
};

// A 100 x 100 screen, on which a viewport fraction reads directly as a percentage in pixels.
class SmallScreenCameraTest : public CameraFixture
{
protected:
    SmallScreenCameraTest() : CameraFixture(100, 100) {}
};

// Compares with EXPECT_FLOAT_EQ, which allows 4 units in the last place, so scaling a viewport by
// the screen size may round.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// The viewport runs from 0.5 to 1.5 on both axes, in pixels 512 to 1536 and 384 to 1152. Cut at
// 1024 and 768 it leaves 512 x 384, and the aspect follows the cut size.
TEST_F(CameraTest, PixelRectIsTheViewportCutToTheTarget)
{
    Camera& camera = Make();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1.0f, 1.0f));
    ExpectRect(Rectf(512.0f, 384.0f, 512.0f, 384.0f), camera.GetPixelRect());
    EXPECT_FLOAT_EQ(512.0f / 384.0f, camera.GetAspect());
}

// The viewport spans -50 to 50 pixels. Raising the left edge to 0 keeps the right edge where it
// was, so the width shrinks from 100 to 50.
TEST_F(SmallScreenCameraTest, PixelRectRaisesANegativeOrigin)
{
    Camera& camera = Make();
    camera.SetNormalizedViewportRect(Rectf(-0.5f, 0.0f, 1.0f, 1.0f));
    ExpectRect(Rectf(0.0f, 0.0f, 50.0f, 100.0f), camera.GetPixelRect());
}

// Setters store what they are given; CheckConsistency then brings the values into range.
TEST_F(CameraTest, CheckConsistencyClampsClipPlanesAndPath)
{
    struct Case
    {
        bool orthographic;
        float nearIn, farIn;
        int pathIn;
        float nearOut, farOut;
        int pathOut;
    };
    // Row one: a perspective near plane of 0 rises to 0.01. Row two: a far plane of 0.005 lies
    // below near 0.3 and becomes near + 0.01 = 0.31, and path 7 drops to 3. Row three: an
    // orthographic camera may keep near 0, and path -4 rises to -1.
    const Case cases[] = {
        {false, 0.0f, 1000.0f, -1, 0.01f, 1000.0f, -1},
        {false, 0.3f, 0.005f, 7, 0.3f, 0.31f, 3},
        {true, 0.0f, 1000.0f, -4, 0.0f, 1000.0f, -1},
    };
    for (const Case& c : cases)
    {
        Camera& camera = Make();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearIn);
        camera.SetFar(c.farIn);
        camera.SetRenderingPath(c.pathIn);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.nearOut, camera.GetNear());
        // The far plane may be the sum 0.3 + 0.01, which need not round to the float nearest 0.31,
        // hence a tolerance.
        EXPECT_NEAR(c.farOut, camera.GetFar(), 1e-5f);
        EXPECT_EQ(c.pathOut, camera.GetRawRenderingPath());
    }
}

// GetRenderingPath gives the path that can really be used, while the stored one stays as set. In
// the results 3 is deferred, 2 is pre-pass and 1 is forward.
TEST_F(CameraTest, DeferredPathFallsBackToForwardWhenOrthographicOrOblique)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Turns the capabilities on by hand so that the outcome does not depend on the device.
    caps.deferredShading = true;
    caps.deferredLighting = true;
    caps.renderTextures = true;
    Camera& camera = Make();
    camera.SetRenderingPath(Camera::kRenderPathDeferred);
    EXPECT_EQ(3, camera.GetRenderingPath());
    camera.SetOrthographic(true);
    EXPECT_EQ(1, camera.GetRenderingPath());
    camera.SetOrthographic(false);
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // A non-zero element in row 2, column 0 tilts the near plane, which makes the projection
    // oblique.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_EQ(1, camera.GetRenderingPath());
    camera.SetRenderingPath(Camera::kRenderPathPrePass);
    EXPECT_EQ(1, camera.GetRenderingPath());
    camera.ResetProjectionMatrix();
    // The stored pre-pass path takes effect again as soon as the projection is a regular one.
    EXPECT_EQ(2, camera.GetRenderingPath());
    caps.deferredShading = false;
    camera.SetRenderingPath(Camera::kRenderPathDeferred);
    // Without deferred shading the deferred path goes straight to forward, not to pre-pass,
    // although deferred lighting is still on.
    EXPECT_EQ(1, camera.GetRenderingPath());
    // The capabilities are shared by the whole process, so the changes must not reach later tests.
    caps.SetDefaults();
}

// The display is changed while the camera is off, so the check happens on enabling: display 2 is
// refused and the camera ends up disabled and uncounted.
TEST_F(CameraTest, TargetDisplayPastTheDisplayCountDisablesTheCamera)
{
    Camera& camera = Make();
    camera.SetEnabled(false);
    camera.SetTargetDisplay(2);
    camera.SetEnabled(true);
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_EQ(0u, registry.GetCameraCount());
}

// A viewport that starts at x = 1 lies wholly to the right of the target, so no pixel is left to
// draw.
TEST_F(CameraTest, ValidityNeedsAVisibleViewportAndSaneClipPlanes)
{
    Camera& camera = Make();
    EXPECT_TRUE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // This puts the far plane below the near plane. CheckConsistency has not run, so the bad pair
    // is still there to be judged.
    camera.SetFar(0.1f);
    EXPECT_FALSE(camera.IsValidToRender());
}

// The camera sits at the origin looking along +z, so a point with z = 0 has no perspective divide.
// The result is then exactly zero in all three components instead of infinite.
TEST_F(CameraTest, WorldToScreenPointInTheCameraPlaneIsZero)
{
    Camera& camera = Make();
    const Vector3f result = camera.WorldToScreenPoint(Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(0.0f, result.x);
    EXPECT_EQ(0.0f, result.y);
    EXPECT_EQ(0.0f, result.z);
    // A point straight ahead lands in the middle of the 1024 x 768 screen, and the returned z is
    // its distance from the camera plane, 10.
    const Vector3f centre = camera.WorldToScreenPoint(Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_NEAR(512.0f, centre.x, 1e-3f);
    EXPECT_NEAR(384.0f, centre.y, 1e-3f);
    EXPECT_NEAR(10.0f, centre.z, 1e-4f);
}

// Goes from screen to world and back for both projection kinds, at the origin and away from it.
// The z of a screen point is a distance in world units, so it gets a tighter tolerance than the
// pixels.
TEST_F(CameraTest, ScreenToWorldPointRoundTrips)
{
    struct Case
    {
        bool orthographic;
        Vector3f position;
        Vector3f screen;
    };
    const Case cases[] = {
        {false, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(512.0f, 384.0f, 10.0f)},
        {false, Vector3f(1.0f, 2.0f, -3.0f), Vector3f(100.0f, 700.0f, 2.5f)},
        {true, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 20.0f, 5.0f)},
        {true, Vector3f(-4.0f, 1.0f, 8.0f), Vector3f(1000.0f, 300.0f, 50.0f)},
    };
    for (const Case& c : cases)
    {
        Camera& camera = Make();
        camera.SetOrthographic(c.orthographic);
        camera.GetGameObject().GetTransform().SetPosition(c.position);
        // Starts out false, so the assertion shows that the call really reported success.
        bool ok = false;
        const Vector3f world = camera.ScreenToWorldPoint(c.screen, &ok);
        ASSERT_TRUE(ok);
        const Vector3f back = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(c.screen.x, back.x, 1e-2f) << c.orthographic;
        EXPECT_NEAR(c.screen.y, back.y, 1e-2f) << c.orthographic;
        EXPECT_NEAR(c.screen.z, back.z, 1e-3f) << c.orthographic;
    }
}

// The kept camera-to-world inverse follows every change of the view: a move,
// a turn and an explicit world-to-camera matrix, each after a first use.
TEST_F(CameraTest, CameraToWorldFollowsTheView)
{
    Camera& camera = Make();
    Transform& transform = camera.GetGameObject().GetTransform();
    // Inverts the current view afresh and compares it with the kept matrix byte by byte. Exact
    // equality is a fair demand because the same inversion of the same input gives the same bits;
    // a matrix left over from the previous step would differ.
    auto expectInverse = [&camera](const char* step)
    {
        Matrix4x4f expected;
        InvertMatrix4x4General(camera.GetWorldToCameraMatrix(), expected);
        const Matrix4x4f kept = camera.GetCameraToWorldMatrix();
        EXPECT_EQ(0, std::memcmp(&expected, &kept, sizeof(Matrix4x4f))) << step;
    };
    expectInverse("first use");
    transform.SetPosition(Vector3f(2.0f, -1.0f, 4.0f));
    expectInverse("moved");
    EXPECT_NEAR(4.0f, camera.GetCameraToWorldMatrix().GetPosition().z, 1e-5f);
    // A quarter turn about y: sine and cosine of 45 degrees are both 0.70710678.
    transform.SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    expectInverse("turned");
    Matrix4x4f view;
    // A view that shifts by -7 belongs to a camera at z = +7, which is what the inverse has to
    // show.
    view.SetTranslate(Vector3f(0.0f, 0.0f, -7.0f));
    camera.SetWorldToCameraMatrix(view);
    expectInverse("explicit matrix");
    EXPECT_NEAR(7.0f, camera.GetCameraToWorldMatrix().GetPosition().z, 1e-5f);
    // A screen point maps through the new view.
    bool ok = false;
    const Vector3f world = camera.ScreenToWorldPoint(Vector3f(512.0f, 384.0f, 3.0f), &ok);
    ASSERT_TRUE(ok);
    // Camera space looks along -z, so the point 3 units ahead of z = 7 is at 7 - 3 = 4.
    EXPECT_NEAR(4.0f, world.z, 1e-3f);
}

// Moving the transform alone must be enough to make the camera rebuild its matrices; no camera
// setter is called.
TEST_F(CameraTest, TransformChangeRebuildsTheMatrices)
{
    Camera& camera = Make();
    // Taken by value, so the rebuild cannot change it along with the camera's own matrix.
    const Matrix4x4f before = camera.GetWorldToClipMatrix();
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    const Matrix4x4f& after = camera.GetWorldToClipMatrix();
    EXPECT_NE(before, after);
    // The view flips z: a world z becomes 5 - z, so the translation element is +5 and not -5.
    EXPECT_NEAR(5.0f, camera.GetWorldToCameraMatrix().Get(2, 3), 1e-5f);
}

// Sets a size but does not create the texture, which suffices for tests that look at the aspect
// and the target pointer. The caller destroys it.
RenderTexture& MakeTexture(int width, int height)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetWidth(width);
    texture->SetHeight(height);
    return *texture;
}

// Covers both outcomes of a release: a runtime texture stops being the target, with a logged
// message, while a persistent one stays.
TEST_F(CameraTest, ReleasedTargetFallsBackToTheBackBuffer)
{
    Camera& camera = Make();
    RenderTexture& texture = MakeTexture(64, 32);
    camera.SetTargetTexture(&texture);
    EXPECT_FLOAT_EQ(2.0f, camera.GetAspect());
    // An arbitrary non-null address with no surface behind it, so the test depends on the pointer
    // not being followed.
    RenderSurfaceBase* surface = reinterpret_cast<RenderSurfaceBase*>(0x40);
    {
        LogCapture log;
        camera.CheckReleasedTarget(surface, &texture);
        log.Expect("Releasing render texture that is set as Camera.targetTexture!");
    }
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    // Losing the target also moves the camera back to the onscreen list.
    EXPECT_EQ(Ids({&camera}), registry.GetOnscreenCameraIDs());

    // A texture stored in a file keeps being the target; only its surfaces go.
    RenderTexture& stored = MakeTexture(16, 16);
    stored.SetIsPersistent(true);
    camera.SetTargetTexture(&stored);
    {
        LogCapture log;
        camera.CheckReleasedTarget(surface, &stored);
        EXPECT_EQ(0u, log.Messages().size());
    }
    EXPECT_EQ(&stored, camera.GetTargetTexture());
    EXPECT_EQ(nullptr, camera.GetColorSurface());
    EXPECT_EQ(nullptr, camera.GetDepthSurface());
    // The camera must not keep a pointer to the texture that is destroyed below.
    camera.SetTargetTexture(nullptr);
    stored.SetIsPersistent(false);
    DestroyObjectImmediate(&stored, 0);
    DestroyObjectImmediate(&texture, 0);
}

// The copy takes over lens, depth, culling mask and even the transform's position, but HDR stays
// at its own value, false, although the source has it on.
TEST_F(CameraTest, CopyFromKeepsItsOwnHDR)
{
    Camera& source = Make(4.0f);
    Camera& copy = Make(0.0f);
    source.SetFov(30.0f);
    source.SetHDR(true);
    source.SetCullingMask(0x0F);
    source.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    copy.CopyFrom(source);
    EXPECT_FLOAT_EQ(30.0f, copy.GetFov());
    EXPECT_FLOAT_EQ(4.0f, copy.GetDepth());
    EXPECT_EQ(0x0Fu, copy.GetCullingMask());
    EXPECT_FALSE(copy.GetStoredHDR());
    const Vector3f position = copy.GetGameObject().GetTransform().GetPosition();
    EXPECT_FLOAT_EQ(2.0f, position.y);
}

// --- Serialized form

template <class Source> std::vector<uint8_t> WriteWith(const Source& source)
{
    // Collects what the callable writes in a block cache and flattens it into one vector that the
    // readers below can take.
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    source(write);
    // The length and the blocks are read only after writing has been completed.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // Blocks hold 256 bytes: byte 300 is at offset 44 of block 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// Presents a flat byte vector as the block cache a stream reader works on. It has to outlive the
// transfer, because the reader goes through the blocks that memory owns.
struct ByteSource
{
    explicit ByteSource(const std::vector<uint8_t>& bytes) : memory(kMemTempAlloc)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(memory);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
        // The last argument is the block size and must agree with the 256 byte blocks of the
        // cache.
        reader = std::make_unique<MemoryCacherReadBlocks>(memory.GetCacheBlocks(),
                                                          static_cast<int32_t>(bytes.size()), 256);
    }
    BlockMemoryCacheWriter memory;
    // Declared after memory, so it is destroyed first and never outlives the blocks.
    std::unique_ptr<MemoryCacherReadBlocks> reader;
};

// The end position must equal the size written: a field read too short, too long or not at all
// would shift it, even if the values looked right.
void ReadNative(Object& object, const std::vector<uint8_t>& bytes)
{
    ByteSource source(bytes);
    StreamRead transfer(0, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    object.TransferRead(transfer);
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndRead());
}

// The same check for bytes in the other byte order, through the transfer type that swaps while
// reading.
void ReadSwapped(Object& object, const std::vector<uint8_t>& bytes)
{
    ByteSource source(bytes);
    SwappedStreamRead transfer(kTransferOtherByteOrder, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    object.TransferSwappedRead(transfer);
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndRead());
}

// Reads by the stored type tree instead of by the camera's present layout. If the root does not
// match, nothing is transferred and the camera keeps its values. The end position is not compared
// here, since fields are looked up in the tree.
void ReadConverting(Object& object, const std::vector<uint8_t>& bytes, const TypeTree& stored, uint32_t flags)
{
    ByteSource source(bytes);
    ConvertingRead transfer(stored.Root(), 0, bytes.size(), flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    if (transfer.BeginTransfer("Base", "Camera", nullptr, true) != 0)
    {
        object.TransferConvertingRead(transfer);
        transfer.EndTransfer();
    }
    transfer.GetCachedReader().EndRead();
}

// Depth is missing on purpose: ExpectCustomised wants 3, which the source camera gets from
// Make(3.0f).
void Customise(Camera& camera)
{
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    camera.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    camera.SetNear(0.5f);
    camera.SetFar(250.0f);
    camera.SetFov(45.0f);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(7.0f);
    camera.SetCullingMask(0x00F0u);
    camera.SetRenderingPath(Camera::kRenderPathPrePass);
    camera.SetHDR(true);
    camera.SetOcclusionCulling(false);
}

// For the colour and the rectangle one late component stands for the rest, as a shift in the
// stream would disturb it.
void ExpectCustomised(const Camera& camera)
{
    EXPECT_EQ(Camera::kClearSolidColor, camera.GetClearFlags());
    EXPECT_FLOAT_EQ(0.3f, camera.GetBackgroundColor().b);
    EXPECT_FLOAT_EQ(0.6f, camera.GetNormalizedViewportRect().height);
    EXPECT_FLOAT_EQ(0.5f, camera.GetNear());
    EXPECT_FLOAT_EQ(250.0f, camera.GetFar());
    EXPECT_FLOAT_EQ(45.0f, camera.GetFov());
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(7.0f, camera.GetOrthographicSize());
    EXPECT_FLOAT_EQ(3.0f, camera.GetDepth());
    EXPECT_EQ(0x00F0u, camera.GetCullingMask());
    EXPECT_EQ(Camera::kRenderPathPrePass, camera.GetRawRenderingPath());
    EXPECT_TRUE(camera.GetStoredHDR());
    EXPECT_FALSE(camera.GetOcclusionCulling());
}

// One written stream is read back natively and, after swapping, in the other byte order. Fresh
// cameras are the receivers, so a matching value must have come from the stream.
TEST_F(CameraTest, NativeAndSwappedStreamsKeepEveryField)
{
    Camera& source = Make(3.0f);
    Customise(source);
    const std::vector<uint8_t> bytes = WriteWith([&](StreamWrite& w) { source.TransferWrite(w); });

    Camera& native = Make();
    ReadNative(native, bytes);
    ExpectCustomised(native);

    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    std::vector<uint8_t> swapped = bytes;
    // Swapping needs the type tree to know where one value ends and the next begins, since the
    // bytes alone do not tell.
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    Camera& other = Make();
    ReadSwapped(other, swapped);
    ExpectCustomised(other);
}

// Pins down names, order and versions. Stored data is matched by these names, so renaming a field
// cuts it off from older data unless the old name is still accepted.
TEST_F(CameraTest, TypeTreeListsTheFieldsWithTheirFlags)
{
    Camera& camera = Make();
    TypeTree tree;
    GenerateTypeTree(camera, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_EQ(2, root.Version());
    std::vector<std::string> names;
    for (TypeTreeCursor child = root.FirstChild(); child.IsValid(); child = child.NextSibling())
    {
        names.push_back(child.Name());
        const std::string name = child.Name();
        if (name == "m_ClearFlags" || name == "field of view")
        {
            EXPECT_EQ(0x800u, child.GetNode().m_MetaFlag & 0x800u) << name;
        }
        if (name == "m_CullingMask")
        {
            // Version 2 sets this mask apart from the version 1 form, which the converting test
            // below reads and widens.
            EXPECT_EQ(2, child.Version());
            EXPECT_STREQ("BitField", child.Type());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"m_GameObject",
                                        "m_Enabled",
                                        "m_ClearFlags",
                                        "m_BackGroundColor",
                                        "m_NormalizedViewPortRect",
                                        "near clip plane",
                                        "far clip plane",
                                        "field of view",
                                        "orthographic",
                                        "orthographic size",
                                        "m_Depth",
                                        "m_CullingMask",
                                        "m_RenderingPath",
                                        "m_TargetTexture",
                                        "m_TargetDisplay",
                                        "m_TargetEye",
                                        "m_HDR",
                                        "m_OcclusionCulling",
                                        "m_StereoConvergence",
                                        "m_StereoSeparation",
                                        "m_StereoMirrorMode"}),
              names);
}

// An older layout: the orthographic flag under its former name and a
// version-1 culling mask.
struct OldMask
{
    // Stored under m_Bits, with the version above it telling the reader that this is the older
    // form.
    uint32_t bits;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(bits, "m_Bits");
    }
};
} // namespace

// Writes the type name BitField into the tree in place of OldMask, so the stored mask has the type
// name the camera's own mask has. It stands outside the unnamed namespace, as the specialisation
// below must.
ORVEX_SERIALIZE_TYPE_NAME(OldMask, "BitField");
template <> struct SerializeTraits<OldMask>
{
    // Forwards to the member function, where the version is set.
    template <class TransferFunction> static void Transfer(OldMask& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

namespace
{
// Writes a short version 1 camera whose defaults are the values the test later expects. Fields it
// leaves out, such as the far plane, are absent from the stored data.
struct OldCamera
{
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    uint32_t clearFlags = 2;
    bool ortho = true;
    float depth = 6.0f;
    // Bit 5 alone, 0x20, so the widened upper half is easy to tell from the stored part.
    OldMask mask{1u << 5};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // A single byte came before, so the stream is padded here. The tree and the bytes both
        // come from this function and thus agree on the padding.
        transfer.Align();
        transfer.Transfer(clearFlags, "m_ClearFlags");
        transfer.Transfer(ortho, "is ortho graphic");
        transfer.Align();
        transfer.Transfer(depth, "m_Depth");
        transfer.Transfer(mask, "m_CullingMask");
    }
};

// Describes the old layout with a type tree, writes the same object as bytes and lets a
// present-day camera read it in both byte orders.
TEST_F(CameraTest, ConvertingReadTakesTheOldNameAndWidensTheOldMask)
{
    OldCamera old;
    TypeTree stored;
    {
        TypeTreeBuild build(stored, 0);
        // The same root name and type that ReadConverting asks for; with others it would skip the
        // transfer.
        build.BeginTransfer("Base", "Camera", nullptr, 0);
        old.Transfer(build);
        build.EndTransfer();
    }
    const std::vector<uint8_t> bytes = WriteWith([&](StreamWrite& w) { old.Transfer(w); });
    std::vector<uint8_t> big = bytes;
    // Swaps a copy, because the first case still needs the native bytes.
    ASSERT_TRUE(SwapObjectBytes(stored, big));
    const struct
    {
        const std::vector<uint8_t>* data;
        uint32_t flags;
    } cases[] = {{&bytes, 0}, {&big, kTransferOtherByteOrder}};
    for (const auto& c : cases)
    {
        Camera& camera = Make();
        ReadConverting(camera, *c.data, stored, c.flags);
        // Stored as "is ortho graphic", so a true value here means that the former name was found.
        EXPECT_TRUE(camera.GetOrthographic()) << c.flags;
        EXPECT_EQ(Camera::kClearSolidColor, camera.GetClearFlags());
        EXPECT_FLOAT_EQ(6.0f, camera.GetDepth());
        // The old mask counts as 16 bits: 0x0020 stays in the lower half and the upper 16 bits are
        // all set, giving 0xFFFF0020.
        EXPECT_EQ(0xFFFF0020u, camera.GetCullingMask());
        // The old data has no far plane, so the camera's value of 1000 is left alone.
        EXPECT_FLOAT_EQ(1000.0f, camera.GetFar());
    }
}
} // namespace
