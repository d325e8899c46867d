#include "Runtime/iOS/Notifications/NotificationValueConversion.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/String.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kInvalidKeyValueType = "Invalid key/value type.";

zembla::Class* ClassOfObject(ScriptingObjectPtr object)
{
    return ToManagedObject(object)->GetManagedClass();
}

// The method of the object's class (or a base) with that name and parameter
// count; the explicit interface name when the plain one is absent.
ScriptingMethodPtr FindMember(ScriptingObjectPtr object, const char* name, int32_t parameterCount,
                              const char* explicitName = nullptr)
{
    ScriptingMethodPtr method = ScriptingClassGetMethod(ClassOfObject(object), name, parameterCount);
    if (method == nullptr && explicitName != nullptr)
        method = ScriptingClassGetMethod(ClassOfObject(object), explicitName, parameterCount);
    return method;
}

// Calls the member; what it throws goes on to the calling script. A member
// the object lacks counts as a value of the wrong kind.
ScriptingObjectPtr Call(ScriptingObjectPtr target, ScriptingMethodPtr method, void** arguments = nullptr)
{
    if (method == nullptr || method->invoker == nullptr)
        RaiseOrvexException("%s", kInvalidKeyValueType);
    return FromManagedObject(method->invoker(ToManagedObject(target), arguments));
}

bool CallBool(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    ScriptingObjectPtr result = Call(target, method);
    return result != nullptr && *static_cast<bool*>(ScriptingUnbox(result));
}

template <class T> bool IsBoxed(ScriptingObjectPtr value)
{
    return ClassOfObject(value) == zembla::ClassOf<T>();
}

template <class T> T Unboxed(ScriptingObjectPtr value)
{
    return *static_cast<T*>(ScriptingUnbox(value));
}

template <class T> ScriptingObjectPtr Box(T value)
{
    return ScriptingBox(zembla::ClassOf<T>(), &value);
}

ScriptingObjectPtr NewConstructed(zembla::Class* klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    Call(object, ScriptingClassGetMethod(klass, ".ctor", 0));
    return object;
}

ScriptingObjectPtr NewArrayList()
{
    return NewConstructed(zembla::ClassOf<zembla::ArrayList>());
}

void ArrayListAdd(ScriptingObjectPtr list, ScriptingMethodPtr add, ScriptingObjectPtr value)
{
    void* arguments[] = {ToManagedObject(value)};
    Call(list, add, arguments);
}

// Each element of an enumerable managed collection, in order.
template <class F> void Enumerate(ScriptingObjectPtr collection, F&& each)
{
    ScriptingObjectPtr enumerator =
        Call(collection,
             FindMember(collection, "GetEnumerator", 0, "System.Collections.IEnumerable.GetEnumerator"));
    if (enumerator == nullptr)
        RaiseOrvexException("%s", kInvalidKeyValueType);
    ScriptingMethodPtr moveNext = FindMember(enumerator, "MoveNext", 0);
    ScriptingMethodPtr current =
        FindMember(enumerator, "get_Current", 0, "System.Collections.IEnumerator.get_Current");
    while (CallBool(enumerator, moveNext))
        each(Call(enumerator, current));
}

ios::ValueRef ListToFoundation(ScriptingObjectPtr list)
{
    ScriptingObjectPtr countBox =
        Call(list, FindMember(list, "get_Count", 0, "System.Collections.ICollection.get_Count"));
    const int32_t count = countBox != nullptr ? Unboxed<int32_t>(countBox) : 0;
    bool isBytes = false;
    if (count > 0)
    {
        int32_t index = 0;
        void* arguments[] = {&index};
        ScriptingObjectPtr first =
            Call(list, FindMember(list, "get_Item", 1, "System.Collections.IList.get_Item"), arguments);
        isBytes = first != nullptr && IsBoxed<uint8_t>(first);
    }
    if (isBytes)
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(static_cast<size_t>(count));
        Enumerate(list,
                  [&](ScriptingObjectPtr element)
                  {
                      if (element == nullptr || !IsBoxed<uint8_t>(element))
                          RaiseOrvexException("%s", kInvalidKeyValueType);
                      bytes.push_back(Unboxed<uint8_t>(element));
                  });
        return std::make_shared<ios::DataValue>(std::move(bytes));
    }
    auto array = std::make_shared<ios::NSArray>();
    Enumerate(list,
              [&](ScriptingObjectPtr element)
              {
                  if (ios::ValueRef converted = ManagedToFoundation(element))
                      array->Add(std::move(converted));
              });
    return array;
}
} // namespace

