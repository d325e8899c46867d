/*
 * Moves a text asset's two strings through the serializer and registers the class with the object
 * system. Each of the five transfer overrides lets NamedObject handle its part first and then runs
 * the same template over m_Script and m_PathName, so the fields keep one order whether they are
 * written, read or described in a type tree. A field added to that template therefore reaches all
 * five paths at once.
 */
#include "Runtime/Mono/Scripts/TextAsset.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
constexpr uint32_t kScriptTextMetaFlags = kLongTextFieldFlag | kHiddenFieldFlag;
constexpr uint32_t kPathNameMetaFlags = kHiddenFieldFlag;
} // namespace

TextAsset::TextAsset(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() = default;

template <class TransferFunction> void TextAsset::TransferTextAsset(TransferFunction& transfer)
{
    // Both strings are followed by an alignment step, since their length can be any number of
    // bytes. Dropping one of the steps changes the layout for the write and the reads alike.
    transfer.Transfer(m_Script, "m_Script", kScriptTextMetaFlags);
    transfer.Align();
    transfer.Transfer(m_PathName, "m_PathName", kPathNameMetaFlags);
    transfer.Align();
}

void TextAsset::TransferWrite(StreamWrite& transfer)
{
    NamedObject::TransferWrite(transfer);
    TransferTextAsset(transfer);
}
void TextAsset::TransferRead(StreamRead& transfer)
{
    NamedObject::TransferRead(transfer);
    TransferTextAsset(transfer);
}
void TextAsset::TransferTypeTree(TypeTreeBuild& transfer)
{
    NamedObject::TransferTypeTree(transfer);
    TransferTextAsset(transfer);
}
void TextAsset::TransferSwappedRead(SwappedStreamRead& transfer)
{
    NamedObject::TransferSwappedRead(transfer);
    TransferTextAsset(transfer);
}
void TextAsset::TransferConvertingRead(ConvertingRead& transfer)
{
    NamedObject::TransferConvertingRead(transfer);
    TransferTextAsset(transfer);
}

bool TextAsset::SetScriptTextRaw(const EngineString& text, bool)
{
    m_Script = text;
    return true;
}

const EngineString& TextAsset::GetClassNameText() const
{
    // The function returns a reference, so the empty string has to outlive the call.
    static const EngineString s_Empty;
    return s_Empty;
}

void TextAsset::RegisterClass()
{
    // The parent comes first, because the next call names it as the base of this class.
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "TextAsset", sizeof(TextAsset),
                        &ProduceObjectOfClass<TextAsset>, false);
}
