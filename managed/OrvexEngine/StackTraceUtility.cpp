#include "managed/OrvexEngine/StackTraceUtility.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "Platform/Zembla/corlib/StringBuilder.h"

namespace OrvexEngine
{
using zembla::Array;
using zembla::New;
using zembla::Ref;
using zembla::String;
using zembla::StringBuilder;

Ref<String> StackTraceUtility::s_ProjectFolder;

namespace
{
// The fixed texts of the stack-trace format.
constexpr const char* kNamespaceSeparator = ".";
constexpr const char* kMemberSeparator = ":";
constexpr const char* kArgumentListOpener = "(";
constexpr const char* kArgumentSeparator = ", ";
constexpr const char* kCloser = ")";
constexpr const char* kLocationOpener = " (at ";
constexpr const char* kLineEnd = "\n";
constexpr const char* kMessageSeparator = ": ";
constexpr const char* kRethrowPrefix = "Rethrow as ";
constexpr const char* kNullArgumentMessage =
    "ExtractStringFromExceptionInternal called with a null exception";
constexpr const char* kNotAnExceptionMessage =
    "ExtractStringFromExceptionInternal called with an object that is not a System.Exception";

// Frames of the engine's logging path carry no location.
struct ExcludedOwner
{
    const char* name;
    const char* namespaze;
};
constexpr ExcludedOwner kExcludedOwners[] = {
    {"Debug", "OrvexEngine"},
    {"DebugLogHandler", "OrvexEngine"},
    {"Logger", "OrvexEngine"},
    {"Assert", "OrvexEngine.Assertions"},
};

// Line starts of frames inside the runtime and the class library.
constexpr const char* kSystemPrefixes[] = {
    "System.Collections.Generic.", "System.Reflection.",  "System.Runtime.",
    "System.Threading.",           "System.Diagnostics.", "Zembla.",
};

constexpr const char* kDropPrefix = "(wrapper managed-to-native)";                // P1
constexpr const char* kStopPrefix = "OrvexEngine.Internal.";                      // P2
constexpr const char* kCutMarker = " (at ";                                       // P3
constexpr const char* kDropMarkers[] = {"StackTraceUtility:", "DebugLogHandler:", // P4 to P6
                                        "Logger:Log"};
constexpr const char* kStripPrefix = "OrvexEngine.Debug:"; // P7
constexpr const char* kStripSuffix = "]";                  // P8
constexpr const char* kAtPrefix = "at ";                   // P9
constexpr const char* kBracketOpener = " [0x";             // P10
constexpr const char* kNoise = " in <filename unknown>";   // P11
constexpr const char* kLocationMarker = " in /";           // P12, five characters

Ref<String> Text(const char* utf8)
{
    return String::FromUtf8(utf8);
}

Ref<String> FormatFrames(Ref<zembla::StackTrace> trace)
{
    Ref<StringBuilder> builder = New<StringBuilder>(255);
    for (int32_t i = 0; i < trace->get_FrameCount(); ++i)
    {
        Ref<zembla::StackFrame> frame = trace->GetFrame(i);
        Ref<zembla::MethodBase> methodBase = frame->GetMethod();
        if (methodBase.IsNull())
            continue;
        const zembla::Method* method = static_cast<zembla::MethodInfo*>(methodBase.Get())->m_Method;
        if (method == nullptr || method->klass == nullptr)
            continue;
        const zembla::Class* type = method->klass;
        if (!type->namespaze.empty())
        {
            builder->Append(String::FromUtf8(type->namespaze));
            builder->Append(Text(kNamespaceSeparator));
        }
        builder->Append(String::FromUtf8(type->name));
        builder->Append(Text(kMemberSeparator));
        builder->Append(String::FromUtf8(method->name));
        builder->Append(Text(kArgumentListOpener));
        for (size_t p = 0; p < method->parameters.size(); ++p)
        {
            if (p > 0)
                builder->Append(Text(kArgumentSeparator));
            const zembla::Class* parameterClass = method->parameters[p]->klass;
            builder->Append(
                String::FromUtf8(parameterClass != nullptr ? parameterClass->name : std::string()));
        }
        builder->Append(Text(kCloser));
        Ref<String> fileName = frame->GetFileName();
        bool excluded = false;
        for (const ExcludedOwner& owner : kExcludedOwners)
            excluded |= type->name == owner.name && type->namespaze == owner.namespaze;
        if (fileName && !excluded)
        {
            builder->Append(Text(kLocationOpener));
            Ref<String> folder = StackTraceUtility::s_ProjectFolder;
            if (folder && fileName->StartsWith(folder))
                fileName = fileName->Substring(folder->Length());
            builder->Append(fileName);
            builder->Append(Text(kMemberSeparator));
            builder->Append(frame->GetFileLineNumber());
            builder->Append(Text(kCloser));
        }
        builder->Append(Text(kLineEnd));
    }
    return builder->ToString();
}

Ref<String> CurrentTrace()
{
    Ref<zembla::StackTrace> trace = New<zembla::StackTrace>(1, true);
    return FormatFrames(trace);
}
} // namespace

void StackTraceUtility::SetProjectFolder(Ref<String> folder)
{
    s_ProjectFolder = folder;
}

Ref<String> StackTraceUtility::ExtractStackTrace()
{
    return CurrentTrace();
}

Ref<String> StackTraceUtility::FormatStackTrace(Ref<zembla::StackTrace> trace)
{
    return FormatFrames(trace);
}

bool StackTraceUtility::IsSystemFrameLine(Ref<zembla::Object> line)
{
    Ref<String> text = Ref<String>::FromObject(line.AsObject());
    for (const char* prefix : kSystemPrefixes)
    {
        if (text->StartsWith(Text(prefix)))
            return true;
    }
    return false;
}

Ref<String> StackTraceUtility::PostprocessStacktrace(Ref<String> text, bool strip)
{
    if (text.IsNull())
        return String::Empty();
    Ref<Array<Ref<String>>> lines = text->Split(u'\n');
    for (int32_t j = 0; j < lines->Length(); ++j)
        lines->Data()[j] = lines->Data()[j]->Trim();

    Ref<StringBuilder> builder = New<StringBuilder>(text->Length());
    for (int32_t j = 0; j < lines->Length(); ++j)
    {
        Ref<String> line = lines->Data()[j];
        if (line->Length() == 0 || line->StartsWith(Text(kDropPrefix)))
            continue;
        if (strip)
        {
            if (line->StartsWith(Text(kStopPrefix)))
                break;
            if (j + 1 < lines->Length() && IsSystemFrameLine(line))
            {
                if (IsSystemFrameLine(lines->Data()[j + 1]))
                    continue;
                const int32_t cut = line->IndexOf(Text(kCutMarker));
                if (cut != -1)
                    line = line->Substring(0, cut);
            }
        }
        bool dropped = false;
        for (const char* marker : kDropMarkers)
            dropped |= line->Contains(Text(marker));
        if (dropped)
            continue;
        if (strip && line->StartsWith(Text(kStripPrefix)) && line->EndsWith(Text(kStripSuffix)))
            continue;
        if (line->StartsWith(Text(kAtPrefix)))
            line = line->Remove(0, 3);
        const int32_t bracket = line->IndexOf(Text(kBracketOpener));
        if (bracket != -1)
        {
            const int32_t end = line->IndexOf(Text(kStripSuffix), bracket);
            if (end > bracket)
                line = line->Remove(bracket, end - bracket + 1);
        }
        line = line->Replace(Text(kNoise), String::Empty());
        line = line->Replace(s_ProjectFolder, String::Empty());
        line = line->Replace(u'\\', u'/');
        const int32_t location = line->LastIndexOf(Text(kLocationMarker));
        if (location != -1)
        {
            line = line->Remove(location, 5);
            line = line->Insert(location, Text(kLocationOpener));
            line = String::Concat(line, Text(kCloser));
        }
        builder->Append(line);
        builder->Append(Text(kLineEnd));
    }
    return builder->ToString();
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<zembla::Object> exceptionObject,
                                                           Ref<String>& message, Ref<String>& stackTrace)
{
    if (exceptionObject.IsNull())
        zembla::RaiseArgumentException(kNullArgumentMessage);
    if (!zembla::ClassIsSubclassOf(exceptionObject->GetManagedClass(), zembla::ClassOf<zembla::Exception>(),
                                   false))
        zembla::RaiseArgumentException(kNotAnExceptionMessage);
    Ref<zembla::Exception> exception =
        Ref<zembla::Exception>::FromObjectUnchecked(exceptionObject.AsObject());

    Ref<String> outerTrace = exception->get_StackTrace();
    Ref<StringBuilder> builder = New<StringBuilder>(outerTrace ? outerTrace->Length() * 2 : 512);
    message = String::Empty();
    Ref<String> trace = String::Empty();
    for (Ref<zembla::Exception> e = exception; e; e = e->get_InnerException())
    {
        Ref<String> eTrace = e->get_StackTrace();
        if (trace->Length() == 0)
            trace = eTrace ? eTrace : String::Empty();
        else
            trace = String::Concat(String::Concat(eTrace, Text(kLineEnd)), trace);

        Ref<String> summary = String::FromUtf8(e->GetManagedClass()->name);
        Ref<String> eMessage = e->get_Message();
        if (eMessage.IsNull())
            eMessage = String::Empty();
        if (eMessage->Trim()->Length() != 0)
            summary = String::Concat(summary, Text(kMessageSeparator), eMessage);
        message = summary;
        if (e->get_InnerException())
            trace = String::Concat(String::Concat(Text(kRethrowPrefix), summary, Text(kLineEnd)), trace);
    }
    builder->Append(trace);
    builder->Append(Text(kLineEnd));
    builder->Append(CurrentTrace());
    stackTrace = builder->ToString();
}

void ZemblaDescribe(zembla::ClassBuilder<StackTraceUtility>& c)
{
    using namespace zembla;
    c.Name("OrvexEngine", "StackTraceUtility")
        .Image("OrvexEngine")
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrAbstract);
    c.StaticField("projectFolder", &StackTraceUtility::s_ProjectFolder, kFieldAttrPrivate);
    constexpr uint32_t kStatic = kMethodAttrPublic | kMethodAttrStatic;
    c.Method<&StackTraceUtility::SetProjectFolder>("SetProjectFolder", kStatic);
    c.Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace", kStatic);
    c.Method<&StackTraceUtility::FormatStackTrace>("FormatStackTrace", kStatic);
    c.Method<&StackTraceUtility::IsSystemFrameLine>("IsSystemFrameLine", kStatic);
    c.Method<&StackTraceUtility::PostprocessStacktrace>("PostprocessStacktrace", kStatic);
    c.Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal",
                                                                     kStatic);
}
ZEMBLA_REGISTER(StackTraceUtility);
} // namespace OrvexEngine