ScriptingObjectPtr NSDictionaryToHashtable(const ios::NSMutableDictionary* dictionary)
{
    zembla::Class* hashtableClass = zembla::ClassOf<zembla::Hashtable>();
    ScriptingObjectPtr table = NewConstructed(hashtableClass);
    if (dictionary == nullptr)
        return table;
    ScriptingMethodPtr add = ScriptingClassGetMethod(hashtableClass, "Add", 2);
    for (size_t i = 0; i < dictionary->GetCount(); ++i)
    {
        const std::string* key = ios::StringOf(dictionary->KeyAt(i));
        if (key == nullptr)
            RaiseOrvexException("%s", kInvalidKeyValueType);
        ScriptingObjectPtr value = FoundationToManaged(dictionary->ValueAt(i));
        if (value == nullptr)
            continue;
        ScriptingStringPtr managedKey = ScriptingStringNewWithLength(key->data(), key->size());
        void* arguments[] = {ToManagedObject(reinterpret_cast<ScriptingObjectPtr>(managedKey)),
                             ToManagedObject(value)};
        Call(table, add, arguments);
    }
    return table;
}

ScriptingObjectPtr FoundationToManaged(const ios::ValueRef& value)
{
    if (value == nullptr)
        return nullptr;
    switch (value->GetKind())
    {
    case ios::ValueKind::kDictionary:
        return NSDictionaryToHashtable(static_cast<const ios::NSMutableDictionary*>(value.get()));
    case ios::ValueKind::kArray:
    {
        const auto& array = static_cast<const ios::NSArray&>(*value);
        ScriptingObjectPtr list = NewArrayList();
        ScriptingMethodPtr add = ScriptingClassGetMethod(ClassOfObject(list), "Add", 1);
        for (size_t i = 0; i < array.GetCount(); ++i)
            if (ScriptingObjectPtr element = FoundationToManaged(array.GetItem(i)))
                ArrayListAdd(list, add, element);
        return list;
    }
    case ios::ValueKind::kString:
    {
        const std::string& text = static_cast<const ios::NSString&>(*value).GetText();
        return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewWithLength(text.data(), text.size()));
    }
    case ios::ValueKind::kData:
    {
        ScriptingObjectPtr list = NewArrayList();
        ScriptingMethodPtr add = ScriptingClassGetMethod(ClassOfObject(list), "Add", 1);
        for (uint8_t byte : static_cast<const ios::DataValue&>(*value).GetBytes())
            ArrayListAdd(list, add, Box<uint8_t>(byte));
        return list;
    }
    case ios::ValueKind::kDate:
    {
        const double seconds = static_cast<const ios::DateValue&>(*value).GetTimeIntervalSinceReferenceDate();
        const int64_t ticks = static_cast<int64_t>(std::trunc(seconds * 10000000.0)) + kReferenceDateTicks;
        zembla::DateTime date;
        date.Ctor(ticks);
        return ScriptingBox(zembla::ClassOf<zembla::DateTime>(), &date);
    }
    case ios::ValueKind::kNumber:
    {
        const auto& number = static_cast<const ios::NumberValue&>(*value);
        const char* encoding = number.GetObjCType();
        if (std::strlen(encoding) != 1)
            return nullptr;
        switch (encoding[0])
        {
        case 'c':
            return Box<bool>(number.BoolValue());
        case 'd':
            return Box<double>(number.DoubleValue());
        case 'f':
            return Box<float>(number.FloatValue());
        case 'i':
            return Box<int32_t>(number.IntValue());
        case 'q':
            return Box<int64_t>(number.LongLongValue());
        default:
            return nullptr;
        }
    }
    case ios::ValueKind::kOther:
        break;
    }
    RaiseOrvexException("%s", kInvalidKeyValueType);
}

