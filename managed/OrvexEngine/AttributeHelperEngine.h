#pragma once

// The three questions the object model asks about a script class, answered
// from the attributes on the class and its bases up to (not including)
// MonoBehaviour: the component classes it requires, the class in its ancestry
// that allows a single instance per game object, and whether it runs in edit
// mode. The object model calls them by name on the main thread.

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Array.h"

namespace OrvexEngine
{
// Up to three component classes a script component needs on its game object.
class RequiresComponentsAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(RequiresComponentsAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::SystemType> requiredComponent) { m_Type0 = requiredComponent; }
    void Ctor(zembla::Ref<zembla::SystemType> first, zembla::Ref<zembla::SystemType> second)
    {
        m_Type0 = first;
        m_Type1 = second;
    }
    void Ctor(zembla::Ref<zembla::SystemType> first, zembla::Ref<zembla::SystemType> second,
              zembla::Ref<zembla::SystemType> third)
    {
        m_Type0 = first;
        m_Type1 = second;
        m_Type2 = third;
    }

    zembla::Ref<zembla::SystemType> m_Type0;
    zembla::Ref<zembla::SystemType> m_Type1;
    zembla::Ref<zembla::SystemType> m_Type2;
};

// A game object holds at most one component of the marked class (or of a class
// derived from it).
class SingleInstanceAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(SingleInstanceAttribute, zembla::Attribute)
public:
    void Ctor() {}
};

// The marked script component runs in edit mode too.
class RunInEditModeAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(RunInEditModeAttribute, zembla::Attribute)
public:
    void Ctor() {}
};

class AttributeHelperEngine : public zembla::Object
{
    ZEMBLA_CLASS(AttributeHelperEngine, zembla::Object)
public:
    // The most basic class of the ancestry that carries SingleInstanceAttribute;
    // null when none does.
    static zembla::Ref<zembla::SystemType>
    GetParentTypeDisallowingMultipleInclusion(zembla::Ref<zembla::SystemType> type);
    // A class right below MonoBehaviour with one RequiresComponentsAttribute
    // gives its three fields, nulls included; otherwise the non-null classes
    // of every such attribute, the class's own before its bases'. Null when
    // there is none.
    static zembla::Ref<zembla::Array<zembla::Ref<zembla::SystemType>>>
    GetRequiredComponents(zembla::Ref<zembla::SystemType> klass);
    // Whether the class or a base carries RunInEditModeAttribute.
    static bool CheckIsEditorScript(zembla::Ref<zembla::SystemType> klass);
};
} // namespace OrvexEngine
