/*
 * Replaces the matches of a POSIX extended regular expression in a string by a fixed text, walking
 * the UTF-8 input from match to match while the result is built beside it.
 */
#include "Platform/Zembla/corlib/Regex.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <regex.h>
#include <string>

namespace zembla
{
Ref<String> Regex::Replace(Ref<String> input, Ref<String> pattern, Ref<String> replacement)
{
    if (input.IsNull())
        RaiseArgumentNullException("input");
    if (pattern.IsNull())
        RaiseArgumentNullException("pattern");
    if (replacement.IsNull())
        RaiseArgumentNullException("replacement");
    const std::string patternText = pattern->ToUtf8();
    regex_t expression;
    if (regcomp(&expression, patternText.c_str(), REG_EXTENDED) != 0)
        RaiseArgumentException(("parsing \"" + patternText + "\" - invalid pattern.").c_str());
    const std::string text = input->ToUtf8();
    const std::string with = replacement->ToUtf8();
    std::string result;
    size_t position = 0;
    regmatch_t match;
    // The test is <= so that a pattern that can match empty text also matches after the last
    // character: x* replaced by - turns ab into -a-b-. Beyond position 0, REG_NOTBOL stops ^ from
    // matching where a search merely resumes.
    while (position <= text.size() &&
           regexec(&expression, text.c_str() + position, 1, &match, position > 0 ? REG_NOTBOL : 0) == 0)
    {
        result.append(text, position, static_cast<size_t>(match.rm_so));
        result += with;
        // rm_so and rm_eo count from where this search began, so position is added to get an
        // offset into text.
        const size_t end = position + static_cast<size_t>(match.rm_eo);
        if (match.rm_eo == match.rm_so)
        {
            // An empty match: keep the next character and move past it.
            if (end < text.size())
                result += text[end];
            position = end + 1;
        }
        else
            position = end;
    }
    // After an empty match at the end, position is text.size() + 1, where append would throw
    // std::out_of_range.
    if (position < text.size())
        result.append(text, position, std::string::npos);
    regfree(&expression);
    return String::FromUtf8(result);
}

void ZemblaDescribe(ClassBuilder<Regex>& c)
{
    c.Name("System.Text.RegularExpressions", "Regex").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Method<&Regex::Replace>("Replace", kMethodAttrPublic);
}
ZEMBLA_REGISTER(Regex);
} // namespace zembla