std::shared_ptr<ios::NSMutableDictionary> IDictionaryToNSDictionary(ScriptingObjectPtr dictionary)
{
    auto result = std::make_shared<ios::NSMutableDictionary>();
    if (dictionary == nullptr)
        return result;
    ScriptingObjectPtr enumerator =
        Call(dictionary,
             FindMember(dictionary, "GetEnumerator", 0, "System.Collections.IDictionary.GetEnumerator"));
    if (enumerator == nullptr)
        RaiseOrvexException("%s", kInvalidKeyValueType);
    ScriptingMethodPtr moveNext = FindMember(enumerator, "MoveNext", 0);
    ScriptingMethodPtr getKey =
        FindMember(enumerator, "get_Key", 0, "System.Collections.IDictionaryEnumerator.get_Key");
    ScriptingMethodPtr getValue =
        FindMember(enumerator, "get_Value", 0, "System.Collections.IDictionaryEnumerator.get_Value");
    while (CallBool(enumerator, moveNext))
    {
        ScriptingObjectPtr key = Call(enumerator, getKey);
        if (key == nullptr || !IsBoxed<zembla::String>(key))
            RaiseOrvexException("%s", kInvalidKeyValueType);
        ios::ValueRef platformKey = ManagedStringToNSString(reinterpret_cast<ScriptingStringPtr>(key));
        ios::ValueRef platformValue = ManagedToFoundation(Call(enumerator, getValue));
        if (platformKey != nullptr && platformValue != nullptr)
            result->Set(std::move(platformKey), std::move(platformValue));
    }
    return result;
}

ios::ValueRef ManagedToFoundation(ScriptingObjectPtr value)
{
    if (value == nullptr)
        return nullptr;
    zembla::Class* klass = ClassOfObject(value);
    if (zembla::ClassIsSubclassOf(klass, zembla::ClassOf<zembla::IDictionary>(), true))
        return IDictionaryToNSDictionary(value);
    if (zembla::ClassIsSubclassOf(klass, zembla::ClassOf<zembla::IList>(), true))
        return ListToFoundation(value);
    if (klass == zembla::ClassOf<zembla::String>())
        return ManagedStringToNSString(reinterpret_cast<ScriptingStringPtr>(value));
    if (klass == zembla::ClassOf<zembla::DateTime>())
    {
        const zembla::DateTime utc = Unboxed<zembla::DateTime>(value).ToUniversalTime();
        return std::make_shared<ios::DateValue>(static_cast<double>(utc.get_Ticks() - kReferenceDateTicks) /
                                                10000000.0);
    }
    if (klass == zembla::ClassOf<int32_t>())
        return ios::NumberValue::WithInt(Unboxed<int32_t>(value));
    if (klass == zembla::ClassOf<int64_t>())
        return ios::NumberValue::WithInteger(Unboxed<int64_t>(value));
    if (klass == zembla::ClassOf<float>())
        return ios::NumberValue::WithFloat(Unboxed<float>(value));
    if (klass == zembla::ClassOf<double>())
        return ios::NumberValue::WithDouble(Unboxed<double>(value));
    if (klass == zembla::ClassOf<bool>())
        return ios::NumberValue::WithBool(Unboxed<bool>(value));
    RaiseOrvexException("%s", kInvalidKeyValueType);
}

ios::ValueRef ManagedStringToNSString(ScriptingStringPtr string)
{
    if (string == nullptr)
        return nullptr;
    const EngineString text = ScriptingStringToCpp(string);
    return std::make_shared<ios::NSString>(std::string(text.c_str(), text.size()));
}
