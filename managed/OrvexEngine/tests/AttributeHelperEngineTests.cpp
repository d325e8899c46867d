// The object model's three questions about script classes, answered from
// their attributes up to MonoBehaviour.

#include <gtest/gtest.h>

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace OrvexEngine::attributetests
{
using zembla::Ref;
using zembla::SystemType;

// Turns a runtime class into the reflection type object that the attribute helper takes and that
// the attribute constructors store.
Ref<SystemType> TypeOf(zembla::Class* klass)
{
    return Ref<SystemType>(zembla::GetSystemType(klass));
}

// B derives from MonoBehaviour, A from B; both allow a single instance, and
// B runs in edit mode.
class SingleB : public MonoBehaviour
{
    ZEMBLA_CLASS(SingleB, MonoBehaviour)
};
class SingleA : public SingleB
{
    ZEMBLA_CLASS(SingleA, SingleB)
};
// One attribute right below MonoBehaviour; two attributes; one attribute on a
// class further down.
class NeedsOne : public MonoBehaviour
{
    ZEMBLA_CLASS(NeedsOne, MonoBehaviour)
};
class NeedsTwo : public MonoBehaviour
{
    ZEMBLA_CLASS(NeedsTwo, MonoBehaviour)
};
class NeedsMore : public NeedsOne
{
    ZEMBLA_CLASS(NeedsMore, NeedsOne)
};

// Handed by address to the Attribute call of NeedsOne, because the type object is made by a call
// and is not a plain constant. One argument fills just the first slot; the other two stay null and
// show up as nulls in the answer for NeedsOne.
zembla::Object* RequiresTransform()
{
    return zembla::New<RequiresComponentsAttribute>(TypeOf(zembla::ClassOf<Transform>())).AsObject();
}
// Leaves an explicit null behind a set slot. NeedsTwo and NeedsMore use it to show that such a
// null makes no gap in a merged list.
zembla::Object* RequiresBehaviourAndNull()
{
    return zembla::New<RequiresComponentsAttribute>(TypeOf(zembla::ClassOf<Behaviour>()),
                                                    Ref<SystemType>(nullptr))
        .AsObject();
}
// Puts the null first, so a reader that stopped at the first empty slot would lose both Component
// and Transform.
zembla::Object* RequiresComponentAndTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<SystemType>(nullptr),
                                                    TypeOf(zembla::ClassOf<Component>()),
                                                    TypeOf(zembla::ClassOf<Transform>()))
        .AsObject();
}

// The order of the three Attribute calls is part of the test: the attribute array is read back by
// index as single instance, help text, edit mode, and the help text is compared word for word.
void ZemblaDescribe(zembla::ClassBuilder<SingleB>& c)
{
    c.Name("OrvexEngine.AttributeTests", "SingleB").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Attribute<SingleInstanceAttribute>();
    c.Attribute<HelpTextAttribute>("one of a kind");
    c.Attribute<RunInEditModeAttribute>();
}
ZEMBLA_REGISTER(SingleB);

// Carries the single-instance attribute and no other. A true answer to the edit mode question must
// therefore come from SingleB, and reading the attributes of this class alone must give exactly
// one.
void ZemblaDescribe(zembla::ClassBuilder<SingleA>& c)
{
    c.Name("OrvexEngine.AttributeTests", "SingleA").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Attribute<SingleInstanceAttribute>();
}
ZEMBLA_REGISTER(SingleA);

void ZemblaDescribe(zembla::ClassBuilder<NeedsOne>& c)
{
    c.Name("OrvexEngine.AttributeTests", "NeedsOne").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Attribute<RequiresComponentsAttribute>(&RequiresTransform);
}
ZEMBLA_REGISTER(NeedsOne);

// Two attributes on one class make the helper merge them. The order of the calls decides the order
// expected in the list: Behaviour, then Component and Transform.
void ZemblaDescribe(zembla::ClassBuilder<NeedsTwo>& c)
{
    c.Name("OrvexEngine.AttributeTests", "NeedsTwo").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Attribute<RequiresComponentsAttribute>(&RequiresBehaviourAndNull);
    c.Attribute<RequiresComponentsAttribute>(&RequiresComponentAndTransform);
}
ZEMBLA_REGISTER(NeedsTwo);

