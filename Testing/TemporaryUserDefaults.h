#pragma once

// Points the user defaults at a fresh temporary data folder for the life of
// the object (XDG_DATA_HOME), starting and ending with nothing in memory, so
// that no test reads or writes the user's own settings.

#include <string>

class TemporaryUserDefaults
{
public:
    TemporaryUserDefaults();
    ~TemporaryUserDefaults();
    TemporaryUserDefaults(const TemporaryUserDefaults&) = delete;
    TemporaryUserDefaults& operator=(const TemporaryUserDefaults&) = delete;

    const std::string& Root() const { return m_Root; }

private:
    std::string m_Root;
    std::string m_Previous;
    bool m_HadPrevious = false;
};
