#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeTraits.h"

// Answers the instance ID a reference is to hold, given the one it holds and
// the meta flags in force at the reference.
class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

// Visits every object reference of a transfer and passes it to the functor;
// with write-back the functor's answer is stored into the reference. Other
// values are skipped. Meta flags given to a field are ORed with the enclosing
// ones while the field is visited.
class PPtrRemap
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    PPtrRemap(uint32_t flags, bool writeBack);
    PPtrRemap(const PPtrRemap&) = delete;
    PPtrRemap& operator=(const PPtrRemap&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWriteBack() const { return m_WriteBack; }
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    void PushMetaFlag(uint32_t metaFlags);
    void PopMetaFlag();

    template <class T> void Transfer(T& data, const char* /*name*/, uint32_t metaFlags = 0)
    {
        if (metaFlags == 0)
        {
            SerializeTraits<T>::Transfer(data, *this);
            return;
        }
        PushMetaFlag(metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        PopMetaFlag();
    }

    template <class T> void TransferBasicData(T&) {}
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* /*typeName*/, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    void SetVersion(int) {}
    void Align() {}
    void TransferTypeless(int32_t*, const char*, uint32_t = 0) {}
    void TransferTypelessData(int32_t, const void*) {}
    template <class String> void TransferString(String&) {}

    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        using Element = typename Container::value_type;
        if constexpr (!kIsBasicData<Element> && !kIsSerializedString<Element>)
            for (Element& element : data)
                Transfer(element, "data");
    }

    // Set and map keys are constant in place; remapped keys are put back by
    // rebuilding the container.
    template <class Set> void TransferSTLStyleSet(Set& data)
    {
        using Element = typename Set::value_type;
        if constexpr (!kIsBasicData<Element> && !kIsSerializedString<Element>)
        {
            std::vector<Element> elements(data.begin(), data.end());
            for (Element& element : elements)
                Transfer(element, "data");
            if (m_WriteBack)
            {
                data.clear();
                data.insert(elements.begin(), elements.end());
            }
        }
    }

    template <class Map> void TransferSTLStyleMap(Map& data)
    {
        using Pair = std::pair<typename Map::key_type, typename Map::mapped_type>;
        std::vector<Pair> entries(data.begin(), data.end());
        for (Pair& entry : entries)
            Transfer(entry, "data");
        if (m_WriteBack)
        {
            data.clear();
            data.insert(entries.begin(), entries.end());
        }
    }

    // Asks the functor; stores its answer with write-back.
    void TransferPPtrInstanceID(int32_t& instanceID)
    {
        int32_t answer = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = answer;
    }

    uint32_t m_Flags;
    GenerateIDFunctor* m_Functor;
    bool m_WriteBack;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags;
};
