#pragma once

#include <box2d/b2_distance.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <limits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

class Collider2D;
struct Ray;

// A hit of the 2D queries; the managed RaycastHit2D has this layout with the
// collider's managed object in the last field.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, distance) == 24 &&
                  offsetof(RaycastHit2D, collider) == 32,
              "the managed RaycastHit2D copies this layout");

// RaycastSegmentResult2D, what a batched segment cast writes, is declared
// with the module interface that returns it.

typedef dynamic_array<RaycastHit2D> RaycastHit2DList;
typedef dynamic_array<Collider2D*> Collider2DList;

// The depth range of the queries: infinities become the finite extremes and
// an inverted range is swapped.
void NormalizeDepthRange(float& minimumDepth, float& maximumDepth);

// The filter every query applies to a fixture: triggers by the settings, a
// collider with a game object on a layer of the mask, its transform's z
// within the depth range.
bool QueryAcceptsFixture(const b2Fixture& fixture, int32_t layerMask, float minimumDepth, float maximumDepth);

// Every collider along a ray, one hit each (the nearest of its shapes), in
// ascending fraction; colliders holding the origin first when asked.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(const Vector2f& start, const Vector2f& end, int32_t layerMask, float minimumDepth,
                   float maximumDepth, RaycastHit2DList& hits);
    ~Raycast2DQuery() override = default;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override;
    // Number of hits in the list; the first orderedCount of them (all by
    // default) in ascending fraction and with their distances, the rest after
    // them in no order and without.
    size_t Run(bool startInColliders, size_t orderedCount = SIZE_MAX);

private:
    int32_t m_LayerMask;
    float m_MinimumDepth;
    float m_MaximumDepth;
    Vector2f m_Start;
    Vector2f m_End;
    RaycastHit2DList& m_Hits;
    // Starting overlaps were added: every hit goes through the index.
    bool m_Indexed;
};

// A swept shape against the world: candidates from the swept box, the time
// of impact per child shape, the contact point from the library's manifold
// of the cast shape placed at the hit and the target shape.
class Cast2DQueryBase : public b2QueryCallback
{
public:
    struct Candidate
    {
        b2Fixture* fixture;
        int32_t childIndex;
        float fraction;
        float distance;
        Vector2f centroid;
        float sine;
        float cosine;
        b2Vec2 targetPosition;
        b2Rot targetRotation;
        float limit;
    };

    Cast2DQueryBase(const Vector2f& start, const Vector2f& end, float angle, int32_t layerMask,
                    float minimumDepth, float maximumDepth, RaycastHit2DList& hits);
    ~Cast2DQueryBase() override;

    bool ReportFixture(b2Fixture* fixture) override;
    size_t Run(bool startInColliders);
    // Only these colliders (sorted by address) are hit; null for every one.
    void LimitToColliders(const Collider2DList* colliders) { m_OnlyColliders = colliders; }

protected:
    virtual b2Shape& GetCastShape() = 0;

private:
    void Prepare();
    void TestCandidate(Candidate& candidate, bool startInColliders);
    void ResolveCandidate(const Candidate& candidate);
    bool ComputeHit(const Candidate& candidate, RaycastHit2D& hit);

    Vector2f m_Start;
    Vector2f m_End;
    float m_Angle;
    int32_t m_LayerMask;
    float m_MinimumDepth;
    float m_MaximumDepth;
    b2Shape* m_Shape;
    b2Transform m_StartTransform;
    b2AABB m_SweptBox;
    b2Sweep m_Sweep;
    b2TOIInput m_ImpactInput;
    RaycastHit2DList& m_Hits;
    dynamic_array<Candidate> m_Candidates;
    const Collider2DList* m_OnlyColliders;
    bool m_Prepared;
};

class CircleCast2DQuery : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(const Vector2f& start, const Vector2f& end, float radius, int32_t layerMask,
                      float minimumDepth, float maximumDepth, RaycastHit2DList& hits);

protected:
    b2Shape& GetCastShape() override;

private:
    b2CircleShape m_Circle;
    float m_Radius;
};

// The colliders whose shapes hold a point, in ascending transform z.
class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const Vector2f& point, int32_t layerMask, float minimumDepth, float maximumDepth,
                        Collider2DList& colliders);
    bool ReportFixture(b2Fixture* fixture) override;
    size_t Run();

private:
    Vector2f m_Point;
    int32_t m_LayerMask;
    float m_MinimumDepth;
    float m_MaximumDepth;
    Collider2DList& m_Colliders;
};

// The script-facing queries. Distances of plus infinity mean 100000 world
// units; the result arrays take the first count hits in order.
int Raycast2D(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, bool startInColliders,
              RaycastHit2D* hits, int count, float distance, float minimumDepth, float maximumDepth);
int RaycastAll2D(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, bool startInColliders,
                 RaycastHit2DList& hits, float distance, float minimumDepth, float maximumDepth);
// With onlyColliders (sorted by address), the cast sees those colliders alone.
int CircleCast2D(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, RaycastHit2D* hits,
                 int count, float radius, float distance, float minimumDepth, float maximumDepth,
                 const Collider2DList* onlyColliders = nullptr);
// A 3D ray against the colliders' planes (the camera's picking).
int GetRayIntersection2D(const Ray& ray, int32_t layerMask, RaycastHit2DList& hits, float distance);
int GetRayIntersectionNonAlloc2D(const Ray& ray, int32_t layerMask, RaycastHit2D* hits, int count,
                                 float distance);
Collider2D* OverlapPoint2D(const Vector2f& point, int32_t layerMask, float minimumDepth, float maximumDepth);
int OverlapPointAll2D(const Vector2f& point, int32_t layerMask, Collider2DList& colliders, float minimumDepth,
                      float maximumDepth);
