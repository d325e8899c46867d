#pragma once

// The JSON node tree: every JSON reply the application reads becomes a tree
// of these nodes. Scalars keep the text that stood in the reply and convert
// on demand; a look-up of a missing key or index gives a placeholder
// (JsonPendingNode) that equals null, reads as the empty text and, written
// through once, builds the missing structure in its parent.
//
// Nodes are shared by reference; no node knows its parent but the
// placeholder. The virtual operations keep the order below (after Object's
// equality, hash code and text, which ToJsonText forwards to).
//
// Main thread only; nothing locks.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/BinaryReader.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/Interfaces.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/Stream.h"
#include "Platform/Zembla/corlib/String.h"
#include "scripts/json/JsonConstants.h"

namespace app_scripts
{
class JsonListNode;
class JsonMapNode;

class JsonValueNode : public zembla::Object
{
    ZEMBLA_CLASS(JsonValueNode, zembla::Object)
public:
    // Object's three: the compact text, the identity hash, and the node
    // equality (same reference).
    zembla::Ref<zembla::String> ToString() override;
    int32_t GetHashCode() override;
    bool Equals(zembla::Ref<zembla::Object> other) override;

    virtual void Insert(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node);
    virtual zembla::Ref<JsonValueNode> GetAt(int32_t index);
    virtual void SetAt(int32_t index, zembla::Ref<JsonValueNode> node);
    virtual zembla::Ref<JsonValueNode> GetChild(zembla::Ref<zembla::String> key);
    virtual void SetChild(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node);
    virtual zembla::Ref<zembla::String> GetText();
    virtual void SetText(zembla::Ref<zembla::String> text);
    virtual int32_t ChildCount();
    virtual void Append(zembla::Ref<JsonValueNode> node);
    virtual zembla::Ref<JsonValueNode> RemoveKey(zembla::Ref<zembla::String> key);
    virtual zembla::Ref<JsonValueNode> RemoveAt(int32_t index);
    virtual zembla::Ref<JsonValueNode> RemoveNode(zembla::Ref<JsonValueNode> node);
    // A walk that runs once: a change to the container during it, or a
    // Reset, raises an error.
    virtual zembla::Ref<zembla::IEnumerator> Children();
    virtual zembla::Ref<zembla::String> ToIndentedText(zembla::Ref<zembla::String> prefix);
    virtual int32_t GetInt();
    virtual void SetInt(int32_t value);
    virtual float GetFloat();
    virtual void SetFloat(float value);
    virtual double GetDouble();
    virtual void SetDouble(double value);
    virtual bool GetBool();
    virtual void SetBool(bool value);
    virtual zembla::Ref<JsonListNode> AsList();
    virtual zembla::Ref<JsonMapNode> AsMap();
    virtual void WriteBinary(zembla::Ref<zembla::BinaryWriter> writer);

    zembla::Ref<zembla::String> ToJsonText() { return ToString(); }

    // Node equality: a placeholder equals null; otherwise the same reference.
    static bool op_Equality(zembla::Ref<zembla::Object> a, zembla::Ref<zembla::Object> b);
    static bool op_Inequality(zembla::Ref<zembla::Object> a, zembla::Ref<zembla::Object> b)
    {
        return !op_Equality(a, b);
    }
    // Text conversions.
    static zembla::Ref<JsonValueNode> MakeText(zembla::Ref<zembla::String> text);
    static zembla::Ref<zembla::String> TextOrNull(zembla::Ref<JsonValueNode> node);

    // The binary form through streams, files and Base64 (JsonBinary.cpp).
    void WriteBinaryTo(zembla::Ref<zembla::Stream> stream);
    void SaveFile(zembla::Ref<zembla::String> path);
    zembla::Ref<zembla::String> ToBase64();
    static zembla::Ref<JsonValueNode> ReadBinary(zembla::Ref<zembla::BinaryReader> reader);
    static zembla::Ref<JsonValueNode> ReadBinaryFrom(zembla::Ref<zembla::Stream> stream);
    static zembla::Ref<JsonValueNode> LoadFile(zembla::Ref<zembla::String> path);
    static zembla::Ref<JsonValueNode> FromBase64(zembla::Ref<zembla::String> text);
    // The compressed form does not exist: each raises kJsonErrNoCompression.
    void WriteCompressedTo(zembla::Ref<zembla::Stream> stream);
    void SaveCompressedFile(zembla::Ref<zembla::String> path);
    zembla::Ref<zembla::String> ToCompressedBase64();
    static zembla::Ref<JsonValueNode> ReadCompressedFrom(zembla::Ref<zembla::Stream> stream);
    static zembla::Ref<JsonValueNode> LoadCompressedFile(zembla::Ref<zembla::String> path);
    static zembla::Ref<JsonValueNode> FromCompressedBase64(zembla::Ref<zembla::String> text);
};

class JsonListNode : public JsonValueNode
{
    ZEMBLA_CLASS(JsonListNode, JsonValueNode)
public:
    using ItemList = zembla::List<zembla::Ref<JsonValueNode>>;

