/*
 * Builds small blend trees from node lists, evaluates them with float parameters and checks the
 * leaf weights, timing and duration that come out. A test describes its nodes with the builders
 * below, ControllerBuilder::BuildTree turns them into a constant tree, and Evaluate runs
 * EvaluateBlendTree and copies the result out. Node 0 is the root, and children are named by their
 * index in the node list, so the order of the list is part of the test data. The leaf array ends
 * at the first leaf whose clip ID is kNoIndex. The last two tests call the create, evaluate and
 * destroy functions directly, to look at reused, undersized and empty records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/Controller/BlendTree.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"
#include "Testing/LogCapture.h"

using namespace kinetra;
using kinetra_testing::ControllerBuilder;
using kinetra_testing::Leaf;
using kinetra_testing::NodeSpec;

namespace
{
constexpr uint32_t kX = 100;
constexpr uint32_t kY = 101;
constexpr uint32_t kA = 102;
constexpr uint32_t kB = 103;
constexpr uint32_t kC = 104;

// Float parameters kX .. kC with values; ids not listed are absent.
struct Parameters
{
    // Owns what the two pointers below refer to, so a Parameters object has to outlive each
    // evaluation that reads it.
    memory::ChainedAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;

    // Entry i of the list becomes float value i. That holds because every spec has the float type,
    // so the position in the list is also the position among the floats. An empty list gives a set
    // in which each lookup fails.
    explicit Parameters(const std::vector<std::pair<uint32_t, float>>& list)
    {
        std::vector<kinetra_testing::ValueSpec> specs;
        for (const auto& entry : list)
            specs.push_back({entry.first, kFloatType});
        constant = kinetra_testing::BuildValueConstant(specs, allocator);
        values = CreateValueArray(*constant, allocator);
        for (size_t i = 0; i < list.size(); ++i)
            values->m_FloatValues[i] = list[i].second;
    }
};

// A copy of one evaluation that no longer depends on the allocator it ran in.
struct Evaluation
{
    // Reaches only to the highest clip ID that has a leaf, so clips with weight 0 at the end are
    // missing and not stored as 0.
    std::vector<float> weights; // by clip ID
    std::vector<BlendTreeLeaf> leaves;
    float duration = 0;
};

// Runs one evaluation in an allocator local to the call, which is why the leaves and the duration
// are copied before it returns. With the default empty clip table the leaves have no clip lengths
// to work from, which is enough for tests that look at weights.
Evaluation Evaluate(const BlendTreeConstant& tree, const Parameters& parameters,
                    const BlendTreeClipTable& clips = BlendTreeClipTable())
{
    memory::ChainedAllocator allocator;
    BlendTreeInput input{parameters.constant, parameters.values};
    // Output and workspace are sized by the node count. A leaf is a node, so a tree that reaches
    // each leaf once cannot fill more slots than this.
    BlendTreeOutput* output = CreateBlendTreeOutput(tree.m_NodeCount, allocator);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(tree.m_NodeCount, allocator);
    EvaluateBlendTree(tree, input, *output, *workspace, clips);
    Evaluation result;
    result.duration = output->m_Duration;
    // The capacity is tested first because an output with every slot filled has no kNoIndex entry
    // to stop at.
    for (uint32_t i = 0; i < output->m_Capacity && output->m_Leaves[i].m_ClipID != kNoIndex; ++i)
    {
        const BlendTreeLeaf& leaf = output->m_Leaves[i];
        result.leaves.push_back(leaf);
        if (result.weights.size() <= leaf.m_ClipID)
            result.weights.resize(leaf.m_ClipID + 1, 0.0f);
        // Assigned, not added: two leaves with the same clip would leave the weight of the later
        // one here. The trees in these tests use each clip once.
        result.weights[leaf.m_ClipID] = leaf.m_Weight;
    }
    return result;
}

// A 1D node driven by kX, with one child per threshold at consecutive node indices. Blend1d({0, 1,
// 2}, 1) has the children 1, 2 and 3.
NodeSpec Blend1d(std::vector<float> thresholds, uint32_t firstChild)
{
    NodeSpec node;
    node.type = kBlend1d;
    node.eventX = kX;
    node.thresholds = std::move(thresholds);
    // Counts the member because the argument has been moved from and may be empty by now.
    for (uint32_t i = 0; i < node.thresholds.size(); ++i)
        node.children.push_back(firstChild + i);
    return node;
}

// The type picks the directional, polar band or cartesian band method; the inputs are kX and kY
// for all of them. Children are numbered from firstChild, one per position.
NodeSpec Blend2d(uint32_t type, std::vector<Vector2f> positions, uint32_t firstChild)
{
    NodeSpec node;
    node.type = type;
    node.eventX = kX;
    node.eventY = kY;
    node.positions = std::move(positions);
    for (uint32_t i = 0; i < node.positions.size(); ++i)
        node.children.push_back(firstChild + i);
    return node;
}

// Each child takes its weight from a parameter of its own, so ids and children run in parallel. An
// id may be kNoIndex, which leaves that child without a parameter.
NodeSpec Direct(std::vector<uint32_t> ids, bool normalized, uint32_t firstChild)
{
    NodeSpec node;
    node.type = BlendDirect;
    node.directIDs = std::move(ids);
    node.normalized = normalized;
    for (uint32_t i = 0; i < node.directIDs.size(); ++i)
        node.children.push_back(firstChild + i);
    return node;
}

// A root with leaves for clips 0 .. n-1 as its children 1 .. n.
std::vector<NodeSpec> WithLeaves(NodeSpec root, uint32_t n)
{
    // The root takes index 0, so clip i ends up at node i + 1. The root must therefore be built
    // with firstChild 1 and with exactly n children.
    std::vector<NodeSpec> nodes{std::move(root)};
    for (uint32_t i = 0; i < n; ++i)
        nodes.push_back(Leaf(i));
    return nodes;
}

// The first position is a child at the centre, which takes the weight that the outer children
// leave. kAxes has the same four directions without it.
const std::vector<Vector2f> kCross = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
const std::vector<Vector2f> kAxes = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
} // namespace

// Runs one table of trees through the same checks: the weight of each clip, then the properties
// that hold for each leaf in the output.
TEST(KinetraBlendTree, WeightsOfEachBlendType)
{
    struct Case
    {
        const char* name;
        std::vector<NodeSpec> nodes;
        std::vector<std::pair<uint32_t, float>> parameters;
        std::vector<float> weights;
        // Changes the built tree before it is evaluated, for data that the builder would not
        // produce. Empty in the other cases.
        std::function<void(BlendTreeConstant&)> tweak;
    };
    // The sum of the direct weights 0.6 and 0.8, by which the normalised case divides. A sum below
    // 1 is not scaled up: the case with absent parameters has the sum 0.5 and still expects 0.5,
    // not 1.
    const float sum = 1.4f;
    // Input 0.25 between the thresholds 0 and 1 gives 1 - 0.25 = 0.75 and 0.25, while inputs
    // outside the range put the full weight on the nearest end. In the negative direct case the
    // sum is -0.5 + 0.8 + 0.9 = 1.2, so the negative weight still counts in the divisor although
    // its own child gets 0. The other two weights then add up to more than 1.
    const std::vector<Case> cases = {
        {"1D between the first two",
         WithLeaves(Blend1d({0, 1, 2}, 1), 3),
         {{kX, 0.25f}},
         {0.75f, 0.25f, 0},
         {}},
        {"1D past the last", WithLeaves(Blend1d({0, 1, 2}, 1), 3), {{kX, 5}}, {0, 0, 1}, {}},
        {"1D before the first", WithLeaves(Blend1d({0, 1, 2}, 1), 3), {{kX, -1}}, {1, 0, 0}, {}},
        {"1D without its parameter reads 0", WithLeaves(Blend1d({-1, 0, 1}, 1), 3), {}, {0, 1, 0}, {}},
        {"directional between two axes",
         WithLeaves(Blend2d(Blend2dDirectional, kCross, 1), 5),
         {{kX, 0.5f}, {kY, 0.5f}},
         {0, 0.5f, 0.5f, 0, 0},
         {}},
        {"directional towards the centre",
         WithLeaves(Blend2d(Blend2dDirectional, kCross, 1), 5),
         {{kX, 0.25f}, {kY, 0}},
         {0.75f, 0.25f, 0, 0, 0},
         {}},
        {"directional between opposite children shares the input",
         WithLeaves(Blend2d(Blend2dDirectional, {{1, 0}, {-1, 0}}, 1), 2),
         {{kX, 0}, {kY, 1}},
         {0.5f, 0.5f},
         {}},
        {"direct normalised",
         WithLeaves(Direct({kA, kB}, true, 1), 2),
         {{kA, 0.6f}, {kB, 0.8f}},
         {0.6f / sum, 0.8f / sum},
         {}},
        {"direct as given",
         WithLeaves(Direct({kA, kB}, false, 1), 2),
         {{kA, 0.6f}, {kB, 0.8f}},
         {0.6f, 0.8f},
         {}},
        {"direct negative lowers the sum",
         WithLeaves(Direct({kA, kB, kC}, true, 1), 3),
         {{kA, -0.5f}, {kB, 0.8f}, {kC, 0.9f}},
         {0, 0.8f / 1.2f, 0.9f / 1.2f},
         {}},
        {"direct with an absent parameter",
         WithLeaves(Direct({kA, kNoIndex, kC}, true, 1), 3),
         {{kA, 0.5f}},
         {0.5f, 0, 0},
         {}},
        {"polar band on a child",
         WithLeaves(Blend2d(Blend2dPolarBand, kAxes, 1), 4),
         {{kX, 0}, {kY, 1}},
         {0, 1, 0, 0},
         {}},
        {"polar band on another child",
         WithLeaves(Blend2d(Blend2dPolarBand, kAxes, 1), 4),
         {{kX, -1}, {kY, 0}},
         {0, 0, 1, 0},
         {}},
        {"cartesian band on a child",
         WithLeaves(Blend2d(Blend2dCartesianBand, kAxes, 1), 4),
         {{kX, 0}, {kY, -1}},
         {0, 0, 0, 1},
         {}},
        {"cartesian band with every weight 0",
         WithLeaves(Blend2d(Blend2dCartesianBand, {{0, 0}, {1, 0}}, 1), 2),
         {{kX, 5}, {kY, 0}},
         {0.5f, 0.5f},
         [](BlendTreeConstant& tree)
         {
             // Both bands face the same way: no child keeps a weight.
             Blend2dDataConstant& data = *tree.m_NodeArray[0]->m_Blend2dData;
             // With no weight left the sum is 0, and dividing by it would give NaN. The expected
             // result is an even split, 0.5 for each of the two children.
             data.m_ChildPairVectorArray[1] = Vector2f(1, 0);
             data.m_ChildPairVectorArray[2] = Vector2f(1, 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator allocator;
        BlendTreeConstant* tree = ControllerBuilder::BuildTree(allocator, c.nodes);
        if (c.tweak)
            c.tweak(*tree);
        const Parameters parameters(c.parameters);
        const Evaluation result = Evaluate(*tree, parameters);
        std::vector<float> weights = result.weights;
        // Clips without a leaf at the end are missing from the result, so they are filled in as 0.
        // For input -1 only clip 0 has a leaf and two zeros are added.
        weights.resize(c.weights.size(), 0.0f);
        for (size_t i = 0; i < c.weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-5f) << "clip " << i;
        float total = 0;
        for (const BlendTreeLeaf& leaf : result.leaves)
        {
            // A child with weight 0 must give no leaf at all, not a leaf with weight 0.
            EXPECT_GT(leaf.m_Weight, 0.0f);
            // The two numbers agree because WithLeaves hands out clip IDs in node order, and they
            // must stay equal when earlier leaves are skipped for having no weight.
            EXPECT_EQ(leaf.m_InputIndex, leaf.m_ClipID) << "leaves count in node order";
            total += leaf.m_Weight;
        }
        EXPECT_FALSE(std::isnan(total));
    }
}

TEST(KinetraBlendTree, AnAbsentParameterDoesNotReuseAnEarlierNodesWeights)
{
    // Root: direct over two 1D nodes; the first sees x = 1, the second has no
    // parameter and blends as at 0.
    NodeSpec second = Blend1d({0, 1}, 5);
    // kC is not in the parameter list below, so the second 1D node finds no input.
    second.eventX = kC;
    const std::vector<NodeSpec> nodes = {
        Direct({kA, kB}, false, 1), Blend1d({0, 1}, 3), second, Leaf(0), Leaf(1), Leaf(2), Leaf(3)};
    memory::ChainedAllocator allocator;
    const BlendTreeConstant* tree = ControllerBuilder::BuildTree(allocator, nodes);
    const Parameters parameters({{kA, 1}, {kB, 1}, {kX, 1}});
    const Evaluation result = Evaluate(*tree, parameters);
    // Size 3 means that clip 3 has no leaf. Had the second node kept the weights of the first,
    // computed for x = 1, clip 3 would have the weight and the size would be 4.
    ASSERT_EQ(result.weights.size(), 3u);
    EXPECT_EQ(result.weights[1], 1.0f);
    EXPECT_EQ(result.weights[2], 1.0f);
}

// Checks how the duration factor of a leaf and the length of its clip enter the time scale and the
// blended duration.
TEST(KinetraBlendTree, LeafTimingAndBlendedDuration)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant twoSeconds;
    twoSeconds.m_StopTime = 2;
    // The table refers to this array and to the clip in it, so both must live as long as the
    // evaluations below.
    const ClipMuscleConstant* clipList[] = {&twoSeconds, &twoSeconds};
    const BlendTreeClipTable clips{clipList, 2};

    struct Case
    {
        const char* name;
        float factor0;
        float factor1;
        std::vector<std::pair<uint32_t, float>> parameters;
        float duration;
        // Expected time scale of the first leaf; 0 marks a case that must give no leaves.
        float timeScale0;
    };
    // The duration is an average over the weights, not a plain sum: weight 0.5 on two seconds
    // gives 2, not 1. A leaf with factor 0 stays out of the average, or the second case would give
    // 1, and its time scale stays 1. Factor 2 stretches the clip to 4 seconds, played at 1 / 2.
    // Without leaves the duration falls back to 1.
    const Case cases[] = {
        {"half the weight on a two-second clip", 1, 1, {{kA, 0.5f}}, 2, 1},
        {"a factor of 0 adds no duration", 0, 1, {{kA, 1}, {kB, 1}}, 2, 1},
        {"a factor of 2 halves the time scale", 2, 1, {{kA, 1}}, 4, 0.5f},
        {"every leaf at 0", 1, 1, {}, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<NodeSpec> nodes = WithLeaves(Direct({kA, kB}, false, 1), 2);
        // Node 1 is the leaf of clip 0 and node 2 the leaf of clip 1.
        nodes[1].duration = c.factor0;
        nodes[2].duration = c.factor1;
        nodes[1].cycleOffset = 0.25f;
        nodes[1].mirror = true;
        const BlendTreeConstant* tree = ControllerBuilder::BuildTree(allocator, nodes);
        const Parameters parameters(c.parameters);
        const Evaluation result = Evaluate(*tree, parameters, clips);
        EXPECT_FLOAT_EQ(result.duration, c.duration);
        if (c.timeScale0 == 0)
        {
            EXPECT_TRUE(result.leaves.empty());
            continue;
        }
        ASSERT_FALSE(result.leaves.empty());
        EXPECT_EQ(result.leaves[0].m_ClipID, 0u);
        EXPECT_FLOAT_EQ(result.leaves[0].m_TimeScale, c.timeScale0);
        EXPECT_EQ(result.leaves[0].m_CycleOffset, 0.25f);
        EXPECT_EQ(result.leaves[0].m_Mirror, 1);
    }
}

TEST(KinetraBlendTree, ABandBlendSumsToOneAndAnUndersizedWorkspaceIsRefused)
{
    memory::ChainedAllocator allocator;
    const BlendTreeConstant* tree =
        ControllerBuilder::BuildTree(allocator, WithLeaves(Blend2d(Blend2dPolarBand, kAxes, 1), 4));
    // Lies on none of the four children, so the weight has to be shared out.
    const Parameters parameters({{kX, 0.3f}, {kY, 0.6f}});
    BlendTreeInput input{parameters.constant, parameters.values};
    // Five nodes: the root and its four leaves.
    BlendTreeOutput* output = CreateBlendTreeOutput(5, allocator);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(5, allocator);
    EvaluateBlendTree(*tree, input, *output, *workspace, BlendTreeClipTable());
    float total = 0;
    for (uint32_t i = 0; i < 5 && output->m_Leaves[i].m_ClipID != kNoIndex; ++i)
        total += output->m_Leaves[i].m_Weight;
    EXPECT_NEAR(total, 1.0f, 1e-5f);

    // Room for three nodes where the tree has five.
    BlendTreeWorkspace* small = CreateBlendTreeWorkspace(3, allocator);
    LogCapture log;
    log.Expect("more nodes than its workspace");
    EvaluateBlendTree(*tree, input, *output, *small, BlendTreeClipTable());
    // The output still holds the leaves of the blend above, so this shows that a refused
    // evaluation clears the earlier result and resets the duration to 1.
    EXPECT_EQ(output->m_Leaves[0].m_ClipID, kNoIndex);
    EXPECT_EQ(output->m_Duration, 1.0f);
}

TEST(KinetraBlendTree, CreatedRecordsHoldTheirStartValues)
{
    // The records are given back one by one at the end of the test, unlike those in the other
    // tests, which are left to their allocator.
    memory::KinetraAllocator allocator(kMemAnimation);
    BlendTreeOutput* output = CreateBlendTreeOutput(3, allocator);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->m_Capacity, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(output->m_Leaves[i].m_Weight, 0.0f);
        // A new output has clip ID 0 and not the end mark kNoIndex, so its leaves mean nothing
        // until an evaluation has filled it.
        EXPECT_EQ(output->m_Leaves[i].m_ClipID, 0u);
        EXPECT_EQ(output->m_Leaves[i].m_TimeScale, 1.0f);
    }
    // A count of 0 gives a record without an array, which must still be accepted by its destroy
    // function, as must a null workspace.
    BlendTreeWorkspace* empty = CreateBlendTreeWorkspace(0, allocator);
    EXPECT_EQ(empty->m_NodeWeights, nullptr);
    BlendTreeOutput* none = CreateBlendTreeOutput(0, allocator);
    EXPECT_EQ(none->m_Leaves, nullptr);
    DestroyBlendTreeOutput(none, allocator);
    DestroyBlendTreeWorkspace(empty, allocator);
    DestroyBlendTreeOutput(output, allocator);
    DestroyBlendTreeWorkspace(nullptr, allocator);
}
