/*
 * Exercises VertexHelper, which builds UI geometry in separate lists per vertex channel plus an
 * index list. The tests add vertices, quads and triangles, then read them back directly, as an
 * unindexed triangle stream, or through a Mesh filled from the builder. The fixture gives each
 * test a fresh builder and destroys the meshes made through it before the managed world goes down.
 * Failing input is checked by the name of the managed exception and by what is left in the
 * builder, mesh or output list afterwards.
 */
#include "managed/UI/Graphics/VertexHelper.h"

#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/UI/UIObjectPool.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <gc/gc.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using MonoBehaviour = OrvexEngine::MonoBehaviour;
using zembla::List;
using zembla::Ref;

// In statics, where the collector sees them (the fixture lives on the
// native heap).
Ref<VertexHelper> s_Helper;
// Meshes handed out by NewMesh, kept here so that TearDown can destroy them even when a test stops
// early on an ASSERT.
Ref<List<Ref<Mesh>>> s_Meshes;

class VertexHelperTest : public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        ManagedUITest::SetUp();
        s_Helper = zembla::New<VertexHelper>();
        m_Helper = s_Helper.Get();
        s_Meshes = zembla::New<List<Ref<Mesh>>>();
    }
    void TearDown() override
    {
        // The positions list is null once the streams have been released, so this check keeps a
        // builder from giving its lists back twice.
        if (!m_Helper->positions.IsNull())
            m_Helper->ReleaseStreams();
        s_Helper = nullptr;
        m_Helper = nullptr;
        for (int32_t i = 0; i < s_Meshes->get_Count(); ++i)
            Object::DestroyImmediate(s_Meshes->get_Item(i).Get());
        s_Meshes = nullptr;
        ManagedUITest::TearDown();
    }
    Mesh* NewMesh()
    {
        Ref<Mesh> mesh = zembla::New<Mesh>();
        s_Meshes->Add(mesh);
        return mesh.Get();
    }
    // Sets uv1, normal and tangent to values that differ from the defaults of the short AddVertex
    // (normal 0, 1, 0 against 0, 0, -1, for instance), so a channel dropped on the way through the
    // builder shows up in a comparison.
    static UIVertex Vertex(float x, float y, uint8_t shade)
    {
        UIVertex vertex{};
        vertex.position = Vector3(x, y, 0.0f);
        vertex.color = Color32(shade, shade, shade, 255);
        vertex.uv0 = Vector2(x / 10.0f, y / 10.0f);
        vertex.uv1 = Vector2(1.0f, 2.0f);
        vertex.normal = Vector3(0.0f, 1.0f, 0.0f);
        vertex.tangent = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
        return vertex;
    }
    // Adds vertices without any indices. The x positions restart at 0 on each call.
    void AddPoints(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            m_Helper->AddVertex(Vector3(static_cast<float>(i), 0.0f, 0.0f), Color32(255, 255, 255, 255),
                                Vector2(0.0f, 0.0f));
    }
    // A unit square with its left edge at x = offset, starting at the bottom left and going up,
    // right and down. The shades 10, 20, 30 and 40 tell the corners apart, so a swapped corner
    // fails the comparison.
    Ref<zembla::Array<UIVertex>> Quad(float offset)
    {
        Ref<zembla::Array<UIVertex>> quad = zembla::Array<UIVertex>::New(4);
        (*quad)[0] = Vertex(offset, 0.0f, 10);
        (*quad)[1] = Vertex(offset, 1.0f, 20);
        (*quad)[2] = Vertex(offset + 1.0f, 1.0f, 30);
        (*quad)[3] = Vertex(offset + 1.0f, 0.0f, 40);
        return quad;
    }
    static std::vector<int32_t> Indices(List<int32_t>* list)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < list->get_Count(); ++i)
            values.push_back(list->get_Item(i));
        return values;
    }
    // Compares bytes, not values: 0.0f and -0.0f count as different, which makes this an exact
    // copy test.
    static bool Same(const UIVertex& a, const UIVertex& b)
    {
        return std::memcmp(&a, &b, sizeof(UIVertex)) == 0;
    }

    // A plain alias of s_Helper for shorter test code; the static reference is what keeps the
    // object alive.
    VertexHelper* m_Helper = nullptr;
};

