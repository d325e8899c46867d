#pragma once

// System.Diagnostics.StackTrace and StackFrame: the managed frames of the
// current thread (ManagedFrame.h) or of an exception, as objects.

#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/Reflection.h"

namespace zembla
{
struct ResolvedFrame;

class StackFrame final : public Object
{
    ZEMBLA_CLASS(StackFrame, Object)
public:
    // Null when the frame names a method the metadata does not describe.
    Ref<MethodBase> GetMethod() { return m_Method; }
    // Null without file information.
    Ref<String> GetFileName() { return m_FileName; }
    int32_t GetFileLineNumber() { return m_LineNumber; }

    Ref<MethodBase> m_Method;
    Ref<String> m_FileName;
    int32_t m_LineNumber;
};

class StackTrace final : public Object
{
    ZEMBLA_CLASS(StackTrace, Object)
public:
    // The current thread's frames without the first skipFrames (the frame of
    // the method that makes the trace is frame 0).
    void Ctor();
    void Ctor(int32_t skipFrames, bool needFileInfo);
    // The frames an exception passed between where it was raised and where it was caught.
    void Ctor(Ref<Exception> exception, bool needFileInfo);

    int32_t get_FrameCount() { return m_Frames ? m_Frames->Length() : 0; }
    // Null past the count.
    Ref<StackFrame> GetFrame(int32_t index);
    Ref<String> ToString() override;

    Ref<Array<Ref<StackFrame>>> m_Frames;

private:
    void SetFrames(const std::vector<ResolvedFrame>& frames, bool needFileInfo);
};
} // namespace zembla