// Has its own requirement on top of the Transform that NeedsOne brings, so the answer has to be
// gathered over two levels of the hierarchy.
void ZemblaDescribe(zembla::ClassBuilder<NeedsMore>& c)
{
    c.Name("OrvexEngine.AttributeTests", "NeedsMore").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Attribute<RequiresComponentsAttribute>(&RequiresBehaviourAndNull);
}
ZEMBLA_REGISTER(NeedsMore);

namespace
{
// Flattens an answer into class pointers that gtest can compare as a vector. A null entry becomes
// nullptr and keeps its place, so padding stays visible. The array itself must not be null; the
// tests check null answers with IsNull and don't pass them here.
std::vector<zembla::Class*> Classes(const Ref<zembla::Array<Ref<SystemType>>>& types)
{
    std::vector<zembla::Class*> classes;
    for (int32_t i = 0; i < types->Length(); ++i)
        classes.push_back(types->Data()[i].IsNull() ? nullptr : types->Data()[i]->m_Class);
    return classes;
}

TEST(AttributeHelperEngineTest, TheMostBasicSingleInstanceClassAnswers)
{
    // SingleA and SingleB both carry the attribute. The answer is the one nearer to MonoBehaviour,
    // SingleB, and not the class that was asked about.
    Ref<SystemType> answer =
        AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf(zembla::ClassOf<SingleA>()));
    // Has to be an ASSERT, since the next line reads through the reference.
    ASSERT_FALSE(answer.IsNull());
    EXPECT_EQ(zembla::ClassOf<SingleB>(), answer->m_Class);
    // No class between NeedsOne and MonoBehaviour has the attribute, and that is answered with
    // null.
    EXPECT_TRUE(
        AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf(zembla::ClassOf<NeedsOne>()))
            .IsNull());
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOf(zembla::ClassOf<SingleA>())));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOf(zembla::ClassOf<NeedsTwo>())));
}

TEST(AttributeHelperEngineTest, RequiredComponents)
{
    zembla::Class* transform = zembla::ClassOf<Transform>();
    // With a single attribute in the chain the three slots come back as they are, nulls included,
    // so a caller can't count on entries being set.
    EXPECT_EQ((std::vector<zembla::Class*>{transform, nullptr, nullptr}),
              Classes(AttributeHelperEngine::GetRequiredComponents(TypeOf(zembla::ClassOf<NeedsOne>()))));
    // Here {Behaviour, null} and {null, Component, Transform} are merged into three entries, and
    // the nulls are dropped.
    EXPECT_EQ(
        (std::vector<zembla::Class*>{zembla::ClassOf<Behaviour>(), zembla::ClassOf<Component>(), transform}),
        Classes(AttributeHelperEngine::GetRequiredComponents(TypeOf(zembla::ClassOf<NeedsTwo>()))));
    // The class's own attribute comes before its base's, nulls left out.
    EXPECT_EQ((std::vector<zembla::Class*>{zembla::ClassOf<Behaviour>(), transform}),
              Classes(AttributeHelperEngine::GetRequiredComponents(TypeOf(zembla::ClassOf<NeedsMore>()))));
    // A chain without requirements gives a null reference and not an empty array, so callers have
    // to test for null before they read the length.
    EXPECT_TRUE(AttributeHelperEngine::GetRequiredComponents(TypeOf(zembla::ClassOf<SingleA>())).IsNull());
}

