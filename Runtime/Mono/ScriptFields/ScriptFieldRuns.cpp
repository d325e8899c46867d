/*
 * Finds stretches of script fields whose stored bytes can be moved into a managed object together,
 * and reads a command list with their help. FindScriptFieldRuns walks the list once, joins
 * neighbours that the helper predicates accept and whose offsets touch, and records stretches of
 * two or more. ExecuteScriptCommandsWithRuns walks the list beside those runs, taking bytes
 * straight from the reader's cached block where they are all there and calling the commands' own
 * operations elsewhere. Runs hold indexes into the list, so they must be found anew if it changes.
 */
#include "Runtime/Mono/ScriptFields/ScriptFieldRuns.h"

#include <cstring>

#include "Runtime/Mono/ScriptFields/ScriptFieldCommands.h"

namespace
{
// The pointer serves as a command's identity: a command holding this StreamRead instantiation is
// the codec's single-value read, and lists built for another transfer type do not match it.
template <ScriptFieldCodec kCodec> ScriptCommandOperation PlainReadOperation()
{
    return &script_commands::ValueFieldCommand<StreamRead, typename ScriptCodecOf<kCodec>::Type>;
}

// The stored size of a field whose command copies its bytes unchanged, 0 for
// any other command.
uint32_t PlainFieldSize(const SerializationCommand& command)
{
    const ScriptFieldCodec codec = command.field.codec;
    uint32_t size = 0;
    ScriptCommandOperation plain = nullptr;
    switch (codec)
    {
    case kCodecSInt32:
        size = 4;
        plain = PlainReadOperation<kCodecSInt32>();
        break;
    case kCodecUInt32:
        size = 4;
        plain = PlainReadOperation<kCodecUInt32>();
        break;
    case kCodecFloat:
        size = 4;
        plain = PlainReadOperation<kCodecFloat>();
        break;
    case kCodecSInt64:
        size = 8;
        plain = PlainReadOperation<kCodecSInt64>();
        break;
    case kCodecUInt64:
        size = 8;
        plain = PlainReadOperation<kCodecUInt64>();
        break;
    case kCodecDouble:
        size = 8;
        plain = PlainReadOperation<kCodecDouble>();
        break;
    case kCodecVector2:
        size = 8;
        plain = PlainReadOperation<kCodecVector2>();
        break;
    case kCodecVector3:
        size = 12;
        plain = PlainReadOperation<kCodecVector3>();
        break;
    case kCodecVector4:
        size = 16;
        plain = PlainReadOperation<kCodecVector4>();
        break;
    case kCodecQuaternion:
        size = 16;
        plain = PlainReadOperation<kCodecQuaternion>();
        break;
    case kCodecColor:
        size = 16;
        plain = PlainReadOperation<kCodecColor>();
        break;
    // Booleans, characters, 8- and 16-bit integers, strings and references land here among others,
    // so each of them ends a plain run.
    default:
        return 0;
    }
    // Only the single-value command of the codec: arrays of it go their own way.
    return command.operation == plain && command.childCount == 0 ? size : 0;
}

// Booleans are kept out of PlainFieldSize because one byte in the object stands for four in the
// stream, which a straight copy would misplace.
bool IsBooleanField(const SerializationCommand& command)
{
    return command.field.codec == kCodecBool && command.childCount == 0 &&
           command.operation == PlainReadOperation<kCodecBool>();
}
} // namespace

void FindScriptFieldRuns(const SerializationCommandList& list, dynamic_array<ScriptFieldRun>& runs)
{
    runs.clear();
    const int32_t count = static_cast<int32_t>(list.commands.size());
    int32_t index = 0;
    while (index < count)
    {
        const SerializationCommand& command = list.commands[index];
        if (IsBooleanField(command))
        {
            ScriptFieldRun run{index, 1, command.field.offset, 1, true};
            int32_t next = index + 1;
            // Offsets must rise by one: booleans at 16, 17 and 18 make a run of size 3, and one at
            // 20 is left for the next search.
            while (next < count && IsBooleanField(list.commands[next]) &&
                   list.commands[next].field.offset == run.offset + static_cast<int32_t>(run.size))
            {
                ++run.size;
                ++run.count;
                ++next;
            }
            if (run.count > 1)
                runs.push_back(run);
            index = next;
            continue;
        }
        const uint32_t size = PlainFieldSize(command);
        if (size == 0)
        {
            // Group commands are followed by their children: only top-level
            // commands are met by the loop that executes the runs.
            index += 1 + (command.childCount > 0 ? command.childCount : 0);
            continue;
        }
        // For example, a 4-byte integer at 16, a Vector3 at 20 and a double at 32 touch (16 + 4 =
        // 20, 20 + 12 = 32) and give count 3, size 24. With the double at 40 instead, the run
        // would stop at size 16.
        ScriptFieldRun run{index, 1, command.field.offset, size, false};
        int32_t next = index + 1;
        while (next < count)
        {
            const SerializationCommand& following = list.commands[next];
            const uint32_t followingSize = PlainFieldSize(following);
            if (followingSize == 0 || following.field.offset != run.offset + static_cast<int32_t>(run.size))
                break;
            run.size += followingSize;
            ++run.count;
            ++next;
        }
        if (run.count > 1)
            runs.push_back(run);
        // The command that broke the run is examined afresh, since it may start a run of its own
        // or be a boolean.
        index = next;
    }
}

