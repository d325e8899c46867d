/*
 * Creates numbers, keeps dictionaries as ordered lists of entries, and copies and compares values
 * by content. Looking up a key given as a value is a linear search with ValuesEqual, which itself
 * calls Get to compare nested dictionaries. A change to equality therefore also changes which keys
 * count as the same.
 */
#include "Platform/iOS/Foundation/FoundationValues.h"

namespace ios
{
std::shared_ptr<NumberValue> NumberValue::WithBool(bool value)
{
    return std::make_shared<NumberValue>("c", value ? 1.0 : 0.0);
}
std::shared_ptr<NumberValue> NumberValue::WithInt(int32_t value)
{
    return std::make_shared<NumberValue>("i", value);
}
std::shared_ptr<NumberValue> NumberValue::WithInteger(int64_t value)
{
    return std::make_shared<NumberValue>("q", static_cast<double>(value));
}
std::shared_ptr<NumberValue> NumberValue::WithFloat(float value)
{
    // Widening a float to double is exact, so FloatValue gives it back unchanged. It also means
    // 0.1f does not equal the double 0.1.
    return std::make_shared<NumberValue>("f", value);
}
std::shared_ptr<NumberValue> NumberValue::WithDouble(double value)
{
    return std::make_shared<NumberValue>("d", value);
}
std::shared_ptr<NumberValue> NumberValue::WithEncoding(const char* encoding, double value)
{
    return std::make_shared<NumberValue>(encoding != nullptr ? encoding : "", value);
}

ValueRef NSArray::Copy() const
{
    auto copy = std::make_shared<NSArray>();
    // Null items stay null, so the copy keeps the count and the positions.
    for (const ValueRef& item : m_Items)
        copy->Add(item != nullptr ? item->Copy() : nullptr);
    return copy;
}

void NSMutableDictionary::Set(ValueRef key, ValueRef value)
{
    if (key == nullptr)
        return;
    for (auto& entry : m_Entries)
    {
        if (ValuesEqual(*entry.first, *key))
        {
            // Only the value is replaced; the key object stored first stays in place, and so does
            // its position.
            entry.second = std::move(value);
            return;
        }
    }
    m_Entries.emplace_back(std::move(key), std::move(value));
}

void NSMutableDictionary::Set(const char* key, ValueRef value)
{
    Set(MakeString(key), std::move(value));
}

ValueRef NSMutableDictionary::Get(const Value& key) const
{
    for (const auto& entry : m_Entries)
        if (ValuesEqual(*entry.first, key))
            return entry.second;
    // A key stored with a null value gives the same result as an absent key; only KeyAt and
    // GetCount show the difference.
    return nullptr;
}

ValueRef NSMutableDictionary::Get(const char* key) const
{
    // Null is read as "", matching what MakeString does when an entry is set by text. Comparing
    // texts directly spares building a temporary key.
    const char* text = key != nullptr ? key : "";
    for (const auto& entry : m_Entries)
        if (entry.first->GetKind() == ValueKind::kString &&
            static_cast<const NSString&>(*entry.first).GetText() == text)
            return entry.second;
    return nullptr;
}

ValueRef NSMutableDictionary::Copy() const
{
    auto copy = std::make_shared<NSMutableDictionary>();
    // Entries are appended directly because the source's keys went through Set already; this keeps
    // their order without a search for each one.
    for (const auto& entry : m_Entries)
        copy->m_Entries.emplace_back(entry.first->Copy(),
                                     entry.second != nullptr ? entry.second->Copy() : nullptr);
    return copy;
}

bool ValuesEqual(const Value& a, const Value& b)
{
    // The casts below depend on this check, since the kind is what tells the concrete class.
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
    case ValueKind::kString:
        return static_cast<const NSString&>(a).GetText() == static_cast<const NSString&>(b).GetText();
    case ValueKind::kData:
        return static_cast<const DataValue&>(a).GetBytes() == static_cast<const DataValue&>(b).GetBytes();
    case ValueKind::kDate:
        return static_cast<const DateValue&>(a).GetTimeIntervalSinceReferenceDate() ==
               static_cast<const DateValue&>(b).GetTimeIntervalSinceReferenceDate();
    case ValueKind::kNumber:
        // The encoding is left out, so a bool true and an int 1 are equal and address the same
        // dictionary entry.
        return static_cast<const NumberValue&>(a).DoubleValue() ==
               static_cast<const NumberValue&>(b).DoubleValue();
    case ValueKind::kOther:
        // Equal only to itself. Copy makes a new object, so a container holding such a value does
        // not equal its own copy.
        return &a == &b;
    case ValueKind::kArray:
    {
        const auto& left = static_cast<const NSArray&>(a);
        const auto& right = static_cast<const NSArray&>(b);
        if (left.GetCount() != right.GetCount())
            return false;
        for (size_t i = 0; i < left.GetCount(); ++i)
        {
            const ValueRef& x = left.GetItem(i);
            const ValueRef& y = right.GetItem(i);
            // Two nulls at the same index match, a null and a value do not; the order matters.
            if ((x == nullptr) != (y == nullptr) || (x != nullptr && !ValuesEqual(*x, *y)))
                return false;
        }
        return true;
    }
    case ValueKind::kDictionary:
    {
        const auto& left = static_cast<const NSMutableDictionary&>(a);
        const auto& right = static_cast<const NSMutableDictionary&>(b);
        if (left.GetCount() != right.GetCount())
            return false;
        for (size_t i = 0; i < left.GetCount(); ++i)
        {
            // Entries are matched by key, so insertion order does not matter. With equal counts
            // and keys kept distinct by Set, checking from one side is enough.
            ValueRef other = right.Get(*left.KeyAt(i));
            const ValueRef& mine = left.ValueAt(i);
            if (other == nullptr || mine == nullptr || !ValuesEqual(*mine, *other))
                return false;
        }
        return true;
    }
    }
    return false;
}

const std::string* StringOf(const ValueRef& value)
{
    if (value == nullptr || value->GetKind() != ValueKind::kString)
        return nullptr;
    // The pointer leads into the value's own text, so it is valid only while some reference keeps
    // that value alive.
    return &static_cast<const NSString&>(*value).GetText();
}
} // namespace ios
