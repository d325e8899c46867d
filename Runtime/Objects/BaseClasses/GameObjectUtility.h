#pragma once

class GameObject;
class Object;

enum DestroyObjectOptions
{
    kDestroyObjectForced = 1, // skip the removal-dependency check of components
};

// Checked immediate destruction of an object: a game object takes its whole
// hierarchy with it; refusals are logged and leave the object alive. Main thread.
void DestroyObjectImmediate(Object* object, int force);
void DestroyGameObjectHierarchy(GameObject& gameObject);