    void Ctor();
    zembla::Ref<zembla::String> ToString() override;
    void Insert(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<JsonValueNode> GetAt(int32_t index) override;
    void SetAt(int32_t index, zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<JsonValueNode> GetChild(zembla::Ref<zembla::String> key) override;
    void SetChild(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node) override;
    int32_t ChildCount() override;
    zembla::Ref<JsonValueNode> RemoveAt(int32_t index) override;
    zembla::Ref<JsonValueNode> RemoveNode(zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<zembla::IEnumerator> Children() override;
    zembla::Ref<zembla::String> ToIndentedText(zembla::Ref<zembla::String> prefix) override;
    zembla::Ref<JsonListNode> AsList() override { return zembla::Ref<JsonListNode>(this); }
    void WriteBinary(zembla::Ref<zembla::BinaryWriter> writer) override;
    // The direct walk: the elements in order.
    zembla::Ref<zembla::IEnumerator> GetEnumerator() { return Children(); }

    zembla::Ref<ItemList> items;
};

class JsonMapNode : public JsonValueNode
{
    ZEMBLA_CLASS(JsonMapNode, JsonValueNode)
public:
    using EntryMap = zembla::Dictionary<zembla::Ref<zembla::String>, zembla::Ref<JsonValueNode>>;

    void Ctor();
    zembla::Ref<zembla::String> ToString() override;
    // The empty key files the node under a new random identifier.
    void Insert(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<JsonValueNode> GetAt(int32_t index) override;
    void SetAt(int32_t index, zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<JsonValueNode> GetChild(zembla::Ref<zembla::String> key) override;
    void SetChild(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node) override;
    int32_t ChildCount() override;
    zembla::Ref<JsonValueNode> RemoveKey(zembla::Ref<zembla::String> key) override;
    zembla::Ref<JsonValueNode> RemoveAt(int32_t index) override;
    zembla::Ref<JsonValueNode> RemoveNode(zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<zembla::IEnumerator> Children() override;
    zembla::Ref<zembla::String> ToIndentedText(zembla::Ref<zembla::String> prefix) override;
    zembla::Ref<JsonMapNode> AsMap() override { return zembla::Ref<JsonMapNode>(this); }
    void WriteBinary(zembla::Ref<zembla::BinaryWriter> writer) override;
    // The direct walk: (key, value) pairs in enumeration order.
    zembla::Ref<zembla::DictionaryEnumerator<zembla::Ref<zembla::String>, zembla::Ref<JsonValueNode>>>
    GetEnumerator()
    {
        return entries->GetEnumerator();
    }

    zembla::Ref<EntryMap> entries;
};

class JsonTextNode : public JsonValueNode
{
    ZEMBLA_CLASS(JsonTextNode, JsonValueNode)
public:
    // Stored as is (a null text as the empty text).
    void Ctor(zembla::Ref<zembla::String> value);
    // An empty text, then SetInt / SetFloat / SetDouble / SetBool.
    void Ctor(int32_t value);
    void Ctor(float value);
    void Ctor(double value);
    void Ctor(bool value);
    zembla::Ref<zembla::String> ToString() override;
    zembla::Ref<zembla::String> GetText() override { return text; }
    void SetText(zembla::Ref<zembla::String> value) override;
    void WriteBinary(zembla::Ref<zembla::BinaryWriter> writer) override;

    zembla::Ref<zembla::String> text;
};

// Stands for a child that does not exist yet; its first write attaches the
// node it builds to its parent (Append without a key, Insert with one) and
// leaves it spent. A write through a spent placeholder raises
// InvalidOperationException.
class JsonPendingNode : public JsonValueNode
{
    ZEMBLA_CLASS(JsonPendingNode, JsonValueNode)
public:
    // A null key appends to the parent.
    void Ctor(zembla::Ref<JsonValueNode> parentNode, zembla::Ref<zembla::String> keyText);
    zembla::Ref<zembla::String> ToString() override;
    bool Equals(zembla::Ref<zembla::Object> other) override;
    void Insert(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<JsonValueNode> GetAt(int32_t index) override;
    void SetAt(int32_t index, zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<JsonValueNode> GetChild(zembla::Ref<zembla::String> key) override;
    void SetChild(zembla::Ref<zembla::String> key, zembla::Ref<JsonValueNode> node) override;
    void Append(zembla::Ref<JsonValueNode> node) override;
    zembla::Ref<zembla::String> ToIndentedText(zembla::Ref<zembla::String> prefix) override;
    int32_t GetInt() override;
    void SetInt(int32_t value) override;
    float GetFloat() override;
    void SetFloat(float value) override;
    double GetDouble() override;
    void SetDouble(double value) override;
    bool GetBool() override;
    void SetBool(bool value) override;
    zembla::Ref<JsonListNode> AsList() override;
    zembla::Ref<JsonMapNode> AsMap() override;

    zembla::Ref<JsonValueNode> parent;
    zembla::Ref<zembla::String> key;

private:
    void Attach(zembla::Ref<JsonValueNode> node);
};

// The node as T when it is one (of class T or derived), else null; cheaper
// than dynamic_cast on the parser's and the writers' paths.
template <class T> T* JsonNodeAs(zembla::Object* node)
{
    if (node == nullptr)
        return nullptr;
    zembla::Class* klass = node->GetManagedClass();
    if (klass == zembla::ClassOf<T>() || zembla::ClassIsSubclassOf(klass, zembla::ClassOf<T>(), false))
        return static_cast<T*>(node);
    return nullptr;
}

// Raises System.Exception with the message (the JSON errors of the tree,
// the parser and the binary form).
[[noreturn]] void RaiseJsonError(const std::string& message);
} // namespace app_scripts
