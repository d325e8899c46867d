// The text base on a canvas object of the script world: which change flags
// and dirty-marking calls each property raises, the text input kinds and the
// formatted input, and the text-info records.

#include "Platform/Zembla/Heap.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using text_kit::TextKitBase;
using text_kit::TextKitTextInfo;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// What the probe noted (kept outside the object, which the runtime makes).
struct ProbeNotes
{
    // Letters are appended in call order, so a setter that marks vertices first and layout second
    // leaves "VL", and the reverse order leaves "LV", which compares unequal.
    std::string calls;
    int32_t sized = 0;
    // Holds a reference to the last buffer handed over, so a test can check by identity that it is
    // the text's own code buffer.
    Ref<Array<int32_t>> sizedBuffer;
};
ProbeNotes& Notes()
{
    // One instance serves the whole test program, so what one test notes would still be there for
    // the next if TearDown did not reset it.
    static ProbeNotes notes;
    return notes;
}

// A text that notes its vertices-dirty (V) and layout-dirty (L) calls and
// the code buffers it is asked to size for.
class TextBaseProbe final : public TextKitBase
{
    ZEMBLA_CLASS(TextBaseProbe, TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
    // Neither marking override calls the base, so a setter under test leaves a letter here and
    // goes no further into layout or drawing.
    void MarkGeometryDirty() override { Notes().calls += "V"; }
    void MarkLayoutDirty() override { Notes().calls += "L"; }
    int32_t SizeTextBuffers(Ref<Array<int32_t>> codes) override
    {
        ++Notes().sized;
        Notes().sizedBuffer = codes;
        return 0;
    }

    // The raised change flags, in the order P S I D M.
    std::string Flags() const
    {
        std::string flags;
        flags += m_needsRebuild ? "P" : "";
        flags += m_sizeDirty ? "S" : "";
        flags += m_inputDirty ? "I" : "";
        flags += m_paddingDirty ? "D" : "";
        flags += m_materialChanged ? "M" : "";
        return flags;
    }
    // Lowers the five flags and the call letters but leaves the property values, the sized count
    // and the kept buffer as they are. SetUp therefore zeroes the count itself.
    void ClearNotes()
    {
        m_needsRebuild = m_sizeDirty = m_inputDirty = m_paddingDirty = m_materialChanged = false;
        Notes().calls.clear();
    }
    // The codes up to the ending 0.
    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        // A missing buffer gives an empty list. The length check comes before the element read, so
        // a buffer without an ending 0 is read to its last element and not beyond.
        for (int32_t i = 0; m_codeBuffer != nullptr && i < m_codeBuffer->Length() && (*m_codeBuffer)[i] != 0;
             ++i)
            codes.push_back((*m_codeBuffer)[i]);
        return codes;
    }
    std::u16string Formatted() const
    {
        // The length comes from m_formattedLength, not from a terminator, so characters left in
        // the array by a longer earlier text are not included.
        return std::u16string(&(*m_formattedChars)[0], static_cast<size_t>(m_formattedLength));
    }
};