TEST_F(VertexHelperTest, TheShortAddVertexTakesTheDefaultChannels)
{
    m_Helper->AddVertex(Vector3(1.0f, 2.0f, 3.0f), Color32(1, 2, 3, 4), Vector2(0.5f, 0.25f));
    UIVertex vertex{};
    m_Helper->ReadVertex(vertex, 0);
    EXPECT_EQ(1, m_Helper->get_vertexCount());
    EXPECT_EQ(0.0f, vertex.uv1.x);
    EXPECT_EQ(0.0f, vertex.uv1.y);
    EXPECT_TRUE(vertex.normal.x == 0.0f && vertex.normal.y == 0.0f && vertex.normal.z == -1.0f);
    EXPECT_TRUE(vertex.tangent.x == 1.0f && vertex.tangent.y == 0.0f && vertex.tangent.z == 0.0f &&
                vertex.tangent.w == -1.0f);
    EXPECT_EQ(4, vertex.color.a);

    UIVertex written = Vertex(5.0f, 6.0f, 7);
    m_Helper->WriteVertex(written, 0);
    m_Helper->ReadVertex(vertex, 0);
    EXPECT_TRUE(Same(written, vertex));
    // Index 1 is one past the single vertex, which also shows that WriteVertex replaced vertex 0
    // instead of adding another.
    EXPECT_EQ("System.IndexOutOfRangeException",
              OrvexEngine::testing::RaisedException([&] { m_Helper->ReadVertex(vertex, 1); }).first);
}

// The second quad's indices must start from the vertex count before it was added: 4, 5, 6 and 6,
// 7, 4.
TEST_F(VertexHelperTest, AddQuadAfterFourVerticesIndexesTheNewOnes)
{
    m_Helper->AddQuad(Quad(0.0f));
    m_Helper->AddQuad(Quad(2.0f));
    EXPECT_EQ(8, m_Helper->get_vertexCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), Indices(m_Helper->indices.Get()));
}

// The quads added in bulk are what the loop of AddQuad gives, on lists that
// must grow (quad by quad) and on lists with room (one pass), after
// vertices already there; the scratch quad ends the same too.
TEST_F(VertexHelperTest, QuadsAddedInBulkAreTheQuadsAddedOneByOne)
{
    std::vector<UIVertex> source;
    for (int32_t i = 0; i < 10; ++i)
        source.push_back(
            Vertex(static_cast<float>(i), static_cast<float>(i % 3), static_cast<uint8_t>(i * 7)));
    // Changes x so that a bulk add that skipped the callback would be caught: a source x of 4
    // becomes 4 * 0.5 + 3 = 5.
    auto place = [](const UIVertex& from)
    {
        UIVertex v = from;
        v.position.x = v.position.x * 0.5f + 3.0f;
        return v;
    };
    // Static for the same reason as s_Helper, and set to null at the end so that it doesn't hold
    // the last builder past the test.
    static Ref<VertexHelper> s_Reference;
    // The counts cover no input, less than one quad (3), exact quads (8) and two quads with two
    // vertices left over (10). Leftover vertices add nothing to the streams but still land in the
    // scratch quad: with 10, slots 0 and 1 hold vertices 8 and 9 while slots 2 and 3 keep 6 and 7.
    for (const bool roomy : {false, true})
        for (const int32_t count : {0, 3, 8, 10})
        {
            s_Reference = zembla::New<VertexHelper>();
            Ref<zembla::Array<UIVertex>> referenceQuad = zembla::Array<UIVertex>::New(4);
            Ref<zembla::Array<UIVertex>> quad = zembla::Array<UIVertex>::New(4);
            m_Helper->Clear();
            // Four quads make 16 vertices, against at most 10 in a case: the two points plus two
            // quads.
            if (roomy)
            {
                // Grown past what the case adds, then emptied.
                for (int32_t i = 0; i < 4; ++i)
                    m_Helper->AddQuad(Quad(static_cast<float>(i)));
                m_Helper->Clear();
            }
            // Two points come first in both builders, so the first quad's indices must start at 2,
            // not 0.
            AddPoints(2);
            for (int32_t i = 0; i < 2; ++i)
                s_Reference->AddVertex(Vector3(static_cast<float>(i), 0.0f, 0.0f),
                                       Color32(255, 255, 255, 255), Vector2(0.0f, 0.0f));
            for (int32_t i = 0; i < count; ++i)
            {
                (*referenceQuad)[i & 3] = place(source[static_cast<size_t>(i)]);
                // Slot 3 completes a quad, and only then is it added. This is the loop that
                // AddQuads has to match.
                if ((i & 3) == 3)
                    s_Reference->AddQuad(referenceQuad);
            }
            m_Helper->AddQuads(source.data(), count, place, quad.Get());

            const std::string what = std::string(roomy ? "roomy " : "growing ") + std::to_string(count);
            ASSERT_EQ(s_Reference->get_vertexCount(), m_Helper->get_vertexCount()) << what;
            for (int32_t i = 0; i < m_Helper->get_vertexCount(); ++i)
            {
                UIVertex expected{};
                UIVertex actual{};
                s_Reference->ReadVertex(expected, i);
                m_Helper->ReadVertex(actual, i);
                EXPECT_TRUE(Same(expected, actual)) << what << " vertex " << i;
            }
            EXPECT_EQ(Indices(s_Reference->indices.Get()), Indices(m_Helper->indices.Get())) << what;
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_TRUE(Same((*referenceQuad)[i], (*quad)[i])) << what << " scratch " << i;
            // The reference builder is replaced on the next pass, so its lists go back to the
            // pools here; m_Helper is cleared and reused instead.
            s_Reference->ReleaseStreams();
        }
    s_Reference = nullptr;
}