TEST(AttributeHelperEngineTest, ClassAttributesAreBuiltAnewInDeclarationOrder)
{
    zembla::Class* klass = zembla::ClassOf<SingleB>();
    // A null filter asks for all attributes of the class. The result is typed as a plain object
    // and the conversion isn't checked, so it relies on the array holding object references.
    Ref<zembla::Array<Ref<zembla::Object>>> all =
        Ref<zembla::Array<Ref<zembla::Object>>>::FromObjectUnchecked(
            zembla::GetClassCustomAttributes(klass, nullptr).AsObject());
    ASSERT_EQ(3, all->Length());
    EXPECT_EQ(zembla::ClassOf<SingleInstanceAttribute>(), all->Data()[0]->GetManagedClass());
    ASSERT_EQ(zembla::ClassOf<HelpTextAttribute>(), all->Data()[1]->GetManagedClass());
    // The cast relies on the class assertion just above; without it a wrong order would read
    // another attribute's memory as a help text.
    EXPECT_EQ("one of a kind", static_cast<HelpTextAttribute*>(all->Data()[1].AsObject())->text->ToUtf8());
    EXPECT_EQ(zembla::ClassOf<RunInEditModeAttribute>(), all->Data()[2]->GetManagedClass());
    Ref<zembla::Object> again =
        zembla::GetClassCustomAttributes(klass, zembla::ClassOf<SingleInstanceAttribute>());
    // With a filter the array's element type is the attribute class itself, which is what allows
    // the typed cast below.
    EXPECT_EQ(zembla::ArrayClassOf(zembla::ClassOf<SingleInstanceAttribute>(), 1), again->GetManagedClass());
    auto* typed = static_cast<zembla::Array<Ref<SingleInstanceAttribute>>*>(again.AsObject());
    ASSERT_EQ(1, typed->Length());
    // The first array is still held while the second is read, so equal addresses could only mean a
    // shared attribute object, not reused memory.
    EXPECT_NE(static_cast<void*>(all->Data()[0].AsObject()), static_cast<void*>(typed->Data()[0].AsObject()));
    // Only the class's own: the base's attributes are not read.
    EXPECT_EQ(1, static_cast<zembla::Array<Ref<zembla::Object>>*>(
                     zembla::GetClassCustomAttributes(zembla::ClassOf<SingleA>(), nullptr).AsObject())
                     ->Length());
}

TEST(AttributeHelperEngineTest, MonoBehaviourItselfAndNullAnswerNothing)
{
    // MonoBehaviour is where the walk up the bases ends, so it has nothing to report itself. A
    // null type must give the same answers without raising.
    for (Ref<SystemType> type : {TypeOf(zembla::ClassOf<MonoBehaviour>()), Ref<SystemType>(nullptr)})
    {
        EXPECT_TRUE(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type).IsNull());
        EXPECT_TRUE(AttributeHelperEngine::GetRequiredComponents(type).IsNull());
        EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(type));
    }
}
TEST(AttributeHelperEngineTest, ASecondScriptOfASingleInstanceKindIsNotAdded)
{
    MonoScript* scripts[] = {CreateMonoScriptForClass(zembla::ClassOf<SingleB>()),
                             CreateMonoScriptForClass(zembla::ClassOf<SingleA>()),
                             CreateMonoScriptForClass(zembla::ClassOf<NeedsOne>())};
    // A null message means that the second component is expected to be added; otherwise it is the
    // exact error text.
    struct Case
    {
        zembla::Class* first;
        zembla::Class* second;
        const char* message;
    };
    // The pair is refused in both orders, but the wording differs: adding the base SingleB next to
    // a SingleA gets a second line, adding SingleA next to a SingleB doesn't. NeedsOne twice is
    // the counter-example, a class that may be repeated.
    const Case cases[] = {
        {zembla::ClassOf<SingleB>(), zembla::ClassOf<SingleA>(),
         "Can't add 'SingleA' to Holder because a 'SingleB' is already added to the game object!"},
        {zembla::ClassOf<SingleA>(), zembla::ClassOf<SingleB>(),
         "Can't add 'SingleB' to Holder because a 'SingleA' is already added to the game object!\nA GameObject can "
         "only contain one 'SingleB' component."},
        {zembla::ClassOf<NeedsOne>(), zembla::ClassOf<NeedsOne>(), nullptr},
    };
    // Each case gets its own holder, so components left from one case can't cause a refusal in the
    // next.
    for (const Case& c : cases)
    {
        ::GameObject& holder = ::CreateGameObject("Holder", "Transform", nullptr);
        ASSERT_NE(nullptr, ::AddComponent(holder, 114, c.first, nullptr));
        EngineString error;
        ::Component* second = ::AddComponent(holder, 114, c.second, &error);
        if (c.message == nullptr)
            EXPECT_NE(nullptr, second) << error.c_str();
        else
        {
            // Both halves matter: no component comes back, and the reason names the class added,
            // the object and the class already there.
            EXPECT_EQ(nullptr, second);
            EXPECT_STREQ(c.message, error.c_str());
        }
        ::DestroyObjectImmediate(&holder, 0);
    }
    for (MonoScript* script : scripts)
        ::DestroyObjectImmediate(script, 0);
}

} // namespace
} // namespace OrvexEngine::attributetests
