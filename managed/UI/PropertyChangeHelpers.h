#pragma once

// The setters of the canvas UI store a new value only when it differs from
// the current one and do their follow-up work only then. Equality is the
// stored type's own: floats treat NaN as equal to NaN, vectors compare their
// components as floats, engine objects use the engine's object equality (a
// destroyed object equals null), other references their own Equals.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"

#include <cmath>
#include <type_traits>

namespace OrvexEngine
{
namespace property_change
{
inline bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

template <class T> bool SameValue(const T& a, const T& b)
{
    if constexpr (std::is_floating_point_v<T>)
        return SameFloat(static_cast<float>(a), static_cast<float>(b));
    else if constexpr (std::is_same_v<T, Vector2>)
        return SameFloat(a.x, b.x) && SameFloat(a.y, b.y);
    else if constexpr (std::is_same_v<T, Vector3>)
        return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z);
    else if constexpr (std::is_same_v<T, Vector4>)
        return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z) && SameFloat(a.w, b.w);
    else if constexpr (requires { a.Equals(b); })
        return a.Equals(b);
    else
        return a == b;
}
} // namespace property_change

// Value types: false, storing nothing, when the stored value equals the new one.
template <class T> bool SetValueIfChanged(T& currentValue, T newValue)
{
    if (property_change::SameValue(currentValue, newValue))
        return false;
    currentValue = newValue;
    return true;
}

// References: false when both are null, or the stored one equals the new one.
// A null stored reference and a non-null new one always count as a change;
// for engine objects null is the engine's (a destroyed object is null), so
// null over a destroyed object keeps the stale reference.
template <class T> bool SetReferenceIfChanged(zembla::Ref<T>& currentValue, zembla::Ref<T> newValue)
{
    if constexpr (std::is_base_of_v<Object, T>)
    {
        const bool currentIsNull = OrvexEngine::Object::op_Equality(currentValue.Get(), nullptr);
        if (currentIsNull && OrvexEngine::Object::op_Equality(newValue.Get(), nullptr))
            return false;
        if (!currentIsNull && OrvexEngine::Object::op_Equality(currentValue.Get(), newValue.Get()))
            return false;
    }
    else
    {
        if (currentValue.IsNull() && newValue.IsNull())
            return false;
        if (!currentValue.IsNull() &&
            currentValue.AsObject()->Equals(zembla::Ref<zembla::Object>(newValue.AsObject())))
            return false;
    }
    currentValue = newValue;
    return true;
}

// The game object's component of type T, added when it has none.
template <class T> T* GetOrAddComponent(GameObject* gameObject)
{
    T* component = gameObject->GetComponent<T>();
    if (!OrvexEngine::Object::op_Implicit(component))
        component = gameObject->AddComponent<T>();
    return component;
}
} // namespace OrvexEngine