void ZemblaDescribe(zembla::ClassBuilder<TextBaseProbe>& c)
{
    c.Name("", "TextKitTestTextBaseProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The constructor is registered under the runtime's name for it, ".ctor", because the runtime
    // makes the object and not a C++ new expression.
    c.Method<&TextBaseProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

Ref<String> Text(const char* utf8)
{
    return String::FromUtf8(utf8);
}

std::vector<int32_t> CodesOf(const std::u16string& text)
{
    // Widens each UTF-16 unit to one code. A character outside the basic plane would give two
    // codes, so the helper suits texts such as "v2.3" and not emoji.
    return std::vector<int32_t>(text.begin(), text.end());
}

class TextBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The world comes first because the objects are made through it, and the canvas comes
        // before the text object because it is passed as its parent.
        m_World = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = m_World->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>();
        canvas->AddComponent<OrvexEngine::Canvas>();
        OrvexEngine::GameObject* object = m_World->NewObject("Text", canvas);
        object->AddComponent<OrvexEngine::RectTransform>();
        m_Text = m_World->AddScript<TextBaseProbe>(object);
        // Drops whatever adding the script raised, so a test sees just the flags and calls of its
        // own steps.
        m_Text->ClearNotes();
        Notes().sized = 0;
    }
    void TearDown() override
    {
        // Only the pointer is cleared here, so this also works after a test that has already
        // destroyed the text.
        m_Text = nullptr;
        m_World.reset();
        Notes() = ProbeNotes{};
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    // Not an owner: the pointer is usable while m_World lives and the text has not been destroyed.
    TextBaseProbe* m_Text = nullptr;
};

TEST_F(TextBaseTest, ConstructionGivesTheDefaults)
{
    EXPECT_EQ(36.0f, m_Text->get_textSize());
    EXPECT_EQ(36.0f, m_Text->m_manualTextSize);
    EXPECT_EQ(1.0f, m_Text->get_color().g);
    EXPECT_EQ(0.4f, m_Text->get_wrapBalance());
    EXPECT_TRUE(m_Text->get_parseTags());
    EXPECT_TRUE(m_Text->get_parseEscapes());
    EXPECT_TRUE(m_Text->get_skipCulling());
    EXPECT_EQ(TextKitBase::kNoLimit, m_Text->get_visibleLineLimit());
    EXPECT_EQ(1, m_Text->get_shownPage());
    EXPECT_EQ(-1.0f, m_Text->get_flexibleWidth());
    EXPECT_EQ(TextKitBase::kSizeNotComputed, m_Text->m_cachedPreferredWidth);
    EXPECT_EQ(16, m_Text->m_textSizeStack.items->Length());
    EXPECT_EQ(64, m_Text->m_tagChars->Length());
    EXPECT_EQ(256, m_Text->m_formattedChars->Length());
    // Entry 2 is half a unit of the second decimal. Adding such a half before cutting the digits
    // rounds to nearest: with one decimal the addend is 0.05, so 2.25 becomes 2.30 and is written
    // as 2.3.
    EXPECT_EQ(0.005f, (*m_Text->m_roundingAddends)[2]);
    EXPECT_EQ(0, m_Text->get_materialOutlineColor().r);
    EXPECT_EQ(255, m_Text->get_materialOutlineColor().a);
    EXPECT_EQ(255, m_Text->get_materialFaceColor().g) << "without a shared material: the default, white";
}

struct PropertyCase
{
    const char* name;
    std::function<void(TextBaseProbe&)> set;
    // Compared as a whole string, so an extra flag fails the case just as a missing one does.
    const char* flags;
    const char* calls;
};

// The cases run in order on one text, so "to its value" is the value the
// case before set.
TEST_F(TextBaseTest, EachSetterRaisesItsFlagsAndMarksInItsOrder)
{
    // Setters differ on an unchanged value: color, wrapWords and skipCulling stay silent, while
    // text, alpha and parseTags raise their flags again. Moving a row can change its result;
    // "wrapWords to its value" needs the row above it to have set true. Setting needsRebuild to
    // false raises no P but still marks both.
    const PropertyCase cases[] = {
        {"text (same string too)", [](TextBaseProbe& t) { t.set_text(t.get_text()); }, "PSI", "VL"},
        {"color to its value", [](TextBaseProbe& t) { t.set_color(t.get_color()); }, "", ""},
        {"color", [](TextBaseProbe& t) { t.set_color(OrvexEngine::Color(1, 0, 0, 1)); }, "P", "V"},
        {"alpha to its value", [](TextBaseProbe& t) { t.set_alpha(t.get_alpha()); }, "P", "V"},
        {"wrapWords", [](TextBaseProbe& t) { t.set_wrapWords(true); }, "PSI", "VL"},
        {"wrapWords to its value", [](TextBaseProbe& t) { t.set_wrapWords(true); }, "", ""},
        {"autoFit", [](TextBaseProbe& t) { t.set_autoFit(true); }, "", "VL"},
        {"fitMaxSize", [](TextBaseProbe& t) { t.set_fitMaxSize(72.0f); }, "", "VL"},
        {"textSize", [](TextBaseProbe& t) { t.set_textSize(20.0f); }, "PS", "VL"},
        {"styleFlags", [](TextBaseProbe& t) { t.set_styleFlags(1); }, "PD", "VL"},
        {"addExtraPadding", [](TextBaseProbe& t) { t.set_addExtraPadding(true); }, "PSD", "VL"},
        {"alignment", [](TextBaseProbe& t) { t.set_alignment(4); }, "P", "V"},
        {"letterSpacing", [](TextBaseProbe& t) { t.set_letterSpacing(2.0f); }, "PS", "VL"},
        {"parseTags", [](TextBaseProbe& t) { t.set_parseTags(true); }, "PSI", "VL"},
        {"visibleLineLimit", [](TextBaseProbe& t) { t.set_visibleLineLimit(3); }, "PI", "V"},
        {"visibleWordLimit", [](TextBaseProbe& t) { t.set_visibleWordLimit(3); }, "P", "V"},
        {"cullWhenHidden", [](TextBaseProbe& t) { t.set_cullWhenHidden(true); }, "P", ""},
        {"skipCulling to its value", [](TextBaseProbe& t) { t.set_skipCulling(true); }, "", ""},
        {"outputMode", [](TextBaseProbe& t) { t.set_outputMode(1); }, "P", ""},
        {"margin", [](TextBaseProbe& t) { t.set_margin(OrvexEngine::Vector4(1, 2, 3, 4)); }, "P", "V"},
        {"commonMaterial to none again", [](TextBaseProbe& t) { t.set_commonMaterial(nullptr); }, "", ""},
        {"needsRebuild", [](TextBaseProbe& t) { t.set_needsRebuild(false); }, "", "VL"},
        {"SetTextImmediate", [](TextBaseProbe& t) { t.SetTextImmediate(Text("ab")); }, "PSI", "VL"},
        {"SetCharacters",
         [](TextBaseProbe& t)
         {
             Ref<Array<char16_t>> chars = Array<char16_t>::New(1);
             (*chars)[0] = u'x';
             t.SetCharacters(chars);
         },
         "PI", ""},
    };
    for (const PropertyCase& c : cases)
    {
        // Clearing before each case keeps flags from piling up: without it the P of "color" would
        // still show in later silent rows. The property values stay, which the "to its value" rows
        // rely on.
        m_Text->ClearNotes();
        c.set(*m_Text);
        EXPECT_EQ(c.flags, m_Text->Flags()) << c.name;
        EXPECT_EQ(c.calls, Notes().calls) << c.name;
    }
}

TEST_F(TextBaseTest, ANonFiniteSizeOrSpacingIsRefusedAndTheValueKept)
{
    struct Case
    {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
    };
    // The lambdas copy this local pointer; naming m_Text inside them would need a capture of the
    // fixture instead.
    TextBaseProbe* t = m_Text;
    const Case cases[] = {
        {"textSize", [t](float v) { t->set_textSize(v); }, [t] { return t->get_textSize(); }},
        {"fitMinSize", [t](float v) { t->set_fitMinSize(v); }, [t] { return t->get_fitMinSize(); }},
        {"fitMaxSize", [t](float v) { t->set_fitMaxSize(v); }, [t] { return t->get_fitMaxSize(); }},
        {"letterSpacing", [t](float v) { t->set_letterSpacing(v); }, [t] { return t->get_letterSpacing(); }},
        {"lineGap", [t](float v) { t->set_lineGap(v); }, [t] { return t->get_lineGap(); }},
        {"paragraphGap", [t](float v) { t->set_paragraphGap(v); }, [t] { return t->get_paragraphGap(); }},
        {"maxWidthAdjust", [t](float v) { t->set_maxWidthAdjust(v); },
         [t] { return t->get_maxWidthAdjust(); }},
        {"wrapBalance", [t](float v) { t->set_wrapBalance(v); }, [t] { return t->get_wrapBalance(); }},
        {"margin", [t](float v) { t->set_margin(OrvexEngine::Vector4(1.0f, v, 1.0f, 1.0f)); },
         [t] { return t->get_margin().y; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives every property a known finite value first. It must come back exactly, so none of
        // these setters may clamp 3, not even wrapBalance with its default of 0.4.
        c.set(3.0f);
        // NaN compares unequal to everything, itself included, so a check for an unchanged value
        // alone would let it through. Both infinities are tried because a one-sided limit would
        // catch just one.
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()})
        {
            // Needed in the first round too, because setting 3 may have raised flags and calls
            // that would be taken for those of the refused value.
            m_Text->ClearNotes();
            LogCapture log;
            log.Expect((std::string(c.name) + " must be a finite number").c_str());
            c.set(bad);
            EXPECT_EQ(3.0f, c.get());
            EXPECT_EQ("", m_Text->Flags());
            EXPECT_EQ("", Notes().calls);
        }
    }
}

TEST_F(TextBaseTest, TheTextSizeWhileAutoSizeIsOnKeepsTheManualSize)
{
    m_Text->set_textSize(20.0f);
    EXPECT_EQ(20.0f, m_Text->m_manualTextSize);
    // From here set_textSize changes the current size alone: 50 is reported as the text size while
    // the manual size stays at the 20 set before.
    m_Text->set_autoFit(true);
    m_Text->set_textSize(50.0f);
    EXPECT_EQ(50.0f, m_Text->get_textSize());
    EXPECT_EQ(20.0f, m_Text->m_manualTextSize);
}

TEST_F(TextBaseTest, EachInputKindBecomesTheCodesThenTheBuffersAreSized)
{
    // The C++ literal holds four characters: a, backslash, n, b. With escapes parsed the middle
    // two become the single code 10; with parsing off, further down, all four come through.
    m_Text->set_text(Text("a\\nb"));
    m_Text->ConvertInputToCodes();
    EXPECT_FALSE(m_Text->m_inputDirty);
    EXPECT_EQ((std::vector<int32_t>{'a', 10, 'b'}), m_Text->Codes());
    EXPECT_EQ(1, Notes().sized);
    // Compares the references, not the contents: sizing must be given the very buffer that the
    // text keeps.
    EXPECT_EQ(m_Text->m_codeBuffer.Get(), Notes().sizedBuffer.Get());

    m_Text->set_parseEscapes(false);
    m_Text->ConvertInputToCodes();
    EXPECT_EQ((std::vector<int32_t>{'a', '\\', 'n', 'b'}), m_Text->Codes());

    m_Text->SetText(Text("v{0:1}"), 2.25f);
    EXPECT_EQ(text_kit::kTextKitInputFormatted, m_Text->m_inputKind);
    m_Text->ConvertInputToCodes();
    EXPECT_EQ(CodesOf(u"v2.3"), m_Text->Codes());

    m_Text->SetTextImmediate(Text("xy"));
    EXPECT_EQ(CodesOf(u"xy"), m_Text->Codes()) << "converted at once";
    EXPECT_EQ(String::op_Equality(Text("a\\nb"), m_Text->get_text()), true) << "the stored text is unchanged";
    m_Text->ConvertInputToCodes();
    EXPECT_EQ(CodesOf(u"xy"), m_Text->Codes()) << "codes input is left as it is";

    m_Text->SetCharacters(Array<char16_t>::New(0));
    EXPECT_EQ(CodesOf(u"xy"), m_Text->Codes()) << "an empty array keeps the text";
    // Counts over the whole test. The three conversions of stored or formatted text account for
    // three; the immediate text, the conversion after it and the empty array add just one between
    // them.
    EXPECT_EQ(4, Notes().sized);
}

struct FormatCase
{
    const char* format;
    // Picks the SetText overload by the number of values passed; the fields beyond that number are
    // not handed over.
    int values;
    float v0, v1, v2;
    const char16_t* expected;
};

TEST_F(TextBaseTest, SetTextWritesItsValuesIntoTheFormattedCharacters)
{
    // The number after the colon is the count of decimals, so -1.5 with 2 gives -1.50 and 4.4 with
    // 0 gives 4. Without it 2.5 stays 2.5 and 9 has no decimals. Index 1 with a single value given
    // prints 255, and index 7 prints nothing.
    const FormatCase cases[] = {
        {"{0:2}", 1, -1.5f, 0, 0, u"-1.50"},     {"n={1}", 1, 3.0f, 0, 0, u"n=255"},
        {"[{7}]", 1, 3.0f, 0, 0, u"[]"},         {"{0:1} {1}", 2, 1.25f, 2.5f, 0, u"1.3 2.5"},
        {"{2:0}/{0}", 3, 9.0f, 0, 4.4f, u"4/9"},
    };
    for (const FormatCase& c : cases)
    {
        if (c.values == 1)
            m_Text->SetText(Text(c.format), c.v0);
        else if (c.values == 2)
            m_Text->SetText(Text(c.format), c.v0, c.v1);
        else
            m_Text->SetText(Text(c.format), c.v0, c.v1, c.v2);
        EXPECT_EQ(std::u16string(c.expected), m_Text->Formatted()) << c.format;
    }
}

TEST_F(TextBaseTest, TheSameSetTextAgainRaisesNothingAndMakesNoGarbage)
{
    // Made once and reused, since a second Text call inside the measured stretch would itself
    // create a string on the heap.
    Ref<String> format = Text("{0:2}");
    m_Text->SetText(format, 1.5f);
    // This first round runs before the heap is measured, so buffers made on first use are not
    // counted as garbage.
    m_Text->ConvertInputToCodes();
    m_Text->ClearNotes();
    const size_t before = zembla::GetHeapUsedSize();
    m_Text->SetText(format, 1.5f);
    EXPECT_EQ("", m_Text->Flags());
    EXPECT_EQ("", Notes().calls);
    // The format is the same but the value is not, so the change must be noticed. "2.50" is as
    // long as "1.50", so the text needs no more room than before.
    m_Text->SetText(format, 2.5f);
    EXPECT_EQ("PSI", m_Text->Flags());
    m_Text->ConvertInputToCodes();
    EXPECT_EQ(before, zembla::GetHeapUsedSize());
    EXPECT_EQ(CodesOf(u"2.50"), m_Text->Codes());
}

TEST_F(TextBaseTest, ANewTextInfoAndItsResets)
{
    Ref<TextKitTextInfo> info = zembla::New<TextKitTextInfo>();
    EXPECT_EQ(0, info->characterCount);
    EXPECT_EQ(0, info->characters->Length());
    EXPECT_EQ(0, info->links->Length());
    EXPECT_EQ(16, info->words->Length());
    EXPECT_EQ(16, info->pages->Length());
    EXPECT_EQ(1, info->meshes->Length());
    EXPECT_TRUE(info->ownerText.IsNull());

    // With an owner the record set keeps the reference and starts with 4 words, where the
    // constructor without one starts with 16.
    Ref<TextKitTextInfo> owned = zembla::New<TextKitTextInfo>(Ref<TextKitBase>(m_Text));
    EXPECT_EQ(m_Text, owned->ownerText.Get());
    EXPECT_EQ(4, owned->words->Length());

    // With no array to reuse, ResetLines has to create one, and the new array has two lines.
    info->lines = nullptr;
    info->ResetLines();
    ASSERT_EQ(2, info->lines->Length());
    for (int32_t i = 0; i < 2; ++i)
    {
        // The limits start inside out, lowest for a maximum and highest for a minimum, so the
        // first real value replaces them: a maximum of -1000000 and 12 is 12.
        EXPECT_EQ(-1000000.0f, (*info->lines)[i].ascender);
        EXPECT_EQ(1000000.0f, (*info->lines)[i].descender);
        EXPECT_EQ(1000000.0f, (*info->lines)[i].extents.min.x);
        EXPECT_EQ(-1000000.0f, (*info->lines)[i].extents.max.y);
    }

    info->characterCount = 3;
    info->lineCount = 2;
    // Set to a value other than 0 to show that ResetCounts leaves this count alone. The line array
    // also keeps its two entries; counts are reset, not storage.
    info->spareCount = 7;
    info->ResetCounts();
    EXPECT_EQ(0, info->characterCount);
    EXPECT_EQ(0, info->lineCount);
    EXPECT_EQ(7, info->spareCount);
    EXPECT_EQ(2, info->lines->Length());
}

TEST_F(TextBaseTest, WordAndLinkTextsReadTheOwnersRecords)
{
    Ref<TextKitBase> owner(m_Text);
    // Here the source text and the laid characters differ, which shows where each record reads.
    // Link ids come from the source, where index 5 with length 4 is "here"; word and link texts
    // come from the laid characters "seeh".
    m_Text->set_text(Text("see [here]"));
    m_Text->m_layoutInfo = zembla::New<TextKitTextInfo>(owner);
    m_Text->m_layoutInfo->characters = Array<text_kit::TextKitCharacterRecord>::New(4);
    const char16_t laid[] = u"seeh";
    for (int32_t i = 0; i < 4; ++i)
        (*m_Text->m_layoutInfo->characters)[i].character = laid[i];

    text_kit::TextKitWordRecord word{};
    word.ownerText = owner;
    word.firstCharacter = 3;
    // The last index is inclusive, so 3 to 3 is one character, the "h".
    word.lastCharacter = 3;
    EXPECT_TRUE(String::op_Equality(Text("h"), word.WordText()));

    text_kit::TextKitLinkRecord link{};
    link.ownerText = owner;
    link.idStart = 5;
    link.idLength = 4;
    link.textStart = 0;
    link.textLength = 3;
    EXPECT_TRUE(String::op_Equality(Text("see"), link.LinkedText()));
    EXPECT_TRUE(String::op_Equality(Text("here"), link.LinkId()));
    link.textLength = 0;
    // A zero length gives an empty string, not null, so a caller can ask for its length directly.
    EXPECT_EQ(0, link.LinkedText()->get_Length());

    // The link still holds its reference to the owner, yet LinkId must answer with an empty
    // string. Nothing after this may use m_Text except to clear it.
    OrvexEngine::Object::DestroyImmediate(m_Text);
    EXPECT_EQ(0, link.LinkId()->get_Length()) << "the owning text is gone";
}

TEST_F(TextBaseTest, ARestoredSnapshotGoesBackToTheSavedState)
{
    m_Text->m_layoutInfo = zembla::New<TextKitTextInfo>(Ref<TextKitBase>(m_Text));
    m_Text->m_layoutInfo->linkCount = 1;
    m_Text->m_currentLine = 1;
    (*m_Text->m_layoutInfo->lines)[1].characterCount = 4;
    m_Text->m_penX = 30.0f;
    const OrvexEngine::Color32 red(255, 0, 0, 255);
    const OrvexEngine::Color32 blue(0, 0, 255, 255);
    m_Text->m_colorHistory.SetDefault(OrvexEngine::Color32(255, 255, 255, 255));
    // The default white takes slot 0 and red slot 1, which leaves the index at 2, the next free
    // slot. This is the index the snapshot saves.
    m_Text->m_colorHistory.Add(red);

    text_kit::TextKitLayoutState state{};
    // The 12 is what RestoreLayoutState returns later. The 5 comes back as a laid character count
    // of 6, one more than the number saved.
    m_Text->SaveLayoutState(state, 12, 5);
    m_Text->m_layoutInfo->linkCount = 2;
    (*m_Text->m_layoutInfo->lines)[1].characterCount = 9;
    m_Text->m_penX = 80.0f;
    m_Text->m_colorHistory.Add(blue);
    // Makes sure that blue really moved the index; otherwise finding 2 after the restore would
    // prove nothing.
    ASSERT_EQ(3, m_Text->m_colorHistory.index);

    EXPECT_EQ(12, m_Text->RestoreLayoutState(state));
    EXPECT_EQ(6, m_Text->m_laidCharacterCount);
    EXPECT_EQ(1, m_Text->m_layoutInfo->linkCount) << "a link closed after the save is dropped";
    EXPECT_EQ(4, (*m_Text->m_layoutInfo->lines)[1].characterCount);
    EXPECT_EQ(30.0f, m_Text->m_penX);
    // Restoring moves the index back without wiping the slots, so blue remains in slot 2 until
    // something is written over it.
    EXPECT_EQ(2, m_Text->m_colorHistory.index);
    EXPECT_EQ(255, (*m_Text->m_colorHistory.items)[2].b)
        << "a value pushed after the save stays above the index";

    // The same state is saved into again, and it still holds the 4 from the first save. Finding 4
    // afterwards shows that the line record was left untouched; a fresh state would hold 0.
    m_Text->m_currentLine = 7;
    m_Text->SaveLayoutState(state, 0, 0);
    EXPECT_EQ(4, state.lineRecord.characterCount) << "a line past the records copies no record";
}
} // namespace

// Stands outside the unnamed namespace but in the same source file, because the probe's name
// cannot be reached from another one.
ZEMBLA_REGISTER(TextBaseProbe);
