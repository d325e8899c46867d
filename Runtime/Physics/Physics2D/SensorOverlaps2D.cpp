#include "Runtime/Physics/Physics2D/SensorOverlaps2D.h"

#include <algorithm>
#include <functional>

#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

namespace
{
bool ShapesOverlap(b2Fixture& a, b2Fixture& b)
{
    const b2Shape* shapeA = a.GetShape();
    const b2Shape* shapeB = b.GetShape();
    for (int32 childA = 0; childA < shapeA->GetChildCount(); ++childA)
    {
        for (int32 childB = 0; childB < shapeB->GetChildCount(); ++childB)
        {
            if (b2TestOverlap(shapeA, childA, shapeB, childB, a.GetBody()->GetTransform(),
                              b.GetBody()->GetTransform()))
                return true;
        }
    }
    return false;
}

class SensorQuery : public b2QueryCallback
{
public:
    SensorQuery(b2Fixture& sensor, b2ContactFilter& filter, dynamic_array<SensorOverlap2D>& overlaps)
        : m_Sensor(sensor), m_Filter(filter), m_Overlaps(overlaps)
    {
    }
    bool ReportFixture(b2Fixture* other) override
    {
        if (other->GetBody() == m_Sensor.GetBody() || other->GetBody()->GetType() == b2_dynamicBody)
            return true;
        // Two sensors find each other: the pair is taken from the lower.
        if (other->IsSensor() && std::less<b2Fixture*>()(other, &m_Sensor))
            return true;
        Collider2D* colliderA = GetFixtureCollider(&m_Sensor);
        Collider2D* colliderB = GetFixtureCollider(other);
        if (colliderA == nullptr || colliderB == nullptr || !ShapesOverlap(m_Sensor, *other) ||
            !m_Filter.ShouldCollide(&m_Sensor, other))
            return true;
        m_Overlaps.push_back(SensorOverlap2D{&m_Sensor, other, colliderA, colliderB});
        return true;
    }

private:
    b2Fixture& m_Sensor;
    b2ContactFilter& m_Filter;
    dynamic_array<SensorOverlap2D>& m_Overlaps;
};
} // namespace

bool operator<(const SensorOverlap2D& a, const SensorOverlap2D& b)
{
    const std::less<b2Fixture*> less;
    return a.fixtureA != b.fixtureA ? less(a.fixtureA, b.fixtureA) : less(a.fixtureB, b.fixtureB);
}

void FindSensorOverlaps2D(b2World& world, b2ContactFilter& filter, const dynamic_array<b2Fixture*>& sensors,
                          dynamic_array<SensorOverlap2D>& overlaps)
{
    overlaps.clear();
    for (b2Fixture* fixture : sensors)
    {
        const b2Body* body = fixture->GetBody();
        if (body->GetType() == b2_dynamicBody || !body->IsEnabled() || !fixture->IsSensor())
            continue;
        SensorQuery query(*fixture, filter, overlaps);
        for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            world.QueryAABB(&query, fixture->GetAABB(child));
    }
    // A fixture of several children is reported once per child.
    std::sort(overlaps.begin(), overlaps.end());
    auto same = [](const SensorOverlap2D& a, const SensorOverlap2D& b)
    { return a.fixtureA == b.fixtureA && a.fixtureB == b.fixtureB; };
    overlaps.resize_uninitialized(
        static_cast<size_t>(std::unique(overlaps.begin(), overlaps.end(), same) - overlaps.begin()));
}
