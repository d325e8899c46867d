#pragma once

// Helpers of the JSON library's tests: texts in and out of managed strings
// and nodes, and the managed exception a body raises.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/json/JsonNode.h"

#include <string>

namespace app_scripts::testing
{
inline zembla::Ref<zembla::String> S(const std::string& utf8)
{
    return zembla::String::FromUtf8(utf8);
}

inline std::string U8(const zembla::Ref<zembla::String>& text)
{
    return text.IsNull() ? "<null>" : text->ToUtf8();
}

// The compact text of a node, "<null>" for a null reference.
inline std::string Compact(const zembla::Ref<JsonValueNode>& node)
{
    return node.IsNull() ? "<null>" : node->ToJsonText()->ToUtf8();
}

// The class name and message of the managed exception a body raises.
using OrvexEngine::testing::RaisedException;

inline zembla::Ref<JsonValueNode> Text(const char* text)
{
    return JsonValueNode::MakeText(S(text));
}
} // namespace app_scripts::testing
