#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zembla;
using zembla_test::Circle;
using zembla_test::Vector3;

TEST(Object, NewIsZeroedAndRunsNoConstructor)
{
    Object* object = zembla_object_new(ClassOf<Circle>());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(zembla_object_get_class(object), ClassOf<Circle>());
    auto* circle = static_cast<Circle*>(object);
    EXPECT_EQ(circle->radius, 0.0f);
    EXPECT_EQ(circle->sides, 0);
    EXPECT_TRUE(circle->label.IsNull());
    EXPECT_EQ(circle->m_Monitor, 0u);
    EXPECT_FALSE(circle->disposed);

    // Without interfaces nothing but the class word is set.
    Object* shape = zembla_object_new(ClassOf<zembla_test::Shape>());
    const auto* bytes = reinterpret_cast<const unsigned char*>(shape) + sizeof(void*);
    for (size_t i = 0; i < ClassOf<zembla_test::Shape>()->instanceSize - sizeof(void*); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(Object, InitRunsTheParameterlessConstructorThroughTheBaseChain)
{
    Object* object = zembla_object_new(ClassOf<Circle>());
    Object* exception = nullptr;
    zembla_runtime_object_init(object, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<Circle*>(object)->radius, 1.0f);
    EXPECT_EQ(static_cast<Circle*>(object)->sides, 3);
}

TEST(Object, ClassesThatCannotBeInstantiatedGiveNull)
{
    EXPECT_EQ(zembla_object_new(nullptr), nullptr);
    EXPECT_EQ(zembla_object_new(ClassOf<IDisposable>()), nullptr);
    EXPECT_EQ(zembla_object_new(ClassOf<ArrayBase>()), nullptr);
    EXPECT_EQ(zembla_object_new(GenericListDefinition()), nullptr);
}

TEST(Object, NewRunsTheManagedConstructorWithArguments)
{
    Ref<Exception> exception = New<ArgumentException>(String::FromUtf8("bad"));
    EXPECT_EQ(exception->_message->ToUtf8(), "bad");
    EXPECT_EQ(exception->_HResult, static_cast<int32_t>(0x80070057));
}

TEST(Object, DereferencingNullRaisesNullReferenceException)
{
    Ref<Circle> none;
    try
    {
        (void)none->radius;
        FAIL() << "no exception";
    }
    catch (const ManagedThrow& thrown)
    {
        EXPECT_EQ(thrown.GetException()->GetManagedClass(), ClassOf<NullReferenceException>());
    }
}

TEST(Object, CheckedConversionRaisesInvalidCastForAnotherClass)
{
    Ref<String> text = String::FromUtf8("x");
    EXPECT_THROW(Ref<Circle>::FromObject(text.AsObject()), ManagedThrow);
    EXPECT_EQ(Ref<Object>::FromObject(text.AsObject()).AsObject(), text.AsObject());
    EXPECT_TRUE(Ref<Circle>::FromObject(nullptr).IsNull());
}

TEST(Object, ExactClassTestGivesTheDerivationWalksAnswer)
{
    struct Case
    {
        const char* what;
        Class* klass;
        Class* expected;
        bool checkInterfaces;
        bool answer;
    };
    const Case cases[] = {
        {"exact class", ClassOf<Circle>(), ClassOf<Circle>(), false, true},
        {"exact class, interfaces checked", ClassOf<Circle>(), ClassOf<Circle>(), true, true},
        {"subclass", ClassOf<Circle>(), ClassOf<zembla_test::Shape>(), false, true},
        {"two levels down", ClassOf<Circle>(), ClassOf<zembla_test::EngineObject>(), true, true},
        {"base asked as the subclass", ClassOf<zembla_test::Shape>(), ClassOf<Circle>(), false, false},
        {"unrelated class", ClassOf<String>(), ClassOf<Circle>(), true, false},
        {"interface", ClassOf<Circle>(), ClassOf<IDisposable>(), true, true},
        {"interface not checked", ClassOf<Circle>(), ClassOf<IDisposable>(), false, false},
        {"no class", nullptr, ClassOf<Circle>(), true, false},
        {"no class asked for", ClassOf<Circle>(), nullptr, true, false},
        {"neither", nullptr, nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ClassIsSubclassOf(c.klass, c.expected, c.checkInterfaces), c.answer) << c.what;
        EXPECT_EQ(ObjectClassIsA(c.klass, c.expected, c.checkInterfaces), c.answer) << c.what;
    }
}

TEST(Object, CheckedConversionsOfExactClassSubclassUnrelatedClassAndNull)
{
    auto raised = [](auto&& convert) -> Class*
    {
        try
        {
            convert();
        }
        catch (const ManagedThrow& thrown)
        {
            return thrown.GetException()->GetManagedClass();
        }
        return nullptr;
    };
    Ref<Circle> circle = New<Circle>();
    Ref<zembla_test::Shape> shape = New<zembla_test::Shape>();
    Ref<String> text = String::FromUtf8("x");

    EXPECT_EQ(Ref<Circle>::FromObject(circle.AsObject()).AsObject(), circle.AsObject());
    EXPECT_EQ(Ref<zembla_test::Shape>::FromObject(circle.AsObject()).AsObject(), circle.AsObject());
    EXPECT_EQ(Ref<IDisposable>::FromObject(circle.AsObject()).AsObject(), circle.AsObject());
    EXPECT_EQ(raised([&] { Ref<Circle>::FromObject(shape.AsObject()); }), ClassOf<InvalidCastException>());
    EXPECT_EQ(raised([&] { Ref<Circle>::FromObject(text.AsObject()); }), ClassOf<InvalidCastException>());
    EXPECT_EQ(raised([&] { Ref<IDisposable>::FromObject(shape.AsObject()); }),
              ClassOf<InvalidCastException>());
    EXPECT_TRUE(Ref<Circle>::FromObject(nullptr).IsNull());

    EXPECT_EQ(SelfFrom<Circle>(circle.AsObject()), circle.Get());
    EXPECT_EQ(SelfFrom<zembla_test::Shape>(circle.AsObject()),
              static_cast<zembla_test::Shape*>(circle.Get()));
    EXPECT_EQ(raised([&] { SelfFrom<Circle>(shape.AsObject()); }), ClassOf<InvalidCastException>());
    EXPECT_EQ(raised([&] { SelfFrom<Circle>(text.AsObject()); }), ClassOf<InvalidCastException>());
    EXPECT_EQ(raised([&] { SelfFrom<Circle>(nullptr); }), ClassOf<NullReferenceException>());
}

TEST(Object, InterfaceReferencesPointAtTheObject)
{
    Ref<Circle> circle = New<Circle>();
    Ref<IDisposable> disposable = circle;
    EXPECT_EQ(disposable.AsObject(), circle.AsObject());
    disposable->Dispose();
    EXPECT_TRUE(circle->disposed);
    EXPECT_EQ(zembla_object_isinst(circle.AsObject(), ClassOf<IDisposable>()), circle.AsObject());
    EXPECT_EQ(zembla_object_isinst(circle.AsObject(), ClassOf<String>()), nullptr);
}

TEST(Object, BoxCopiesTheValueAfterTheHeaderAndUnboxGivesItsAddress)
{
    const Vector3 value{1.0f, 2.0f, 3.0f};
    Object* box = zembla_value_box(ClassOf<Vector3>(), &value);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(zembla_object_get_class(box), ClassOf<Vector3>());
    void* inside = zembla_object_unbox(box);
    EXPECT_EQ(inside, reinterpret_cast<char*>(box) + kObjectHeaderSize);
    EXPECT_EQ(std::memcmp(inside, &value, sizeof(value)), 0);

    const int32_t number = -7;
    Object* boxedNumber = zembla_value_box(ClassOf<int32_t>(), &number);
    EXPECT_EQ(*static_cast<int32_t*>(zembla_object_unbox(boxedNumber)), -7);
    const auto mood = zembla_test::Mood::Angry;
    EXPECT_EQ(zembla_object_get_class(zembla_value_box(ClassOf<zembla_test::Mood>(), &mood)),
              ClassOf<zembla_test::Mood>());
    EXPECT_EQ(zembla_value_box(ClassOf<String>(), &number), nullptr);
    EXPECT_EQ(zembla_object_unbox(nullptr), nullptr);
}

TEST(Object, VirtualMethodOfAnObjectIsTheOverride)
{
    Ref<Circle> circle = New<Circle>();
    Method* baseArea = zembla_class_find_method(ClassOf<zembla_test::Shape>(), "Area", 0, 0);
    Method* circleArea = zembla_class_find_method(ClassOf<Circle>(), "Area", 0, 8);
    ASSERT_NE(baseArea, circleArea);
    EXPECT_EQ(zembla_object_get_virtual_method(circle.AsObject(), baseArea), circleArea);
    Method* dispose = zembla_class_find_method(ClassOf<IDisposable>(), "Dispose", 0, 0);
    EXPECT_EQ(zembla_method_get_class(zembla_object_get_virtual_method(circle.AsObject(), dispose)),
              ClassOf<Circle>());
    Method* describe = zembla_class_find_method(ClassOf<zembla_test::Shape>(), "Describe", 1, 0);
    EXPECT_EQ(zembla_object_get_virtual_method(circle.AsObject(), describe), describe) << "not virtual";
}

TEST(Object, SystemTypeIsOnePerClassAndLeadsBackToIt)
{
    Object* type = zembla_class_get_system_type(ClassOf<Circle>());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(zembla_class_get_system_type(ClassOf<Circle>()), type);
    EXPECT_EQ(zembla_class_from_system_type(type), ClassOf<Circle>());
    EXPECT_EQ(New<Circle>()->GetType().AsObject(), type);
    EXPECT_EQ(zembla_class_get_system_type(nullptr), nullptr);
    EXPECT_EQ(zembla_class_from_system_type(nullptr), nullptr);
    EXPECT_EQ(zembla_class_from_system_type(String::FromUtf8("Circle").AsObject()), nullptr);
}

TEST(Array, ElementsAreZeroedAndContiguousAfterTheLength)
{
    ArrayBase* array = zembla_array_new(ClassOf<Vector3>(), 5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(zembla_array_length(array), 5);
    Class* arrayClass = zembla_object_get_class(array);
    EXPECT_EQ(arrayClass, zembla_array_class_get(ClassOf<Vector3>(), 1));
    EXPECT_EQ(zembla_class_get_element_class(arrayClass), ClassOf<Vector3>());
    EXPECT_EQ(zembla_array_element_size(arrayClass), 12);
    EXPECT_EQ(zembla_class_get_name(arrayClass), std::string("Vector3[]"));
    EXPECT_EQ(zembla_type_get_kind(zembla_class_get_type(arrayClass)), kTypeSzArray);
    char* first = zembla_array_first_element(array);
    EXPECT_EQ(first, reinterpret_cast<char*>(array) + kArrayFirstElementOffset);
    for (int i = 0; i < 5 * 12; ++i)
        ASSERT_EQ(first[i], 0);
    auto* typed = static_cast<Array<Vector3>*>(array);
    (*typed)[3].y = 9.0f;
    EXPECT_EQ(reinterpret_cast<Vector3*>(first + 3 * 12)->y, 9.0f);
}

TEST(Array, NullAndBadLengthsAndIndexes)
{
    EXPECT_EQ(zembla_array_length(nullptr), 0);
    EXPECT_EQ(zembla_array_first_element(nullptr), nullptr);
    EXPECT_EQ(zembla_array_new(ClassOf<int32_t>(), -1), nullptr);
    EXPECT_EQ(zembla_array_new(nullptr, 1), nullptr);
    EXPECT_EQ(zembla_array_class_get(ClassOf<int32_t>(), 2), nullptr);
    Ref<Array<Ref<String>>> strings = Array<Ref<String>>::New(2);
    EXPECT_EQ(zembla_object_get_class(strings.Get()), ArrayClassOf(ClassOf<String>(), 1));
    EXPECT_THROW((*strings)[2], ManagedThrow);
    EXPECT_THROW((*strings)[-1], ManagedThrow);
    EXPECT_EQ(zembla_array_length(Array<int32_t>::New(0).Get()), 0);
}

TEST(List, GrowsAndKeepsTheCountAfterTheItems)
{
    Ref<List<Ref<String>>> list = New<List<Ref<String>>>();
    for (int i = 0; i < 9; ++i)
        list->Add(String::FromUtf8(std::to_string(i)));
    EXPECT_EQ(list->get_Count(), 9);
    EXPECT_EQ(list->get_Item(8)->ToUtf8(), "8");
    EXPECT_GE(list->_items->Length(), 9);
    auto* raw = reinterpret_cast<char*>(list.Get());
    Field* items = zembla_class_get_field_at(ClassOf<List<Ref<String>>>(), 1);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(zembla_field_get_name(items), std::string("_items"));
    EXPECT_EQ(*reinterpret_cast<int32_t*>(raw + zembla_field_get_offset(items) + 8), 9);
    EXPECT_THROW(list->get_Item(9), ManagedThrow);
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);
}

// A clear drops what reference elements held (the collector must not keep
// it through the items array); elements without references stay where they
// were, the count alone emptying the list, and are overwritten as it fills.
TEST(List, ClearEmptiesReferenceSlotsAndLeavesPlainValuesInPlace)
{
    Ref<List<Ref<String>>> strings = New<List<Ref<String>>>();
    strings->Add(String::FromUtf8("kept?"));
    strings->Clear();
    EXPECT_EQ(strings->get_Count(), 0);
    EXPECT_TRUE(strings->_items->Data()[0].IsNull());

    Ref<List<int32_t>> numbers = New<List<int32_t>>();
    for (int32_t i = 1; i <= 3; ++i)
        numbers->Add(i);
    const int32_t version = numbers->_version;
    numbers->Clear();
    EXPECT_EQ(numbers->get_Count(), 0);
    EXPECT_NE(numbers->_version, version);
    EXPECT_EQ(numbers->_items->Data()[2], 3);
    numbers->Add(7);
    EXPECT_EQ(numbers->get_Count(), 1);
    EXPECT_EQ(numbers->get_Item(0), 7);
    EXPECT_THROW(numbers->get_Item(1), ManagedThrow);
}
