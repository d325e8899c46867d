#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// Hands a command line to the core for the duration of a test and restores
// the process-wide state afterwards (the vector is kept, not copied).
class CommandLineTest : public testing::Test
{
protected:
    void UseArguments(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

    void TearDown() override
    {
        SetupArgv(0, nullptr);
        SetStackTraceLogType(kStackTraceLogScriptOnly);
    }

    std::vector<const char*> m_Arguments;
};

std::vector<std::string> Strings(const dynamic_array<EngineString>& values)
{
    std::vector<std::string> result;
    for (const EngineString& value : values)
        result.emplace_back(value.c_str());
    return result;
}
} // namespace

TEST_F(CommandLineTest, OptionsMatchWithoutRegardToCase)
{
    UseArguments({"player", "-BatchMode", "-RUNNATIVETESTS"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(HasCommandLineArgument("runNativeTests"));
    EXPECT_FALSE(HasCommandLineArgument("automated"));
    EXPECT_FALSE(HasCommandLineArgument("batch"));
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_TRUE(ShouldRunNativeTests());
}

TEST_F(CommandLineTest, InteractiveUnlessBatchmodeOrAutomated)
{
    UseArguments({"player", "-logFile", "out.txt"});
    EXPECT_TRUE(IsInteractiveSession());
    EXPECT_FALSE(ShouldRunNativeTests());

    UseArguments({"player", "-automated"});
    EXPECT_FALSE(IsInteractiveSession());

    UseArguments({"player", "batchmode"});
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, ValuesRunUpToTheNextOption)
{
    UseArguments({"player", "-files", "a", "b", "-other", "c", "-FILES", "d"});
    EXPECT_EQ(Strings(GetCommandLineValues("files")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetFirstCommandLineValue("Files"), "a");
    EXPECT_EQ(Strings(GetCommandLineValues("other")), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(GetCommandLineValues("missing").empty());
    EXPECT_EQ(GetFirstCommandLineValue("missing"), "");

    UseArguments({"player", "-flag", "-next"});
    EXPECT_EQ(GetFirstCommandLineValue("flag"), "");
}

TEST_F(CommandLineTest, StackTraceLogTypeValuesAreCaseSensitive)
{
    const struct
    {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"None", kStackTraceLogNone},       {"ScriptOnly", kStackTraceLogScriptOnly},
        {"Full", kStackTraceLogFull},       {"full", kStackTraceLogScriptOnly},
        {"NONE", kStackTraceLogScriptOnly},
    };
    for (const auto& c : cases)
    {
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        UseArguments({"player", "-StackTraceLogType", c.value});
        EXPECT_EQ(GetStackTraceLogType(), c.expected) << c.value;
    }

    SetStackTraceLogType(kStackTraceLogScriptOnly);
    UseArguments({"player", "-stackTraceLogType"});
    EXPECT_EQ(GetStackTraceLogType(), kStackTraceLogScriptOnly);
}
