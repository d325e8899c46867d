/*
 * Checks how a mesh's vertex channels become vertex streams and a vertex declaration. The tests
 * ask a mesh for its buffers, or a vertex format for a declaration, and then read the channel
 * layout that the recording device received. Four matters are covered: what is put in place of a
 * requested channel that the mesh does not have, how declarations are cached, how a default layout
 * is packed, and when a request is refused. Required channels come from the global graphics caps,
 * so the tests that depend on them set the caps before asking for buffers.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Camera/tests/MeshDrawingTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr uint32_t kPosition = kShaderChannelMaskVertex;
constexpr uint32_t kNormal = kShaderChannelMaskNormal;
constexpr uint32_t kUV0 = kShaderChannelMaskTexCoord0;
constexpr uint32_t kUV1 = 1u << kShaderChannelTexCoord1;
constexpr uint32_t kTangent = kShaderChannelMaskTangent;
// Normal, colour and tangent, as the OpenGL ES device requires them.
constexpr uint32_t kGLESRequiredChannels = 0x86;

class MeshVertexFormatTest : public MeshDrawingTest
{
protected:
    // Refers to the newest layout the device recorded, so a declaration must have been made first:
    // back() on an empty list is undefined.
    const VertexChannelsLayout& LastDeclaration() const { return m_Device.layouts.back(); }
};

bool SameChannel(const ChannelInfo& a, const ChannelInfo& b)
{
    return a == b;
}
} // namespace

// The quad has no second texture coordinate, so that channel gets the same stream, offset, format
// and dimension as the first. No default stream is needed for it, which is why the count stays at
// 1.
TEST_F(MeshVertexFormatTest, MissingSecondTexCoordReadsTheFirst)
{
    Mesh& mesh = Quad();
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, kPosition | kUV0 | kUV1, nullptr, 0));
    EXPECT_EQ(buffers.vertexStreamCount, 1);
    const VertexChannelsLayout& declaration = LastDeclaration();
    EXPECT_TRUE(declaration.channels[kShaderChannelTexCoord1].IsValid());
    EXPECT_TRUE(SameChannel(declaration.channels[kShaderChannelTexCoord1],
                            declaration.channels[kShaderChannelTexCoord0]));
}

TEST_F(MeshVertexFormatTest, RequiredNormalAndTangentShareOneDefaultStream)
{
    // Colour is in this mask as well, but neither case below requests it. Only the normal and
    // tangent stream is added, giving two streams and not three.
    GetGraphicsCaps().requiredVertexChannels = kGLESRequiredChannels;
    Mesh& mesh = Quad();
    // Asked for with the quad's vertex count of 4, so that the mesh's own request can be compared
    // with this buffer by pointer.
    const std::pair<VertexBuffer*, int> unitVectors =
        m_Device.GetDefaultVertexStream(kDefaultStreamNormalTangent, 4);
    const struct
    {
        uint32_t requested;
        bool tangent;
    } cases[] = {{kPosition | kNormal, false}, {kPosition | kNormal | kTangent, true}};
    for (const auto& c : cases)
    {
        MeshBuffers buffers;
        ASSERT_TRUE(mesh.GetMeshBuffers(buffers, c.requested, nullptr, 0));
        ASSERT_EQ(buffers.vertexStreamCount, 2) << c.requested;
        EXPECT_EQ(buffers.vertexStreams[1].buffer, unitVectors.first);
        // One vertex takes 8 bytes: four for the normal at offset 0 and four for the tangent at
        // offset 4.
        EXPECT_EQ(buffers.vertexStreams[1].stride, 8u);
        const VertexChannelsLayout& declaration = LastDeclaration();
        // The fields are stream, offset, format and dimension. The mesh's own data is stream 0, so
        // the default stream is stream 1.
        EXPECT_TRUE(SameChannel(declaration.channels[kShaderChannelNormal], ChannelInfo{1, 0, 2, 4}));
        if (c.tangent)
        {
            EXPECT_TRUE(SameChannel(declaration.channels[kShaderChannelTangent], ChannelInfo{1, 4, 2, 4}));
        }
    }

    // A device that does not need normals gets none.
    GetGraphicsCaps().requiredVertexChannels = 0;
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, kPosition | kNormal, nullptr, 0));
    EXPECT_EQ(buffers.vertexStreamCount, 1);
    EXPECT_FALSE(LastDeclaration().channels[kShaderChannelNormal].IsValid());
}

TEST_F(MeshVertexFormatTest, DefaultNormalStreamHoldsTheUnitZVector)
{
    const std::pair<VertexBuffer*, int> stream =
        m_Device.GetDefaultVertexStream(kDefaultStreamNormalTangent, 2);
    ASSERT_NE(stream.first, nullptr);
    const std::vector<uint8_t>& bytes = m_Device.LastUpload();
    // Two vertices of 8 bytes need at least 16. Only the first vertex is compared below.
    ASSERT_GE(bytes.size(), 16u);
    // (0, 0, 1, 0) then the tangent (1, 0, 0, 0), as 8-bit normalised values.
    const uint8_t expected[8] = {0, 0, 255, 0, 255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 8), 0);
}

TEST_F(MeshVertexFormatTest, DeclarationsAreCachedPerMaskAndSecondFormat)
{
    VertexData a, b, c;
    // The three layouts hold different channels, so each can serve as a distinct format in the
    // cache checks.
    a.BuildLayout(3, kPosition | kUV0, 0, kSingleStreamLayout, kDefaultChannelFormats);
    b.BuildLayout(3, kNormal, 0, kSingleStreamLayout, kDefaultChannelFormats);
    c.BuildLayout(3, kTangent, 0, kSingleStreamLayout, kDefaultChannelFormats);
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    MeshVertexFormat* format = manager.GetMeshVertexFormat(a.GetLayout());
    MeshVertexFormat* second = manager.GetMeshVertexFormat(b.GetLayout());
    MeshVertexFormat* third = manager.GetMeshVertexFormat(c.GetLayout());
    EXPECT_EQ(manager.GetMeshVertexFormat(a.GetLayout()), format);
    EXPECT_NE(second->GetID(), format->GetID());

    // Counted from here, so that the checks depend only on the declarations asked for below.
    const int before = m_Device.Count("GetVertexDeclaration");
    VertexDeclaration* first = format->GetVertexDeclaration(m_Device, kPosition | kUV0, nullptr);
    EXPECT_EQ(format->GetVertexDeclaration(m_Device, kPosition | kUV0, nullptr), first);
    EXPECT_EQ(m_Device.Count("GetVertexDeclaration"), before + 1);

    VertexDeclaration* withNormals =
        format->GetVertexDeclaration(m_Device, kPosition | kUV0 | kNormal, second);
    // The mask differs from the first request and a second format is given, so the cached
    // declaration cannot be returned.
    EXPECT_NE(withNormals, first);
    // The second format's channel lands in the stream after this format's.
    EXPECT_EQ(LastDeclaration().channels[kShaderChannelNormal].stream, 1);
    // The mask is the one used for withNormals; only the second format differs. That alone must
    // give a new declaration, so the count reaches before + 3.
    VertexDeclaration* withTangents =
        format->GetVertexDeclaration(m_Device, kPosition | kUV0 | kNormal, third);
    EXPECT_NE(withTangents, withNormals);
    EXPECT_EQ(m_Device.Count("GetVertexDeclaration"), before + 3);
    // Going back to the earlier second format still finds its declaration, so the entry for the
    // third did not replace it.
    EXPECT_EQ(format->GetVertexDeclaration(m_Device, kPosition | kUV0 | kNormal, second), withNormals);

    // Another device gets its own declaration.
    DeclarationRecordingDevice other;
    EXPECT_NE(format->GetVertexDeclaration(other, kPosition | kUV0, nullptr), nullptr);
    EXPECT_EQ(other.layouts.size(), 1u);
}

TEST_F(MeshVertexFormatTest, DefaultLayoutOfAMaskPacksChannelsInOrder)
{
    // The offsets are running sums of the sizes before them: position 12 bytes, normal 12 (24),
    // colour 4 (28), first texture coordinate 8 (36), and the tangent starts there.
    const VertexChannelsLayout layout = MeshVertexFormatManager::GetDefaultLayout(
        kPosition | kNormal | kShaderChannelMaskColor | kUV0 | kTangent);
    EXPECT_TRUE(SameChannel(layout.channels[kShaderChannelVertex], ChannelInfo{0, 0, 0, 3}));
    EXPECT_TRUE(SameChannel(layout.channels[kShaderChannelNormal], ChannelInfo{0, 12, 0, 3}));
    EXPECT_TRUE(SameChannel(layout.channels[kShaderChannelColor], ChannelInfo{0, 24, 2, 4}));
    EXPECT_TRUE(SameChannel(layout.channels[kShaderChannelTexCoord0], ChannelInfo{0, 28, 0, 2}));
    EXPECT_TRUE(SameChannel(layout.channels[kShaderChannelTangent], ChannelInfo{0, 36, 0, 4}));
    EXPECT_EQ(GetMeshVertexFormatManager().GetMeshVertexFormat(kPosition | kNormal)->GetAvailableChannels(),
              kPosition | kNormal);
}

TEST_F(MeshVertexFormatTest, MeshWithoutVerticesGivesNoBuffersAndNoDraw)
{
    Mesh& mesh = NewMesh();
    MeshBuffers buffers;
    // Set to a stale count so that the check below shows the failing call resets it to 0.
    buffers.vertexStreamCount = 2;
    EXPECT_FALSE(mesh.GetMeshBuffers(buffers, kPosition, nullptr, 0));
    EXPECT_EQ(buffers.vertexStreamCount, 0);
    VertexChannelBindings pass;
    pass.Bind(kShaderChannelVertex, 0);
    DrawMeshNow(pass, mesh, Matrix4x4f::identity, 0);
    EXPECT_EQ(m_Device.Count("DrawBuffers"), 0);
}

TEST_F(MeshVertexFormatTest, AFifthStreamIsRefusedNamingTheMesh)
{
    GetGraphicsCaps().requiredVertexChannels = kGLESRequiredChannels;
    // Three streams of its own: position, normal, uv0.
    Mesh& mesh = Quad(true);
    mesh.SetName("ThreeStreams");
    // One mask per stream; the fourth is empty, so the mesh itself uses three of the four streams.
    const StreamChannelMasks threeStreams = {{kPosition, kNormal, kUV0, 0}};
    mesh.ResizeVertices(4, kPosition | kNormal | kUV0, kPosition | kNormal | kUV0, kDefaultChannelFormats,
                        threeStreams);
    mesh.UploadToGfxDevice();
    Mesh& extra = Quad();
    VertexChannelBindings pass;
    pass.Bind(kShaderChannelVertex, 0);
    // The mesh has no colour, and the caps require it, so this binding is what brings in a default
    // stream. The pass does not bind normal or uv0, yet their streams still count towards the
    // limit.
    pass.Bind(kShaderChannelColor, 1);

    // Three own streams and the colour default stream fit.
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, pass.sourceMask, nullptr, 0));
    EXPECT_EQ(buffers.vertexStreamCount, 4);

    // With the additional mesh's stream the default stream would be the fifth.
    LogCapture capture;
    // Expected twice: once from the direct GetMeshBuffers call and once from DrawMeshSubset, which
    // meets the same limit.
    capture.Expect("Mesh 'ThreeStreams' needs more than 4 vertex streams", 2);
    EXPECT_FALSE(mesh.GetMeshBuffers(buffers, pass.sourceMask, &extra, 0));
    EXPECT_EQ(buffers.vertexStreamCount, 0);
    m_Device.ClearCalls();
    DrawMeshSubset(pass, mesh, 0, &extra);
    EXPECT_EQ(m_Device.Count("DrawBuffers"), 0);
}

TEST_F(MeshVertexFormatTest, ADeviceMadeWhereAnotherDiedGetsFreshDeclarations)
{
    VertexData a;
    a.BuildLayout(3, kPosition | kNormal | kTangent, 0, kSingleStreamLayout, kDefaultChannelFormats);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(a.GetLayout());
    // Both rounds construct the device in this storage, so the second has the address of the
    // first. A cache that told devices apart by address alone would return the dead device's
    // declaration, and the second layouts list would stay empty.
    alignas(DeclarationRecordingDevice) unsigned char storage[sizeof(DeclarationRecordingDevice)];
    for (int round = 0; round < 2; ++round)
    {
        DeclarationRecordingDevice* device = new (storage) DeclarationRecordingDevice();
        format->GetVertexDeclaration(*device, kPosition | kNormal, nullptr);
        // An EXPECT lets the round go on after a failure, so the destructor below still runs.
        EXPECT_EQ(device->layouts.size(), 1u) << round;
        // Placement new needs an explicit destructor call, and it must come before the next round
        // reuses the storage.
        device->~DeclarationRecordingDevice();
    }
}
