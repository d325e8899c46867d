#include "Runtime/Objects/GUI/GUIEvent.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>

namespace
{
char* DuplicateCommandName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(ORVEX_MALLOC(kMemNewDelete, size));
    std::memcpy(copy, name, size);
    return copy;
}
} // namespace

GUIEvent::GUIEvent(int32_t displayIndex)
    : m_Type(kTypeIgnore), m_Reserved(0), m_MousePosition(0.0f, 0.0f), m_Delta(0.0f, 0.0f), m_Button(0),
      m_Modifiers(0), m_Pressure(0.0f), m_ClickCount(0), m_Character(0), m_KeyCode(0),
      m_DisplayIndex(displayIndex), m_CommandName(nullptr)
{
}

GUIEvent::GUIEvent(const GUIEvent& source)
{
    CopyConstruct(source);
}

void GUIEvent::CopyConstruct(const GUIEvent& source)
{
    CopyFieldsFrom(source);
    m_CommandName = DuplicateCommandName(source.m_CommandName);
}

GUIEvent& GUIEvent::operator=(const GUIEvent& source)
{
    if (this == &source)
        return *this;
    // Duplicate before freeing: the source may share this record's name.
    char* name = DuplicateCommandName(source.m_CommandName);
    CopyFieldsFrom(source);
    ORVEX_FREE(kMemNewDelete, m_CommandName);
    m_CommandName = name;
    return *this;
}

GUIEvent::~GUIEvent()
{
    ORVEX_FREE(kMemNewDelete, m_CommandName);
}

void GUIEvent::SetCommandName(const char* name)
{
    char* copy = DuplicateCommandName(name);
    ORVEX_FREE(kMemNewDelete, m_CommandName);
    m_CommandName = copy;
}

void GUIEvent::CopyFieldsFrom(const GUIEvent& source)
{
    m_Type = source.m_Type;
    m_Reserved = source.m_Reserved;
    m_MousePosition = source.m_MousePosition;
    m_Delta = source.m_Delta;
    m_Button = source.m_Button;
    m_Modifiers = source.m_Modifiers;
    m_Pressure = source.m_Pressure;
    m_ClickCount = source.m_ClickCount;
    m_Character = source.m_Character;
    m_KeyCode = source.m_KeyCode;
    m_DisplayIndex = source.m_DisplayIndex;
}
