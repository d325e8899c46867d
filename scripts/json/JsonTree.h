#pragma once

// The entry to the JSON node tree from text: the lenient one-pass parser
// (JsonTreeParser, reached through Parse) and the escaping of texts for the
// writers. The parser never checks the grammar: characters collect into a
// token and the structural characters decide where it goes; every scalar
// becomes a JsonTextNode holding the token without its quotes. It fails only
// for a closing bracket with no open container (kJsonErrUnbalancedClose), a
// text that ends inside quotes (kJsonErrOpenQuote), a broken escape (the
// runtime's index or format error) and a keyed value stored before any
// container opened (null reference).

#include "scripts/json/JsonNode.h"

#include <string>
#include <string_view>

namespace app_scripts
{
class JsonTree final : public zembla::Object
{
    ZEMBLA_CLASS(JsonTree, zembla::Object)
public:
    // The node that was current when the text ended (normally the root
    // container), or null when no bracket opened a container.
    static zembla::Ref<JsonValueNode> Parse(zembla::Ref<zembla::String> text);
    static zembla::Ref<JsonValueNode> JsonTreeParser(zembla::Ref<zembla::String> text);
    static zembla::Ref<zembla::String> JsonEscape(zembla::Ref<zembla::String> text);
};

void AppendJsonEscaped(std::u16string& out, std::u16string_view text);
} // namespace app_scripts
