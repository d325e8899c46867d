#pragma once

// The welding and de-duplication shared by the tile map's 3D and 2D collider
// builders: points are ordered with a tolerance and each point joins the last
// one kept before it when they compare equal; shapes (triangles or edges) are
// ordered by their sorted index tuples, and two equal neighbours cancel. Both
// run on sorted orders, O(n log n). The orders use a merge sort, which stays
// within the arrays even though a tolerant comparison is not transitive.

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace sprite_kit
{
// The sign of a - b when they differ by more than the weld tolerance, else 0.
inline int32_t CompareWithTolerance(float a, float b)
{
    constexpr float kTolerance = 0.01f;
    const float d = a - b;
    if (d > kTolerance)
        return 1;
    if (d < -kTolerance)
        return -1;
    return 0;
}

// Orders point indices by the comparison of the points they name (the
// builders name theirs VertexOrder3D and VertexOrder2D).
template <class Point, int32_t (*CompareFunction)(const Point&, const Point&)> struct PointOrder
{
    static constexpr int32_t (*Compare)(const Point&, const Point&) = CompareFunction;
    const Point* points;
    bool operator()(int32_t a, int32_t b) const { return Compare(points[a], points[b]) < 0; }
};

// The welded points in the order's sort; every index is rewritten to its
// point's welded position. `order` is scratch.
template <class Order, class Point>
void WeldPoints(const std::vector<Point>& points, std::vector<int32_t>& indices, std::vector<Point>& welded,
                std::vector<int32_t>& order)
{
    constexpr auto Compare = Order::Compare;
    welded.clear();
    const int32_t n = static_cast<int32_t>(points.size());
    if (n == 0)
        return;
    order.resize(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), Order{points.data()});
    // remap[i]: point i's welded position.
    std::vector<int32_t> remap(static_cast<size_t>(n));
    welded.push_back(points[static_cast<size_t>(order[0])]);
    remap[static_cast<size_t>(order[0])] = 0;
    for (int32_t i = 1; i < n; ++i)
    {
        const Point& p = points[static_cast<size_t>(order[static_cast<size_t>(i)])];
        if (Compare(p, welded.back()) != 0)
            welded.push_back(p);
        remap[static_cast<size_t>(order[static_cast<size_t>(i)])] = static_cast<int32_t>(welded.size()) - 1;
    }
    for (int32_t& index : indices)
        index = remap[static_cast<size_t>(index)];
}

// Compares the sorted tuples of N indices at two offsets: the first differing
// position decides by the difference of its values; equal tuples give 0.
template <int32_t N>
int32_t CompareSortedTuples(const std::vector<int32_t>& sorted, int32_t offsetA, int32_t offsetB)
{
    for (int32_t i = 0; i < N; ++i)
    {
        const int32_t d = sorted[static_cast<size_t>(offsetA) + static_cast<size_t>(i)] -
                          sorted[static_cast<size_t>(offsetB) + static_cast<size_t>(i)];
        if (d != 0)
            return d;
    }
    return 0;
}

// Orders tuple offsets by their sorted tuples (the builders name theirs
// TriangleOrder and EdgeOrder).
template <int32_t N> struct TupleOrder
{
    static constexpr int32_t kSize = N;
    const std::vector<int32_t>* sorted;
    bool operator()(int32_t a, int32_t b) const { return CompareSortedTuples<N>(*sorted, a, b) < 0; }
};

// The tuples of N indices that no other tuple over the same indices matches,
// each as it was stored (its winding or direction kept). Of two equal tuples
// both go; of three, one stays.
template <class Order> std::vector<int32_t> RemoveDuplicateTuples(const std::vector<int32_t>& indices)
{
    constexpr int32_t N = Order::kSize;
    const int32_t count = static_cast<int32_t>(indices.size()) / N;
    std::vector<int32_t> sorted(indices.begin(), indices.begin() + count * N);
    for (int32_t t = 0; t < count; ++t)
        std::sort(sorted.begin() + t * N, sorted.begin() + t * N + N);
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t)
        order[static_cast<size_t>(t)] = t * N;
    std::sort(order.begin(), order.end(), Order{&sorted}); // a strict order: exact values
    std::vector<int32_t> kept;
    kept.reserve(static_cast<size_t>(count) * N);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t offset = order[static_cast<size_t>(i)];
        if (i + 1 < count && CompareSortedTuples<N>(sorted, offset, order[static_cast<size_t>(i) + 1]) == 0)
        {
            ++i; // both cancel
            continue;
        }
        for (int32_t k = 0; k < N; ++k)
            kept.push_back(indices[static_cast<size_t>(offset) + static_cast<size_t>(k)]);
    }
    return kept;
}
} // namespace sprite_kit
