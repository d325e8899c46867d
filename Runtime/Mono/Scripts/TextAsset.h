#pragma once

// A text or a block of raw bytes from the project's data. The bytes may hold
// zeros: the text accessor of scripts stops at the first, the bytes accessor
// keeps them all. Base of MonoScript and of the shader assets.
//
// Main thread only, like every asset.

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"

class TextAsset : public NamedObject
{
public:
    static constexpr int kClassID = 49;

    TextAsset(MemoryLabel label, CreationMode mode);
    ~TextAsset() override;

    int GetClassID() const override { return kClassID; }
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // Copies the text into m_Script; the flag is for derived assets.
    virtual bool SetScriptTextRaw(const EngineString& text, bool flag);
    virtual bool SetScriptText(const EngineString& text) { return SetScriptTextRaw(text, false); }
    // What derived assets name (a script's class name); empty here.
    virtual const EngineString& GetClassNameText() const;

    void AssignScript(const EngineString& text) { m_Script = text; }
    const EngineString& GetScript() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const EngineString& path) { m_PathName = path; }

    static void RegisterClass();

protected:
    template <class TransferFunction> void TransferTextAsset(TransferFunction& transfer);

    EngineString m_Script;
    EngineString m_PathName;
};
