/*
 * Serialises a program description into one byte vector built from 32-bit words and
 * length-prefixed strings. Write calls Word and String on a local writer, and the order of those
 * calls is the layout: nothing in the bytes names a field. Lists are preceded by their element
 * count, which is how a reader knows where the next part starts. Strings are padded, so words stay
 * on 4-byte offsets throughout.
 */
#include "Testing/GpuProgramBlobWriter.h"

void GpuProgramBlobWriter::Word(uint32_t value)
{
    // Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void GpuProgramBlobWriter::String(std::string_view text)
{
    // The length excludes the padding: "abc" becomes 03 00 00 00 61 62 63 00, and an empty text
    // the four length bytes alone.
    Word(static_cast<uint32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    // Pads by the size of the whole vector, which aligns the text because the blob itself starts
    // at offset 0.
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
}

std::vector<uint8_t> GpuProgramBlobWriter::Write(const GpuProgramBlobDescription& description)
{
    GpuProgramBlobWriter writer;
    writer.Word(kTag);
    writer.Word(description.programType);
    for (uint32_t word : description.reserved)
        writer.Word(word);
    writer.Word(static_cast<uint32_t>(description.keywords.size()));
    for (const std::string& keyword : description.keywords)
        writer.String(keyword);
    writer.String(description.code);
    writer.Word(description.extraSourceMask);
    writer.Word(static_cast<uint32_t>(description.bindings.size()));
    for (const auto& [source, target] : description.bindings)
    {
        writer.Word(static_cast<uint32_t>(source));
        writer.Word(static_cast<uint32_t>(target));
    }
    writer.Word(static_cast<uint32_t>(description.groups.size()));
    for (const GpuProgramBlobGroup& group : description.groups)
    {
        writer.String(group.name);
        writer.Word(group.size);
        writer.Word(static_cast<uint32_t>(group.parameters.size()));
        for (const GpuProgramBlobParameter& parameter : group.parameters)
        {
            writer.String(parameter.name);
            writer.Word(parameter.dataType);
            writer.Word(parameter.rowCount);
            writer.Word(parameter.columnCount);
            writer.Word(parameter.isMatrix ? 1 : 0);
            // A fixed word between the matrix flag and the index, with no field in the
            // description; dropping it would shift all that follows.
            writer.Word(0);
            writer.Word(parameter.index);
        }
    }
    writer.Word(static_cast<uint32_t>(description.resources.size()));
    for (const GpuProgramBlobResource& resource : description.resources)
    {
        writer.String(resource.name);
        writer.Word(resource.kind);
        writer.Word(resource.value1);
        writer.Word(resource.value2);
    }
    return writer.m_Bytes;
}

std::vector<uint8_t> WriteGlslEs3ProgramBlob(std::string_view source)
{
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code = std::string(source);
    // Pairs of source and target: channel 0 feeds input 0, channel 2 feeds input 1.
    description.bindings = {{0, 0}, {2, 1}};
    return GpuProgramBlobWriter::Write(description);
}