void ExecuteScriptCommandsWithRuns(const SerializationCommandList& list,
                                   const dynamic_array<ScriptFieldRun>& runs, StreamRead& transfer,
                                   ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    const SerializationCommand* begin = list.commands.begin();
    const SerializationCommand* end = list.commands.end();
    ScriptCommandContext context{
        true, object, klass, begin, begin, end, static_cast<size_t>(end - begin), &transfer, nullptr};
    CacheCursorReader& cursor = transfer.GetCachedReader();
    size_t nextRun = 0;
    while (context.cursor != context.end)
    {
        const int32_t index = static_cast<int32_t>(context.cursor - begin);
        // Drops runs the cursor has already passed. This also covers a run that was declined at
        // its first command: one step later its start lies behind, so its other fields go one by
        // one too.
        while (nextRun < runs.size() && runs[nextRun].first < index)
            ++nextRun;
        // Without an object there is no address to copy to, so every top-level command is called
        // and sees null data.
        if (nextRun < runs.size() && runs[nextRun].first == index && object != nullptr)
        {
            const ScriptFieldRun& run = runs[nextRun];
            if (run.booleans)
            {
                // Each boolean reads its byte and aligns to the next 4-byte
                // step of the block: from a 4-byte step, four bytes each.
                const uint32_t stored = run.size * 4;
                // Three booleans need 12 bytes left in the block, counting the padding after the
                // last one.
                if (((cursor.m_Current - cursor.m_Begin) & 3) == 0 &&
                    cursor.m_End - cursor.m_Current >= static_cast<ptrdiff_t>(stored))
                {
                    uint8_t* slots = static_cast<uint8_t*>(ScriptFieldAddress(context, run.offset));
                    for (uint32_t i = 0; i < run.size; ++i)
                        slots[i] = cursor.m_Current[i * 4] != 0 ? 1 : 0;
                    cursor.m_Current += stored;
                    context.cursor += run.count;
                    continue;
                }
                // Otherwise each boolean's own command, one by one below.
            }
            else
            {
                // Each field's own read would copy at the cursor as long as it
                // fits the locked block; the whole run fitting means every one would.
                if (cursor.m_End - cursor.m_Current >= static_cast<ptrdiff_t>(run.size))
                {
                    // One copy suffices because the fields are back to back on both sides; memcpy
                    // also puts no alignment demand on the cursor.
                    std::memcpy(static_cast<char*>(ScriptFieldAddress(context, run.offset)), cursor.m_Current,
                                run.size);
                    cursor.m_Current += run.size;
                    context.cursor += run.count;
                    continue;
                }
                // The run crosses the end of the block: its fields are read one
                // by one until the rest of it fits the block then locked.
                for (int32_t done = 0; done < run.count;)
                {
                    const SerializationCommand* command = context.cursor++;
                    context.remaining = static_cast<size_t>(context.end - context.cursor);
                    command->operation(*command, context);
                    if (++done == run.count)
                        break;
                    // The cursor now stands on the next unread field of the run, which exists
                    // because done is still below count.
                    const int32_t restOffset = context.cursor->field.offset;
                    // Three Vector3 fields from offset 16 have size 36; after the first, the rest
                    // starts at 28 and is 16 + 36 - 28 = 24 bytes.
                    const uint32_t restSize =
                        static_cast<uint32_t>(run.offset + static_cast<int32_t>(run.size) - restOffset);
                    if (cursor.m_End - cursor.m_Current >= static_cast<ptrdiff_t>(restSize))
                    {
                        std::memcpy(static_cast<char*>(ScriptFieldAddress(context, restOffset)),
                                    cursor.m_Current, restSize);
                        cursor.m_Current += restSize;
                        context.cursor += run.count - done;
                        break;
                    }
                }
                continue;
            }
        }
        const SerializationCommand* command = context.cursor++;
        // Recomputed before each operation, which is why the copying branches move only the
        // cursor.
        context.remaining = static_cast<size_t>(context.end - context.cursor);
        command->operation(*command, context);
    }
}
