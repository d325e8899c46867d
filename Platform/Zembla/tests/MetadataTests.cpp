/*
 * Checks what the runtime's reflection functions report about the test classes and the core
 * library: look-up by name, parents, sizes, fields, methods, attributes and type names. Most tests
 * walk a table of cases and compare the answer with ClassOf<T>(), which works because there is one
 * Class object per type. Where there is nothing to find, most queries must answer with null, and
 * the tables include such cases. Expected field offsets are taken from the C++ classes themselves,
 * so the metadata has to agree with the real layout.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The expected layouts are offsetof of the polymorphic test classes, taken
// inside the test macros' arguments, where a pragma within the expression
// (ZEMBLA_FIELD_OFFSET) does not reach under every compiler: this file
// quiets the offsetof warning as a whole.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace zembla;
using zembla_test::Circle;
using zembla_test::Shape;

namespace
{
// Opening the assembly again must give the same Image, as the tests compare it by pointer with the
// image of a class.
Image* AppScripts()
{
    return zembla_assembly_open("Managed/AppScripts.dll");
}

// The runtime allocates the name, so it is copied first and then released with zembla_free. A null
// name becomes an empty string.
std::string TypeName(const TypeDescriptor* type)
{
    char* name = zembla_type_get_name(type);
    std::string result = name ? name : "";
    zembla_free(name);
    return result;
}
} // namespace

TEST(Metadata, ClassesAreFoundByImageNamespaceAndName)
{
    Image* corlib = zembla_get_corlib();
    // Wrapping one side in std::string makes this compare characters; two const char pointers
    // would be compared by address.
    EXPECT_EQ(zembla_image_get_filename(corlib), std::string("mscorlib.dll"));
    struct Case
    {
        const Image* image;
        const char* namespaze;
        const char* name;
        Class* expected;
    };
    // A class is found through its exact image, namespace and name together. The generic list is
    // listed under "List`1", where the number after the backquote counts its type parameters, and
    // the look-up gives the open definition. A null image is accepted and finds nothing.
    const Case cases[] = {
        {corlib, "System", "Object", ClassOf<Object>()},
        {corlib, "System", "Int32", ClassOf<int32_t>()},
        {corlib, "System", "IntPtr", ClassOf<void*>()},
        {corlib, "System.Security", "SecurityException", ClassOf<SecurityException>()},
        {corlib, "System.Collections", "IEnumerator", ClassOf<IEnumerator>()},
        {corlib, "System.Collections.Generic", "List`1", GenericListDefinition()},
        {AppScripts(), "AppScripts", "Circle", ClassOf<Circle>()},
        {corlib, "AppScripts", "Circle", nullptr}, // another image
        {corlib, "system", "Object", nullptr},     // names are exact
        {corlib, "System", "NoSuchClass", nullptr},
        {nullptr, "System", "Object", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zembla_class_from_name(c.image, c.namespaze, c.name), c.expected)
            << c.namespaze << "." << c.name;
    // This variant needs no image and searches across them.
    EXPECT_EQ(zembla_class_from_name_any_image("AppScripts", "Circle"), ClassOf<Circle>());
    EXPECT_EQ(zembla_class_get_image(ClassOf<Circle>()), AppScripts());
    EXPECT_EQ(zembla_class_get_namespace(ClassOf<String>()), std::string("System"));
}

TEST(Metadata, ParentAndSubclassTestsCoverInterfaces)
{
    EXPECT_EQ(zembla_class_get_parent(ClassOf<Circle>()), ClassOf<Shape>());
    // Object is the root, so it has no parent. The lines after it show the classes in between:
    // numbers derive from ValueType, enums from Enum, arrays from ArrayBase.
    EXPECT_EQ(zembla_class_get_parent(ClassOf<Object>()), nullptr);
    EXPECT_EQ(zembla_class_get_parent(ClassOf<int32_t>()), ClassOf<ValueType>());
    EXPECT_EQ(zembla_class_get_parent(ClassOf<zembla_test::Mood>()), ClassOf<Enum>());
    EXPECT_EQ(zembla_class_get_parent(ArrayClassOf(ClassOf<int32_t>(), 1)), ClassOf<ArrayBase>());
    struct Case
    {
        Class* klass;
        Class* other;
        // When false, just the chain of base classes is followed; when true, implemented
        // interfaces count as well.
        bool checkInterfaces;
        bool expected;
    };
    // A class counts as a subclass of itself, and the test goes one way: Shape is no subclass of
    // Circle. A null class gives false.
    const Case cases[] = {
        {ClassOf<Circle>(), ClassOf<Circle>(), false, true},
        {ClassOf<Circle>(), ClassOf<zembla_test::EngineObject>(), false, true},
        {ClassOf<Circle>(), ClassOf<Object>(), false, true},
        {ClassOf<Shape>(), ClassOf<Circle>(), true, false},
        {ClassOf<Circle>(), ClassOf<IDisposable>(), true, true},
        {ClassOf<Circle>(), ClassOf<IDisposable>(), false, false}, // the base-class chain only
        {ClassOf<Shape>(), ClassOf<IDisposable>(), true, false},
        {ClassOf<NullReferenceException>(), ClassOf<SystemException>(), false, true},
        {ClassOf<zembla_test::Vector3>(), ClassOf<ValueType>(), false, true},
        {nullptr, ClassOf<Object>(), true, false},
    };
    // The failure message copes with a null klass but reads other->name directly, so a new case
    // needs a non-null other.
    for (const Case& c : cases)
        EXPECT_EQ(zembla_class_is_subclass_of(c.klass, c.other, c.checkInterfaces), c.expected)
            << (c.klass ? c.klass->name : "null") << " / " << c.other->name;
}

TEST(Metadata, KindsOfClasses)
{
    EXPECT_TRUE(zembla_class_is_valuetype(ClassOf<zembla_test::Vector3>()));
    EXPECT_TRUE(zembla_class_is_valuetype(ClassOf<double>()));
    EXPECT_FALSE(zembla_class_is_valuetype(ClassOf<String>()));
    EXPECT_TRUE(zembla_class_is_enum(ClassOf<zembla_test::Mood>()));
    EXPECT_FALSE(zembla_class_is_enum(ClassOf<int32_t>()));
    EXPECT_TRUE(zembla_class_is_interface(ClassOf<IEnumerator>()));
    // An interface also counts as abstract, while Attribute below is abstract without being an
    // interface.
    EXPECT_TRUE(zembla_class_is_abstract(ClassOf<IEnumerator>()));
    EXPECT_TRUE(zembla_class_is_abstract(ClassOf<Attribute>()));
    EXPECT_FALSE(zembla_class_is_abstract(ClassOf<Circle>()));
    // Generic and inflated exclude each other: the open definition is generic, and a list with its
    // type argument filled in is inflated.
    EXPECT_TRUE(zembla_class_is_generic(GenericListDefinition()));
    EXPECT_FALSE(zembla_class_is_inflated(GenericListDefinition()));
    Class* listOfInt = ClassOf<List<int32_t>>();
    EXPECT_TRUE(zembla_class_is_inflated(listOfInt));
    EXPECT_FALSE(zembla_class_is_generic(listOfInt));
    // The instance keeps the definition's name and image, so the name alone does not tell
    // List<int> from the definition; the kind of its type does.
    EXPECT_EQ(zembla_class_get_name(listOfInt), std::string("List`1"));
    EXPECT_EQ(zembla_class_get_image(listOfInt), zembla_get_corlib());
    EXPECT_EQ(zembla_type_get_kind(zembla_class_get_type(listOfInt)), kTypeGenericInst);
    // Compared as a whole, so any further flag on Circle would fail here.
    EXPECT_EQ(zembla_class_get_flags(ClassOf<Circle>()), kTypeAttrPublic | kTypeAttrSealed);
    EXPECT_TRUE(zembla_class_has_attribute(ClassOf<Circle>(), ClassOf<zembla_test::SerializeField>()));
    // Asking for the base class Attribute also matches an attribute of a derived class. The next
    // line shows that an attribute on Circle does not appear on its parent Shape.
    EXPECT_TRUE(zembla_class_has_attribute(ClassOf<Circle>(), ClassOf<Attribute>()));
    EXPECT_FALSE(zembla_class_has_attribute(ClassOf<Shape>(), ClassOf<zembla_test::SerializeField>()));
}

TEST(Metadata, ValueAndInstanceSizes)
{
    struct Case
    {
        Class* klass;
        // The room a variable of the type takes up: the data itself for value types, and one
        // 8-byte reference for classes and arrays.
        int32_t valueSize;
        // The size of the object on the heap, including the 16-byte header. A boxed int32_t needs
        // 16 + 4 = 20 and a boxed Vector3 needs 16 + 12 = 28.
        int32_t instanceSize;
    };
    const Case cases[] = {
        {ClassOf<void>(), 0, 0},
        {ClassOf<bool>(), 1, 17},
        {ClassOf<uint8_t>(), 1, 17},
        {ClassOf<char16_t>(), 2, 18},
        {ClassOf<int16_t>(), 2, 18},
        {ClassOf<int32_t>(), 4, 20},
        {ClassOf<float>(), 4, 20},
        {ClassOf<int64_t>(), 8, 24},
        {ClassOf<double>(), 8, 24},
        {ClassOf<void*>(), 8, 24},
        {ClassOf<zembla_test::Vector3>(), 12, 28},
        {ClassOf<zembla_test::Tagged>(), 16, 32},
        {ClassOf<zembla_test::Mood>(), 4, 20},
        {ClassOf<zembla_test::Small>(), 2, 18},
        {ClassOf<String>(), 8, 24},
        {ClassOf<zembla_test::EngineObject>(), 8, 32},
        {ArrayClassOf(ClassOf<int32_t>(), 1), 8, kArrayFirstElementOffset},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(zembla_class_value_size(c.klass), c.valueSize) << c.klass->name;
        EXPECT_GE(zembla_class_instance_size(c.klass), c.instanceSize) << c.klass->name;
        // The runtime may round up to a multiple of 8, and no further. For bool the table says 17,
        // so (17 + 7) / 8 * 8 = 24 and anything from 17 to 24 passes; 24 itself stays 24.
        EXPECT_LE(zembla_class_instance_size(c.klass), (c.instanceSize + 7) / 8 * 8) << c.klass->name;
    }
    // Null gives -1 rather than 0, because 0 is the real answer for void.
    EXPECT_EQ(zembla_class_value_size(nullptr), -1);
}

TEST(Metadata, EnumsReportTheirUnderlyingType)
{
    EXPECT_EQ(zembla_type_get_kind(zembla_class_enum_basetype(ClassOf<zembla_test::Mood>())), kTypeI4);
    EXPECT_EQ(zembla_type_get_kind(zembla_class_enum_basetype(ClassOf<zembla_test::Small>())), kTypeI2);
    EXPECT_EQ(zembla_type_get_kind(zembla_class_enum_basetype(ClassOf<zembla_test::Flag>())), kTypeU1);
    // A class that is no enum has no underlying type, so the answer is null.
    EXPECT_EQ(zembla_class_enum_basetype(ClassOf<int32_t>()), nullptr);
    // The enum's own type reports the general value-type kind, so a caller who wants the integer
    // kind has to ask for the underlying type.
    EXPECT_EQ(zembla_type_get_kind(zembla_class_get_type(ClassOf<zembla_test::Mood>())), kTypeValueType);
    // The number is stored in an instance field called value__, the first in the list, which
    // begins directly after the object header.
    Field* value = zembla_class_get_field_at(ClassOf<zembla_test::Mood>(), 0);
    EXPECT_EQ(zembla_field_get_name(value), std::string("value__"));
    EXPECT_EQ(zembla_field_get_offset(value), kObjectHeaderSize);
}

TEST(Metadata, FieldsComeInDeclarationOrderWithHeaderInclusiveOffsets)
{
    struct Expected
    {
        const char* name;
        int32_t kind;
        int32_t offset;
        uint32_t flags;
    };
    // The order of the rows matters, as row i is compared with field i. The 0 for the static
    // s_Created is a filler: a static has no place in the object, and the loop skips its offset.
    const Expected expected[] = {
        {"radius", kTypeR4, static_cast<int32_t>(offsetof(Circle, radius)), kFieldAttrPublic},
        {"label", kTypeString, static_cast<int32_t>(offsetof(Circle, label)), kFieldAttrPrivate},
        {"disposed", kTypeBoolean, static_cast<int32_t>(offsetof(Circle, disposed)),
         kFieldAttrPrivate | kFieldAttrNotSerialized},
        {"position", kTypeValueType, static_cast<int32_t>(offsetof(Circle, position)), kFieldAttrPublic},
        {"mood", kTypeValueType, static_cast<int32_t>(offsetof(Circle, mood)), kFieldAttrPublic},
        {"samples", kTypeSzArray, static_cast<int32_t>(offsetof(Circle, samples)), kFieldAttrPublic},
        {"names", kTypeGenericInst, static_cast<int32_t>(offsetof(Circle, names)), kFieldAttrPublic},
        {"tagged", kTypeValueType, static_cast<int32_t>(offsetof(Circle, tagged)), kFieldAttrPublic},
        {"s_Created", kTypeI4, 0, kFieldAttrPublic | kFieldAttrStatic},
    };
    Class* circle = ClassOf<Circle>();
    // An ASSERT, since the loop below uses the same index for the table and would run past its end
    // if the counts differed.
    ASSERT_EQ(zembla_class_num_fields(circle), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < zembla_class_num_fields(circle); ++i)
    {
        Field* field = zembla_class_get_field_at(circle, i);
        EXPECT_EQ(zembla_field_get_name(field), std::string(expected[i].name));
        EXPECT_EQ(zembla_type_get_kind(zembla_field_get_type(field)), expected[i].kind) << expected[i].name;
        EXPECT_EQ(zembla_field_get_flags(field), expected[i].flags) << expected[i].name;
        EXPECT_EQ(zembla_field_get_parent(field), circle);
        if ((expected[i].flags & kFieldAttrStatic) == 0)
        {
            EXPECT_EQ(zembla_field_get_offset(field), expected[i].offset) << expected[i].name;
        }
    }
    // Fields of the derived class lie behind those of its base.
    EXPECT_GT(offsetof(Circle, radius), offsetof(Shape, sides));
    // An index past the end gives null.
    EXPECT_EQ(zembla_class_get_field_at(circle, 99), nullptr);

    // Value-type fields count the header too, so raw storage subtracts 16.
    Field* y = zembla_class_get_field_from_name(ClassOf<zembla_test::Vector3>(), "y");
    // One float comes before y, so its offset is 16 + 4 = 20, and 4 within the bare struct.
    EXPECT_EQ(zembla_field_get_offset(y), kObjectHeaderSize + 4);
    // Look-up by name reaches base classes.
    EXPECT_EQ(zembla_class_get_field_from_name(circle, "m_InstanceID"),
              zembla_class_get_field_at(ClassOf<zembla_test::EngineObject>(), 0));
    EXPECT_EQ(zembla_class_get_field_from_name(circle, "nothing"), nullptr);
    // The field's class is the same object that ArrayClassOf returns, so an array class exists
    // once for its element type and rank.
    EXPECT_EQ(
        zembla_type_get_class(zembla_field_get_type(zembla_class_get_field_from_name(circle, "samples"))),
        ArrayClassOf(ClassOf<int32_t>(), 1));
}

TEST(Metadata, ListItemsAreTheSecondField)
{
    Class* list = ClassOf<List<Ref<String>>>();
    // Index 1, because a static field comes first, as the last check of this test shows. Code that
    // reaches into lists by index relies on this order.
    Field* items = zembla_class_get_field_at(list, 1);
    EXPECT_EQ(zembla_field_get_name(items), std::string("_items"));
    Class* itemsClass = zembla_type_get_class(zembla_field_get_type(items));
    EXPECT_EQ(zembla_class_get_element_class(itemsClass), ClassOf<String>());
    Field* size = zembla_class_get_field_at(list, 2);
    // The size sits directly behind the reference to the items, which takes 8 bytes.
    EXPECT_EQ(zembla_field_get_offset(size), zembla_field_get_offset(items) + 8);
    EXPECT_NE(zembla_field_get_flags(zembla_class_get_field_at(list, 0)) & kFieldAttrStatic, 0u);
}

TEST(Metadata, FieldValuesAndAttributes)
{
    Ref<Circle> circle = New<Circle>();
    Class* klass = ClassOf<Circle>();
    Field* radius = zembla_class_get_field_from_name(klass, "radius");
    const float value = 4.5f;
    // Values go in and out by address. The C++ member is read as well, to show that the metadata
    // offset leads to the real field.
    zembla_field_set_value(circle.Get(), radius, &value);
    float read = 0;
    zembla_field_get_value(circle.Get(), radius, &read);
    EXPECT_EQ(read, 4.5f);
    EXPECT_EQ(circle->radius, 4.5f);

    Field* created = zembla_class_get_field_from_name(klass, "s_Created");
    const int32_t count = 12;
    // A static field needs no object, so null is passed. The write lands in the C++ static itself
    // and stays there after the test.
    zembla_field_set_value(nullptr, created, &count);
    EXPECT_EQ(Circle::s_Created, 12);

    Class* serializeField = ClassOf<zembla_test::SerializeField>();
    Class* formerly = ClassOf<zembla_test::FormerlySerializedAsAttribute>();
    Field* label = zembla_class_get_field_from_name(klass, "label");
    Field* position = zembla_class_get_field_from_name(klass, "position");
    EXPECT_TRUE(zembla_field_has_attribute(label, serializeField));
    EXPECT_FALSE(zembla_field_has_attribute(label, formerly));
    EXPECT_TRUE(zembla_field_has_attribute(position, formerly));
    EXPECT_EQ(zembla_field_get_attribute_text(position, formerly), std::string("m_Position"));
    // Without that attribute the text is null, not an empty string.
    EXPECT_EQ(zembla_field_get_attribute_text(label, formerly), nullptr);
    EXPECT_TRUE(
        zembla_method_has_attribute(zembla_class_find_method(klass, "Dispose", 0, 0), serializeField));
    EXPECT_FALSE(zembla_method_has_attribute(zembla_class_find_method(klass, "Area", 0, 0), serializeField));
}

TEST(Metadata, MethodSearchAppliesTheFilterBits)
{
    Class* circle = ClassOf<Circle>();
    Class* shape = ClassOf<Shape>();
    struct Case
    {
        const char* name;
        // The number of parameters to match, or -1 for any number.
        int32_t count;
        // Bits that narrow the search: 1 takes instance methods, 2 static ones, 4 those without
        // parameters, and 8 stays in the class itself instead of going on to its bases. With 0
        // there is no restriction.
        int32_t flags;
        Class* declaring; // null: no method
        int32_t parameters;
    };
    const Case cases[] = {
        {"Add", 2, 0, circle, 2},        {"Add", -1, 0, circle, 2},
        {"Add", 1, 0, nullptr, 0},       {"Add", 2, 1, nullptr, 0}, // instance only: Add is static
        {"Add", 2, 2, circle, 2},                                   // static only
        {"Area", 0, 2, nullptr, 0},                                 // static only: Area is an instance method
        {"Area", 0, 1, circle, 0},       {"Area", -1, 4, circle, 0}, // without parameters
        {"Describe", -1, 0, circle, 2},  // the first of the name, whatever its parameters
        {"Describe", 1, 0, shape, 1},    // the base class has the one-parameter form
        {"Describe", 1, 8, nullptr, 0},  // ... but flag 8 stays in the class
        {"Describe", -1, 4, nullptr, 0}, // every Describe has parameters
        {"sides", -1, 0, nullptr, 0},    {"GetHashCode", 0, 0, ClassOf<Object>(), 0},
        {"Scale", 1, 0, circle, 1}, // the generic instance, not the open definition before it
    };
    for (const Case& c : cases)
    {
        Method* method = zembla_class_find_method(circle, c.name, c.count, c.flags);
        // When the search fails, method is null, and asking for its class must then give null as
        // well, which is how the rows without a declaring class are checked.
        EXPECT_EQ(zembla_method_get_class(method), c.declaring) << c.name << " " << c.count << " " << c.flags;
        if (method != nullptr)
        {
            EXPECT_EQ(zembla_method_get_param_count(method), c.parameters) << c.name;
        }
    }
    Method* scale = zembla_class_find_method(circle, "Scale", 1, 0);
    // The search returned the version with its type argument filled in, which can be invoked; an
    // open definition would report the opposite on both lines.
    EXPECT_TRUE(zembla_method_is_inflated(scale));
    EXPECT_FALSE(zembla_method_is_generic(scale));
    // Shape's open generic Describe is skipped; its plain one is found.
    EXPECT_FALSE(zembla_method_is_generic(zembla_class_find_method(shape, "Describe", 1, 8)));
    // A null class finds nothing.
    EXPECT_EQ(zembla_class_find_method(nullptr, "Add", -1, 0), nullptr);
}

TEST(Metadata, MethodsListTheirOwnMethodsAndSignatures)
{
    Class* circle = ClassOf<Circle>();
    std::vector<std::string> names;
    // Lists the methods that the class declares itself, in declaration order. Those of Shape and
    // Object are reached by searching, not by index.
    for (int32_t i = 0; i < zembla_class_num_methods(circle); ++i)
        names.push_back(zembla_method_get_name(zembla_class_get_method_at(circle, i)));
    // Scale appears twice, once as the open definition and once as its instance. The constructor
    // goes by the name ".ctor".
    const std::vector<std::string> expected = {"Scale", "Scale",  "Area", "Dispose",  "Add",  "Greet",
                                               "Split", "Double", "Fail", "Describe", ".ctor"};
    EXPECT_EQ(names, expected);

    Method* split = zembla_class_find_method(circle, "Split", 3, 0);
    EXPECT_FALSE(zembla_method_is_instance(split));
    EXPECT_EQ(TypeName(zembla_method_get_param_type(split, 0)), "System.String");
    EXPECT_EQ(TypeName(zembla_method_get_param_type(split, 1)), "System.String&");
    // A by-ref type reports the kind of what it points to, here Int32, so the kind alone is not
    // enough: callers must also ask whether the type is by-ref.
    EXPECT_TRUE(zembla_type_is_byref(zembla_method_get_param_type(split, 2)));
    EXPECT_EQ(zembla_type_get_kind(zembla_method_get_param_type(split, 2)), kTypeI4);
    // Split has three parameters, so index 3 is just past the end and gives null.
    EXPECT_EQ(zembla_method_get_param_type(split, 3), nullptr);
    EXPECT_EQ(zembla_type_get_kind(zembla_method_get_return_type(split)), kTypeVoid);
    Method* area = zembla_class_find_method(circle, "Area", 0, 0);
    EXPECT_TRUE(zembla_method_is_instance(area));
    EXPECT_NE(zembla_method_get_flags(area) & kMethodAttrVirtual, 0u);
    EXPECT_EQ(zembla_type_get_kind(zembla_method_get_return_type(area)), kTypeR4);
}

TEST(Metadata, FullTypeNames)
{
    EXPECT_EQ(TypeName(zembla_class_get_type(ClassOf<Circle>())), "AppScripts.Circle");
    EXPECT_EQ(TypeName(zembla_class_get_type(ArrayClassOf(ClassOf<String>(), 1))), "System.String[]");
    // Type arguments follow the name in square brackets, each written with its own namespace.
    EXPECT_EQ(TypeName(zembla_class_get_type(ClassOf<List<int32_t>>())),
              "System.Collections.Generic.List`1[System.Int32]");
    // Each class carries a second descriptor for its by-ref form, and the name of that one ends in
    // "&".
    EXPECT_EQ(TypeName(&ClassOf<zembla_test::Vector3>()->byRefType), "OrvexEngine.Vector3&");
    // Object and String have kinds of their own, while other classes share kTypeClass. Code that
    // tests for references by kind has to accept all three.
    EXPECT_EQ(zembla_type_get_kind(zembla_class_get_type(ClassOf<Object>())), kTypeObject);
    EXPECT_EQ(zembla_type_get_kind(zembla_class_get_type(ClassOf<String>())), kTypeString);
    EXPECT_EQ(zembla_type_get_kind(zembla_class_get_type(ClassOf<Circle>())), kTypeClass);
}
