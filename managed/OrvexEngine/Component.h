#pragma once

// The managed engine classes that scripts derive from. They carry no fields
// of their own beyond the engine handle: what they do lives in the native
// component behind the handle and is reached through bindings.

#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
class Component : public Object
{
    ZEMBLA_CLASS(Component, Object)
};

class Behaviour : public Component
{
    ZEMBLA_CLASS(Behaviour, Component)
};

// The base of every script component.
class MonoBehaviour : public Behaviour
{
    ZEMBLA_CLASS(MonoBehaviour, Behaviour)
};

// The base of script-only objects, which have no game object.
class ScriptableObject : public Object
{
    ZEMBLA_CLASS(ScriptableObject, Object)
};
} // namespace OrvexEngine