TEST_F(VertexHelperTest, FillMeshTakesUpTo64999VerticesAndRefusesMoreLeavingTheMeshEmpty)
{
    Mesh* mesh = NewMesh();
    AddPoints(64999);
    m_Helper->AddTriangle(0, 1, 2);
    m_Helper->FillMesh(mesh);
    EXPECT_EQ(64999, mesh->get_vertices()->Length());
    EXPECT_EQ(3, mesh->GetIndices(0)->Length());
    EXPECT_EQ(64999, mesh->get_tangents()->Length());

    // One more point makes 65000, the first count refused. The mesh still held 64999 vertices from
    // the fill above, so a length of 0 shows that the refused fill emptied it.
    AddPoints(1);
    const auto raised = OrvexEngine::testing::RaisedException([&] { m_Helper->FillMesh(mesh); });
    EXPECT_EQ("System.ArgumentException", raised.first);
    EXPECT_EQ(0, mesh->get_vertices()->Length());
}

TEST_F(VertexHelperTest, ATriangleStreamRoundTripReproducesTheTrianglesUnindexed)
{
    m_Helper->AddQuad(Quad(0.0f));
    Ref<List<UIVertex>> stream = UIListPool<UIVertex>::Get();
    m_Helper->GetTriangleStream(stream);
    ASSERT_EQ(6, stream->get_Count());
    // Six stream vertices come from four corners, with corners 0 and 2 written twice, once for
    // each triangle.
    const int32_t corners[] = {0, 1, 2, 2, 3, 0};
    Ref<zembla::Array<UIVertex>> quad = Quad(0.0f);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(Same((*quad)[corners[i]], stream->get_Item(i))) << i;

    // Earlier content is replaced, not appended to.
    m_Helper->Clear();
    // Ten points are there to be replaced; appending the stream would give 16 vertices instead of
    // 6.
    AddPoints(10);
    m_Helper->SetTriangleStream(stream);
    EXPECT_EQ(6, m_Helper->get_vertexCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), Indices(m_Helper->indices.Get()));
    Ref<List<UIVertex>> again = UIListPool<UIVertex>::Get();
    m_Helper->GetTriangleStream(again);
    ASSERT_EQ(6, again->get_Count());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(Same(stream->get_Item(i), again->get_Item(i))) << i;
    UIListPool<UIVertex>::Release(again);
    UIListPool<UIVertex>::Release(stream);
}

