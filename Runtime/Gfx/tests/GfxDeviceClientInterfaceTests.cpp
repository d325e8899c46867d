// The device client stands in front of every operation of the device
// interface: each is the client's own (forwarded or written as a command) or
// named among the operations whose base behaviour it keeps. Read from the
// headers themselves, so that an operation added to the interface fails here
// until the client takes it.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

namespace
{
std::string ReadSource(const char* relative)
{
    std::ifstream file(std::string(ORVEX_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Comments out, so that names in them do not count.
std::string StripComments(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 2, "//") == 0)
            i = std::min(text.find('\n', i), text.size()) - 1;
        else if (text.compare(i, 2, "/*") == 0)
            i = text.find("*/", i) + 1;
        else
            out += text[i];
    }
    return out;
}

// The class body of `name` (from its opening brace to the closing one).
std::string ClassBody(const std::string& text, const std::string& name)
{
    const size_t start = text.find("class " + name + "\n");
    const size_t start2 = start != std::string::npos ? start : text.find("class " + name + " ");
    if (start2 == std::string::npos)
        return "";
    size_t open = text.find('{', start2);
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i)
    {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth == 0)
            return text.substr(open, i - open + 1);
    }
    return "";
}

// The identifier just before the parameter list that ends at `close`.
std::string NameBeforeParameters(const std::string& text, size_t close)
{
    int depth = 0;
    size_t i = close;
    for (;; --i)
    {
        depth += text[i] == ')' ? 1 : text[i] == '(' ? -1 : 0;
        if (depth == 0 || i == 0)
            break;
    }
    size_t end = i;
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_'))
        --begin;
    // Destructors answer with their tilde.
    if (begin > 0 && text[begin - 1] == '~')
        --begin;
    return text.substr(begin, end - begin);
}

// Names declared `virtual` in a class body (the destructor left out).
std::set<std::string> VirtualOperations(const std::string& body)
{
    std::set<std::string> names;
    for (size_t at = body.find("virtual "); at != std::string::npos; at = body.find("virtual ", at + 1))
    {
        const size_t open = body.find('(', at);
        std::string declaration = body.substr(at, open - at);
        if (declaration.find('~') != std::string::npos)
            continue;
        size_t end = declaration.size();
        while (end > 0 && std::isspace(static_cast<unsigned char>(declaration[end - 1])))
            --end;
        size_t begin = end;
        while (begin > 0 && (std::isalnum(static_cast<unsigned char>(declaration[begin - 1])) ||
                             declaration[begin - 1] == '_'))
            --begin;
        names.insert(declaration.substr(begin, end - begin));
    }
    return names;
}

// Names the class body declares with `override`.
std::set<std::string> Overrides(const std::string& body)
{
    std::set<std::string> names;
    for (size_t at = body.find("override"); at != std::string::npos; at = body.find("override", at + 1))
    {
        size_t close = body.rfind(')', at);
        if (close == std::string::npos)
            continue;
        const std::string name = NameBeforeParameters(body, close);
        if (!name.empty() && name[0] != '~')
            names.insert(name);
    }
    return names;
}
} // namespace

TEST(GfxDeviceClientInterface, EveryDeviceOperationIsTheClientsOrKeptOnPurpose)
{
    const std::string device = StripComments(ReadSource("Runtime/Gfx/GfxDevice/GfxDevice.h"));
    const std::string client = StripComments(ReadSource("Runtime/Gfx/Threaded/GfxDeviceClient.h"));
    const std::set<std::string> operations = VirtualOperations(ClassBody(device, "GfxDevice"));
    const std::set<std::string> overridden = Overrides(ClassBody(client, "GfxDeviceClient"));
    const std::set<std::string> kept(std::begin(kGfxDeviceClientBaseOperations),
                                     std::end(kGfxDeviceClientBaseOperations));
    // The reading itself: the interface is large and has operations of every
    // shape (const, defaults, bodies in the header).
    ASSERT_GT(operations.size(), 200u);
    ASSERT_TRUE(operations.count("GetWorldViewMatrix") && operations.count("WrapMetalDepthDisplaySurface") &&
                operations.count("PresentFrame") && operations.count("GetUnsupportedGPUText"));
    ASSERT_TRUE(overridden.count("PresentFrame") && overridden.count("GetWireframe"));

    for (const std::string& name : operations)
        EXPECT_TRUE(overridden.count(name) != 0 || kept.count(name) != 0)
            << name << " is neither forwarded by the device client nor kept on purpose";
    for (const std::string& name : kept)
    {
        EXPECT_TRUE(operations.count(name) != 0) << name << " is kept but is no device operation";
        EXPECT_EQ(0u, overridden.count(name)) << name << " is kept and overridden at once";
    }
    for (const std::string& name : overridden)
        EXPECT_TRUE(operations.count(name) != 0) << name << " overrides nothing of the device interface";
}
