/*
 * Turns resolved call frames into managed StackFrame objects and back into text. The frames come
 * either from the current thread or from those captured in an exception, and all three
 * constructors hand them to SetFrames, which fills m_Frames. GetFrame and ToString only read that
 * array, so a trace is a snapshot that does not follow later calls. The describe functions
 * register both classes for the runtime.
 */
#include "Platform/Zembla/corlib/StackTrace.h"

#include "Platform/Zembla/ManagedFrame.h"
#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
constexpr uint32_t kConstructorFlags = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;

// A trace made through the runtime's invoker starts with the constructor's own frame.
std::vector<ResolvedFrame> FramesOutsideStackTrace(int32_t skip)
{
    // Nothing is skipped in this call, because the number of StackTrace frames on top depends on
    // how the constructor was reached. They are counted and removed below.
    std::vector<ResolvedFrame> frames = CurrentResolvedFrames(0);
    size_t first = 0;
    // Only the leading run of StackTrace methods is dropped. A frame without a method ends the
    // run, and testing for null first keeps klass from being read through a null pointer.
    while (first < frames.size() && frames[first].method != nullptr &&
           frames[first].method->klass == ClassOf<StackTrace>())
        ++first;
    frames.erase(frames.begin(), frames.begin() + static_cast<ptrdiff_t>(first));
    // The caller's skip counts from the first frame outside StackTrace. It is capped at the frames
    // left, so skipping 10 of 4 gives an empty trace, and a negative skip removes nothing.
    if (skip > 0)
        frames.erase(frames.begin(), frames.begin() + static_cast<ptrdiff_t>(std::min<size_t>(
                                                          static_cast<size_t>(skip), frames.size())));
    return frames;
}
} // namespace

void StackTrace::Ctor()
{
    SetFrames(FramesOutsideStackTrace(0), false);
}

void StackTrace::Ctor(int32_t skipFrames, bool needFileInfo)
{
    SetFrames(FramesOutsideStackTrace(skipFrames), needFileInfo);
}

void StackTrace::Ctor(Ref<Exception> exception, bool needFileInfo)
{
    if (exception.IsNull())
        RaiseArgumentException("e");
    // Captured frames are used as they are, without the removal of StackTrace frames that the
    // other constructors do.
    SetFrames(ResolveCapturedFrames(exception->_stackFrames.Get()), needFileInfo);
}

void StackTrace::SetFrames(const std::vector<ResolvedFrame>& frames, bool needFileInfo)
{
    Ref<Array<Ref<StackFrame>>> list = Array<Ref<StackFrame>>::New(static_cast<int32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        Ref<StackFrame> frame = New<StackFrame>();
        // GetMethodInfo gives null for a null method, so an unknown method still takes its place
        // in the list and frame indexes stay aligned with the input. The const_cast is there
        // because reflection works on non-const Method pointers.
        frame->m_Method = GetMethodInfo(const_cast<Method*>(frames[i].method));
        // The line number is stored only together with a file name, so a frame without a file gets
        // neither.
        if (needFileInfo && frames[i].file != nullptr)
        {
            frame->m_FileName = String::FromUtf8(frames[i].file);
            frame->m_LineNumber = frames[i].line;
        }
        list->Data()[i] = frame;
    }
    m_Frames = list;
}

Ref<StackFrame> StackTrace::GetFrame(int32_t index)
{
    // An index outside the range, negative ones included, gives null instead of an exception, as
    // does a trace whose frames were never set.
    if (m_Frames.IsNull() || index < 0 || index >= m_Frames->Length())
        return nullptr;
    return m_Frames->Data()[index];
}

Ref<String> StackTrace::ToString()
{
    std::vector<ResolvedFrame> frames;
    for (int32_t i = 0; i < get_FrameCount(); ++i)
    {
        StackFrame* frame = m_Frames->Data()[i].Get();
        // Frames without a method have nothing to print and are left out, so the text can have
        // fewer entries than get_FrameCount reports.
        if (frame->m_Method.IsNull())
            continue;
        ResolvedFrame resolved;
        // The field is declared as MethodBase, but SetFrames stores a MethodInfo in it, which the
        // downcast depends on.
        const Method* method = static_cast<MethodInfo*>(frame->m_Method.Get())->m_Method;
        resolved.typeNamespace = method->klass->namespaze;
        resolved.typeName = method->klass->name;
        resolved.methodName = method->name;
        // Parameter types are rebuilt as full names from the method's descriptors, so that
        // overloads can be told apart in the text.
        for (const TypeDescriptor* parameter : method->parameters)
            resolved.parameterTypes.push_back(TypeFullName(parameter));
        frames.push_back(std::move(resolved));
    }
    return String::FromUtf8(FormatStackTraceText(frames));
}

void ZemblaDescribe(ClassBuilder<StackFrame>& c)
{
    c.Name("System.Diagnostics", "StackFrame")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, StackFrame, m_Method, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, StackFrame, m_FileName, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, StackFrame, m_LineNumber, kFieldAttrPrivate);
    c.Method<&StackFrame::GetMethod>("GetMethod", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&StackFrame::GetFileName>("GetFileName", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&StackFrame::GetFileLineNumber>("GetFileLineNumber", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(StackFrame);

void ZemblaDescribe(ClassBuilder<StackTrace>& c)
{
    c.Name("System.Diagnostics", "StackTrace")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, StackTrace, m_Frames, kFieldAttrPrivate);
    // Each cast names the exact signature, which picks one of the three Ctor overloads.
    c.Method<static_cast<void (StackTrace::*)()>(&StackTrace::Ctor)>(".ctor", kConstructorFlags);
    c.Method<static_cast<void (StackTrace::*)(int32_t, bool)>(&StackTrace::Ctor)>(".ctor", kConstructorFlags);
    c.Method<static_cast<void (StackTrace::*)(Ref<Exception>, bool)>(&StackTrace::Ctor)>(".ctor",
                                                                                         kConstructorFlags);
    c.Method<&StackTrace::get_FrameCount>("get_FrameCount",
                                          kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&StackTrace::GetFrame>("GetFrame", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&StackTrace::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(StackTrace);
} // namespace zembla
