#include "Runtime/Serialize/Transfer/PPtrRemap.h"

PPtrRemap::PPtrRemap(uint32_t flags, bool writeBack)
    : m_Flags(flags), m_Functor(nullptr), m_WriteBack(writeBack), m_MetaFlagStack(kMemSerialization),
      m_CurrentMetaFlags(0)
{
    m_MetaFlagStack.push_back(0);
}

void PPtrRemap::PushMetaFlag(uint32_t metaFlags)
{
    m_CurrentMetaFlags |= metaFlags;
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void PPtrRemap::PopMetaFlag()
{
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}
