#pragma once

// Foundation's property-list values: dictionaries (keys in insertion order),
// arrays, strings, byte data, dates (seconds since 2001-01-01 00:00:00 UTC)
// and numbers that remember the type they were made from (a one-character
// type encoding: "c" bool, "i" int, "q" 64-bit integer, "f" float, "d"
// double). Values are shared: a reference keeps one alive, as a retain does.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ios
{
enum class ValueKind
{
    kDictionary,
    kArray,
    kString,
    kData,
    kDate,
    kNumber,
    // A value of a class the conversions do not know (a null marker, say).
    kOther,
};

class Value;
using ValueRef = std::shared_ptr<Value>;

class Value
{
public:
    explicit Value(ValueKind kind) : m_Kind(kind) {}
    virtual ~Value() = default;
    ValueKind GetKind() const { return m_Kind; }
    // A deep copy of containers; leaves are shared (they never change).
    virtual ValueRef Copy() const = 0;

private:
    ValueKind m_Kind;
};

class NSString final : public Value
{
public:
    explicit NSString(std::string utf8) : Value(ValueKind::kString), m_Text(std::move(utf8)) {}
    const std::string& GetText() const { return m_Text; }
    ValueRef Copy() const override { return std::make_shared<NSString>(m_Text); }

private:
    std::string m_Text;
};

class DataValue final : public Value
{
public:
    explicit DataValue(std::vector<uint8_t> bytes) : Value(ValueKind::kData), m_Bytes(std::move(bytes)) {}
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    ValueRef Copy() const override { return std::make_shared<DataValue>(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

class DateValue final : public Value
{
public:
    explicit DateValue(double secondsSinceReferenceDate)
        : Value(ValueKind::kDate), m_Seconds(secondsSinceReferenceDate)
    {
    }
    double GetTimeIntervalSinceReferenceDate() const { return m_Seconds; }
    ValueRef Copy() const override { return std::make_shared<DateValue>(m_Seconds); }

private:
    double m_Seconds;
};

class NumberValue final : public Value
{
public:
    static std::shared_ptr<NumberValue> WithBool(bool value);
    static std::shared_ptr<NumberValue> WithInt(int32_t value);
    static std::shared_ptr<NumberValue> WithInteger(int64_t value);
    static std::shared_ptr<NumberValue> WithFloat(float value);
    static std::shared_ptr<NumberValue> WithDouble(double value);
    // A number of any other encoding (e.g. "s" for a 16-bit integer).
    static std::shared_ptr<NumberValue> WithEncoding(const char* encoding, double value);

    NumberValue(std::string encoding, double value)
        : Value(ValueKind::kNumber), m_Encoding(std::move(encoding)), m_Value(value)
    {
    }
    const char* GetObjCType() const { return m_Encoding.c_str(); }
    bool BoolValue() const { return m_Value != 0.0; }
    int32_t IntValue() const { return static_cast<int32_t>(static_cast<int64_t>(m_Value)); }
    int64_t LongLongValue() const { return static_cast<int64_t>(m_Value); }
    float FloatValue() const { return static_cast<float>(m_Value); }
    double DoubleValue() const { return m_Value; }
    ValueRef Copy() const override { return std::make_shared<NumberValue>(m_Encoding, m_Value); }

private:
    std::string m_Encoding;
    // Doubles hold every int32 and float exactly; 64-bit integers beyond
    // 2^53 are not used by these values.
    double m_Value;
};

class OtherValue final : public Value
{
public:
    explicit OtherValue(std::string className) : Value(ValueKind::kOther), m_ClassName(std::move(className))
    {
    }
    const std::string& GetClassName() const { return m_ClassName; }
    ValueRef Copy() const override { return std::make_shared<OtherValue>(m_ClassName); }

private:
    std::string m_ClassName;
};

class NSArray final : public Value
{
public:
    NSArray() : Value(ValueKind::kArray) {}
    void Add(ValueRef value) { m_Items.push_back(std::move(value)); }
    size_t GetCount() const { return m_Items.size(); }
    const ValueRef& GetItem(size_t index) const { return m_Items[index]; }
    ValueRef Copy() const override;

private:
    std::vector<ValueRef> m_Items;
};

class NSMutableDictionary final : public Value
{
public:
    NSMutableDictionary() : Value(ValueKind::kDictionary) {}
    // Room for that many entries without growing.
    void Reserve(size_t capacity) { m_Entries.reserve(capacity); }
    size_t GetCapacity() const { return m_Entries.capacity(); }
    // Sets the value of the key (keys equal by kind and content), keeping
    // the first position of a key already present.
    void Set(ValueRef key, ValueRef value);
    void Set(const char* key, ValueRef value);
    // Null when absent.
    ValueRef Get(const Value& key) const;
    ValueRef Get(const char* key) const;
    size_t GetCount() const { return m_Entries.size(); }
    // Keys and values in enumeration order.
    const ValueRef& KeyAt(size_t index) const { return m_Entries[index].first; }
    const ValueRef& ValueAt(size_t index) const { return m_Entries[index].second; }
    ValueRef Copy() const override;

private:
    std::vector<std::pair<ValueRef, ValueRef>> m_Entries;
};

// Content equality (containers compared element by element).
bool ValuesEqual(const Value& a, const Value& b);

inline ValueRef MakeString(const char* utf8)
{
    return std::make_shared<NSString>(utf8 != nullptr ? utf8 : "");
}
// The text of a string value, else null.
const std::string* StringOf(const ValueRef& value);
} // namespace ios
