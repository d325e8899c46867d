/*
 * Turns a thread's chain of ManagedFrame records into readable stack traces. One path copies raw
 * method and site pointers into a managed array, which can be trimmed and resolved to names later;
 * the other resolves the live chain at once. Both feed AppendFrame from the innermost frame
 * outwards with one flag carried from call to call, because folding depends on the frame before.
 * FormatStackTraceText then works from the resolved records alone.
 */
#include "Platform/Zembla/ManagedFrame.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/corlib/Array.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace zembla
{
namespace
{
// The split is at the last dot, so "A.B.Type" gives namespace "A.B" and name "Type"; without a dot
// the namespace is cleared and the whole text is the name.
void SplitTypeName(const std::string& fullName, std::string& namespaze, std::string& name)
{
    const size_t dot = fullName.rfind('.');
    if (dot == std::string::npos)
    {
        namespaze.clear();
        name = fullName;
        return;
    }
    namespaze = fullName.substr(0, dot);
    name = fullName.substr(dot + 1);
}

void FillFromMethod(ResolvedFrame& frame, const Method* method)
{
    frame.method = method;
    frame.typeNamespace = method->klass->namespaze;
    frame.typeName = method->klass->name;
    // A nested class is shown under its declaring class's namespace. Its type name is the full
    // name with that namespace and the following dot cut off: for namespace "Game" the first 5
    // characters go.
    if (method->klass->declaringClass != nullptr)
    {
        frame.typeNamespace = method->klass->declaringClass->namespaze;
        frame.typeName = ClassFullName(method->klass);
        if (!frame.typeNamespace.empty())
            frame.typeName = frame.typeName.substr(frame.typeNamespace.size() + 1);
    }
    frame.methodName = method->name;
    frame.parameterTypes.clear();
    for (const TypeDescriptor* parameter : method->parameters)
        frame.parameterTypes.push_back(TypeFullName(parameter));
}

// A binding's resolution name: "Namespace.Type::Member(Param,Param)".
void FillFromBindingName(ResolvedFrame& frame, const char* text)
{
    const std::string name(text);
    const size_t colons = name.find("::");
    const size_t open = name.find('(');
    // Without "::" the type part is empty and the member starts at 0, so the text up to "("
    // becomes the method name.
    SplitTypeName(name.substr(0, colons == std::string::npos ? 0 : colons), frame.typeNamespace,
                  frame.typeName);
    const size_t memberStart = colons == std::string::npos ? 0 : colons + 2;
    frame.methodName =
        name.substr(memberStart, open == std::string::npos ? std::string::npos : open - memberStart);
    if (open != std::string::npos)
    {
        const size_t close = name.find(')', open);
        const std::string list =
            name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        size_t start = 0;
        // For the list "A,B" the first pass pushes "A" and moves start to 2; the second finds no
        // comma, pushes "B" and stops. The empty list of "()" skips the loop, giving no parameters
        // instead of one empty name.
        while (!list.empty() && start <= list.size())
        {
            const size_t comma = list.find(',', start);
            frame.parameterTypes.push_back(
                list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    Class* klass = FindClassInAnyImage(frame.typeNamespace.c_str(), frame.typeName.c_str());
    // A name without parentheses passes -1, which keeps "no list given" apart from the 0 of an
    // empty list. When the class is not found, method stays null but the names split above still
    // make a printable frame.
    const int32_t count = open == std::string::npos ? -1 : static_cast<int32_t>(frame.parameterTypes.size());
    frame.method = klass != nullptr ? FindMethod(klass, frame.methodName.c_str(), count, 0) : nullptr;
}

// A script frame whose method the class does not describe still gets a
// method record (name, class, no parameters), so that reflection over the
// frame sees it; one record per site, kept for the process.
const Method* SyntheticMethodFor(const FrameSite* site, Class* klass)
{
    static std::mutex s_Mutex;
    static auto* s_Methods = new std::unordered_map<const FrameSite*, Method*>;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // This is a reference to the map's own slot, so assigning it below stores the record. A later
    // call with the same site finds it filled and returns the same pointer. The lock is held
    // throughout because threads share the map.
    Method*& method = (*s_Methods)[site];
    if (method == nullptr)
    {
        method = new Method;
        method->name = site->name;
        method->flags = kMethodAttrPublic;
        method->klass = klass;
        method->returnType = &ClassOf<void>()->byvalType;
    }
    return method;
}

void FillFromSite(ResolvedFrame& frame, const FrameSite* site)
{
    // File and line are set first because the fill functions below leave them alone; every kind of
    // site thus keeps its source position, while a frame without a site keeps the null file.
    frame.file = site->file;
    frame.line = site->line;
    if (site->getClass == nullptr)
    {
        FillFromBindingName(frame, site->name);
        return;
    }
    Class* klass = site->getClass();
    // A script site holds a method name but no parameter list, hence the count of -1.
    if (Method* method = FindMethod(klass, site->name, -1, 0))
    {
        FillFromMethod(frame, method);
        return;
    }
    FillFromMethod(frame, SyntheticMethodFor(site, klass));
}

// Adds the frame, folding an invoker frame into the script frame it entered.
void AppendFrame(std::vector<ResolvedFrame>& frames, bool& lastWasSite, const Method* method,
                 const FrameSite* site)
{
    if (site == nullptr && method == nullptr)
        return;
    if (site == nullptr)
    {
        // The walk goes outwards, so an invoker's frame comes right after the script frame it
        // entered. Site "Area" followed by invoker "Area" gives one entry, and clearing the flag
        // makes a second invoker "Area" an entry of its own. The flag is set only after an entry
        // was added, so back() is valid here.
        if (lastWasSite && frames.back().methodName == method->name)
        {
            lastWasSite = false;
            return;
        }
        frames.emplace_back();
        FillFromMethod(frames.back(), method);
        lastWasSite = false;
        return;
    }
    frames.emplace_back();
    FillFromSite(frames.back(), site);
    lastWasSite = true;
}
} // namespace

Ref<Array<void*>> CaptureManagedFrames()
{
    const int32_t depth = t_FrameStack.depth;
    if (depth <= 0)
        return nullptr;
    // Each frame takes two slots, method at index * 2 and site right after it, so 3 frames need 6.
    // One of the two is null, depending on which constructor made the frame.
    Object* memory = AllocateArray(ClassOf<void*>(), static_cast<int64_t>(depth) * 2);
    if (memory == nullptr)
        return nullptr;
    auto* frames = static_cast<Array<void*>*>(memory);
    void** slots = frames->Data();
    int32_t index = 0;
    // The index test keeps writes inside the array sized from depth, and the trim afterwards sets
    // the length to the pairs really written.
    for (const ManagedFrame* frame = t_FrameStack.top; frame != nullptr && index < depth;
         frame = frame->GetCaller())
    {
        slots[index * 2] = const_cast<Method*>(frame->GetMethod());
        slots[index * 2 + 1] = const_cast<FrameSite*>(frame->GetSite());
        ++index;
    }
    TrimCapturedFrames(frames, index);
    return Ref<Array<void*>>::FromObjectUnchecked(frames);
}

// Shortens the array by lowering its length, without a new allocation. The innermost frames come
// first, so they are the ones kept: count 2 on 10 slots leaves 4. A null array, a negative count
// or one that covers the whole array changes nothing.
void TrimCapturedFrames(Array<void*>* frames, int32_t count)
{
    if (frames == nullptr || count < 0 || count * 2 >= frames->Length())
        return;
    frames->m_Length = static_cast<uintptr_t>(count) * 2;
}

// May run after the captured frames were popped, since the slots hold method and site pointers and
// not the addresses of the stack records.
std::vector<ResolvedFrame> ResolveCapturedFrames(Array<void*>* frames)
{
    std::vector<ResolvedFrame> resolved;
    if (frames == nullptr)
        return resolved;
    bool lastWasSite = false;
    void** slots = frames->Data();
    for (int32_t i = 0; i + 1 < frames->Length(); i += 2)
        AppendFrame(resolved, lastWasSite, static_cast<const Method*>(slots[i]),
                    static_cast<const FrameSite*>(slots[i + 1]));
    return resolved;
}

std::vector<ResolvedFrame> CurrentResolvedFrames(int32_t skip)
{
    std::vector<ResolvedFrame> resolved;
    bool lastWasSite = false;
    for (const ManagedFrame* frame = t_FrameStack.top; frame != nullptr; frame = frame->GetCaller())
        AppendFrame(resolved, lastWasSite, frame->GetMethod(), frame->GetSite());
    // Skipping happens after folding, so an invoker and its script frame count as one. A skip
    // beyond the end empties the result: 5 of 3 frames erases 3.
    if (skip > 0)
        resolved.erase(resolved.begin(),
                       resolved.begin() + std::min<size_t>(static_cast<size_t>(skip), resolved.size()));
    return resolved;
}

// Every frame ends in a newline, the last one too, and no frames give an empty string.
std::string FormatStackTraceText(const std::vector<ResolvedFrame>& frames)
{
    std::string text;
    for (const ResolvedFrame& frame : frames)
    {
        text += "  at ";
        if (!frame.typeNamespace.empty())
            text += frame.typeNamespace + ".";
        text += frame.typeName + "." + frame.methodName + "(";
        for (size_t i = 0; i < frame.parameterTypes.size(); ++i)
        {
            if (i != 0)
                text += ',';
            text += frame.parameterTypes[i];
        }
        text += ')';
        if (frame.file != nullptr)
            text += " in " + std::string(frame.file) + ":" + std::to_string(frame.line);
        text += '\n';
    }
    return text;
}
} // namespace zembla