TEST_F(VertexHelperTest, ABuilderAroundAMeshStartsWithItsContentAndReleasedStreamsGoBackToThePools)
{
    m_Helper->AddQuad(Quad(0.0f));
    Mesh* mesh = NewMesh();
    m_Helper->FillMesh(mesh);

    Ref<VertexHelper> around = zembla::New<VertexHelper>(Ref<Mesh>(mesh));
    EXPECT_EQ(4, around->get_vertexCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0}), Indices(around->indices.Get()));
    UIVertex vertex{};
    // Comparing a whole vertex shows that its channels survive the trip through the mesh, not just
    // the count and the indices.
    around->ReadVertex(vertex, 2);
    EXPECT_TRUE(Same((*Quad(0.0f))[2], vertex));

    // References taken before the release, so the lists can still be recognised when the pool
    // hands them out again.
    Ref<List<Vector3>> positions = around->positions;
    Ref<List<Vector3>> normals = around->normals;
    around->ReleaseStreams();
    EXPECT_TRUE(around->positions.IsNull());
    EXPECT_EQ("System.NullReferenceException",
              OrvexEngine::testing::RaisedException([&] { around->get_vertexCount(); }).first);
    // The last list given back is the next one handed out, empty.
    Ref<List<Vector3>> next = UIListPool<Vector3>::Get();
    // Positions and normals share the Vector3 pool. Normals come out first and positions second,
    // the reverse of the order in which they were released.
    Ref<List<Vector3>> after = UIListPool<Vector3>::Get();
    EXPECT_TRUE(next == normals);
    EXPECT_TRUE(after == positions);
    EXPECT_EQ(0, next->get_Count());
    EXPECT_EQ(0, after->get_Count());
    // Given back in the reverse order of taking, which leaves the pool as it was found.
    UIListPool<Vector3>::Release(after);
    UIListPool<Vector3>::Release(next);

    EXPECT_EQ("System.NullReferenceException",
              OrvexEngine::testing::RaisedException([] { zembla::New<VertexHelper>(Ref<Mesh>()); }).first);
}
} // namespace

namespace
{
// The shared builder filled with 1,000 quads and written into one work mesh,
// frame after frame.
TEST_F(VertexHelperTest, RefillingTheWorkMeshAllocatesNothingOnceWarm)
{
    Mesh* mesh = NewMesh();
    // Made outside the frame, so the array isn't counted as an allocation of the refill.
    Ref<zembla::Array<UIVertex>> quad = Quad(0.0f);
    auto frame = [&]
    {
        m_Helper->Clear();
        for (int32_t i = 0; i < 1000; ++i)
            m_Helper->AddQuad(quad);
        m_Helper->FillMesh(mesh);
    };
    // The warm-up frames let the lists and the mesh reach their working size before the count is
    // taken.
    frame();
    frame();
    // This total only grows, even when the collector frees memory, so equal readings mean that
    // nothing was allocated on the collected heap in between.
    const size_t before = GC_get_total_bytes();
    for (int32_t i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(before, GC_get_total_bytes());
    EXPECT_EQ(4000, m_Helper->get_vertexCount());
}
} // namespace

namespace
{
// The vertices are appended one at a time before any index. Reading the missing fourth element
// raises when three vertices are already in, so the builder keeps those three and no triangle
// refers to them.
TEST_F(VertexHelperTest, AShortQuadAppendsWhatItHasThenRaises)
{
    Ref<zembla::Array<UIVertex>> three = zembla::Array<UIVertex>::New(3);
    EXPECT_EQ("System.IndexOutOfRangeException",
              OrvexEngine::testing::RaisedException([&] { m_Helper->AddQuad(three); }).first);
    EXPECT_EQ(3, m_Helper->get_vertexCount());
    EXPECT_EQ(0, m_Helper->indices->get_Count());
}
} // namespace

namespace
{
// Indices are not checked as they are added; an index past the streams is
// refused when the triangle stream is made, and the output is left alone.
TEST_F(VertexHelperTest, ATriangleStreamOfAnIndexPastTheStreamsRaisesAndLeavesTheOutput)
{
    AddPoints(3);
    // Corners 0 and 1 are valid and only the third is not, so an unchanged output count also shows
    // that no part of the bad triangle was written.
    m_Helper->AddTriangle(0, 1, 5);
    Ref<List<UIVertex>> output = UIListPool<UIVertex>::Get();
    output->Add(Vertex(1.0f, 1.0f, 1));
    EXPECT_EQ("System.IndexOutOfRangeException",
              OrvexEngine::testing::RaisedException([&] { m_Helper->GetTriangleStream(output); }).first);
    EXPECT_EQ(1, output->get_Count());
    UIListPool<UIVertex>::Release(output);
}
} // namespace
