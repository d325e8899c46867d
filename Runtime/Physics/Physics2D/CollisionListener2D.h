#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class Collider2D;

// The world's contact listener. The contacts a step reports are turned into
// script messages after the step; until collision records are kept this
// listener holds no pairs, so the queued-message pass has nothing to send.
// What the colliders ask of it is already in place: the contact state a
// collider's pairs continue with when its fixtures are rebuilt (4 keeps them,
// 0 ends them) and the removal of a deactivated collider's pairs.
//
// Main thread only.
class CollisionListener2D : public b2ContactListener
{
public:
    enum ContactState
    {
        kContactEnded = 0,
        kContactKept = 4,
    };

    void SetColliderContactState(Collider2D* collider, int state);
    void RemoveColliderContacts(Collider2D* collider);
    // Whether the step left messages to send (none until pairs are kept).
    bool HasQueuedMessages() const { return false; }
    void SendQueuedMessages();

    // The state the last rebuild of this collider asked for; -1 when none
    // has since the collider's pairs were removed.
    int GetColliderContactState(const Collider2D* collider) const;

private:
    const Collider2D* m_LastCollider = nullptr;
    int m_LastState = -1;
};

// The world's contact filter. Layer filtering through the settings' matrix
// and the ignored pairs come with the contact records; until then it keeps
// the library's filter rule.
class ContactFilter2D : public b2ContactFilter
{
};
