// The text, canvas and immediate-mode GUI bindings scripts reach: every
// member name is registered exactly once across all binding units.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"

namespace
{
// One scripting class and the members it must have bound. The table is the expectation: a listed
// member that is missing or doubled in the registry fails the test, while a binding absent from
// the table goes unnoticed.
struct ClassBindings
{
    // Without the namespace, which the test puts in front.
    const char* className;
    // One space between names. A leading or doubled space would make an empty member name, while
    // one at the end does no harm. Adjacent literals are joined as they stand, so a line that
    // lacks its closing space would fuse two names into one.
    const char* members; // space separated
};

// clang-format off
const ClassBindings kBindings[] = {
    {"Event", "Init Cleanup get_rawType get_type GetTypeForControl Internal_GetMousePosition Internal_GetMouseDelta "
              "get_modifiers get_character get_commandName get_keyCode Internal_SetNativeEvent set_displayIndex Use "
              "PopEvent"},
    {"GUI", "INTERNAL_set_contentColor set_changed INTERNAL_CALL_DoLabel INTERNAL_CALL_DoButton get_usePageScrollbars "
            "InternalRepaintEditorWindow INTERNAL_CALL_DoWindow"},
    {"GUILayoutUtility", "INTERNAL_CALL_Internal_GetWindowRect INTERNAL_CALL_Internal_MoveWindow"},
    {"GUISettings", "Internal_GetCursorFlashSpeed"},
    {"GUIStyleState", "Init Cleanup SetBackgroundInternal GetBackgroundInternalFromDeserialization "
                      "GetBackgroundInternal INTERNAL_set_textColor"},
    {"GUIStyle", "Init InitCopy Cleanup get_name set_name GetStyleStatePtr AssignStyleState GetRectOffsetPtr "
                 "AssignRectOffset get_imagePosition set_imagePosition get_alignment set_alignment get_wordWrap "
                 "set_wordWrap get_clipping set_clipping INTERNAL_get_contentOffset INTERNAL_set_contentOffset "
                 "INTERNAL_get_Internal_clipOffset INTERNAL_set_Internal_clipOffset get_fixedWidth set_fixedWidth "
                 "get_fixedHeight set_fixedHeight get_stretchWidth set_stretchWidth get_stretchHeight "
                 "set_stretchHeight Internal_GetLineHeight SetFontInternal GetFontInternalDuringLoadingThread "
                 "GetFontInternal get_fontSize set_fontSize get_fontStyle set_fontStyle get_richText set_richText "
                 "Internal_Draw INTERNAL_CALL_Internal_Draw2 INTERNAL_CALL_Internal_DrawPrefixLabel "
                 "Internal_GetCursorFlashOffset INTERNAL_CALL_Internal_DrawCursor Internal_DrawWithTextSelection "
                 "SetDefaultFont INTERNAL_CALL_Internal_GetCursorPixelPosition "
                 "INTERNAL_CALL_Internal_GetCursorStringIndex Internal_GetNumCharactersThatFitWithinWidth "
                 "Internal_CalcSize INTERNAL_CALL_Internal_CalcSizeWithConstraints Internal_CalcHeight "
                 "Internal_CalcMinMaxWidth"},
    {"GUIUtility", "Internal_GetPixelsPerPoint GetControlID INTERNAL_CALL_Internal_GetNextControlID2 "
                   "Internal_GetHotControl Internal_SetHotControl get_keyboardControl get_systemCopyBuffer "
                   "set_systemCopyBuffer Internal_GetDefaultSkin Internal_ExitGUI Internal_GetGUIDepth set_mouseUsed"},
    {"GUIClip", "INTERNAL_CALL_Push Pop"},
    {"TextMesh", "get_text set_text get_font set_font set_fontSize set_anchor INTERNAL_get_color INTERNAL_set_color"},
    {"Font", "get_material HasCharacter get_dynamic get_fontSize"},
    {"TextGenerator", "Init Dispose_cpp INTERNAL_CALL_Populate_Internal_cpp INTERNAL_get_rectExtents get_vertexCount "
                      "get_lineCount GetVerticesInternal GetCharactersInternal GetLinesInternal"},
    {"Canvas", "get_renderMode set_renderMode get_isRootCanvas get_worldCamera set_worldCamera get_scaleFactor "
               "set_scaleFactor get_referencePixelsPerUnit set_referencePixelsPerUnit get_pixelPerfect get_renderOrder "
               "get_overrideSorting set_overrideSorting get_sortingOrder set_sortingOrder get_targetDisplay "
               "get_sortingLayerID set_sortingLayerID GetDefaultCanvasMaterial"},
    {"CanvasGroup", "get_alpha set_alpha get_interactable get_blocksRaycasts get_ignoreParentGroups"},
    {"CanvasRenderer", "INTERNAL_CALL_SetColor INTERNAL_CALL_GetColor INTERNAL_CALL_EnableRectClipping "
                       "DisableRectClipping set_hasPopInstruction get_materialCount set_materialCount SetMaterial "
                       "GetMaterial set_popMaterialCount SetPopMaterial SetTexture SetMesh Clear get_cull set_cull "
                       "get_absoluteDepth get_hasMoved SplitUIVertexStreamsInternal SplitIndiciesStreamsInternal "
                       "CreateUIVertexStreamInternal"},
    {"RectTransformUtility", "INTERNAL_CALL_RectangleContainsScreenPoint INTERNAL_CALL_PixelAdjustPoint "
                             "INTERNAL_CALL_PixelAdjustRect"},
};
// clang-format on

TEST(TextCanvasGUIRegistrationTest, EveryMemberIsRegisteredExactlyOnce)
{
    // A registration may carry the managed parameter list; the member is the
    // name before it. Only the units' registrations count: a test that puts a
    // recorder in place of a binding registers outside any unit.
    std::map<std::string, int> counts;
    // Tallies the registrations by bare name. A name without a parenthesis is kept whole, since
    // the search then gives npos. Registrations that differ only in their parameter list share one
    // key, so two of them count as 2.
    for (const RegisteredNativeBinding& binding : GetRegisteredNativeBindings())
        if (!binding.unit.empty())
            ++counts[binding.name.substr(0, binding.name.find('('))];

    // Counts the names as they are split off, for the check of the total at the end.
    int members = 0;
    for (const ClassBindings& entry : kBindings)
    {
        std::string list = entry.members;
        // The body moves start on, so the header has no step. An empty list would be passed over.
        for (size_t start = 0; start < list.size();)
        {
            // Traced on "INTERNAL_CALL_Push Pop": the first space is at 18, so the first name is
            // characters 0 to 17 and start becomes 19. No space follows, so end becomes the
            // length, 22, and the second name is "Pop".
            size_t end = list.find(' ', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string name =
                std::string("OrvexEngine.") + entry.className + "::" + list.substr(start, end - start);
            // Indexing the map enters a zero for an unknown name, so an unregistered member shows
            // as 0 and a doubled one as 2. The check does not stop the test, so one run reports
            // all the wrong names.
            EXPECT_EQ(1, counts[name]) << name;
            ++members;
            // Steps over the space. After the last name this is one past the length, which ends
            // the loop.
            start = end + 1;
        }
    }
    // The immediate-mode GUI's 98, the text module's 21 and the canvas UI's 48.
    EXPECT_EQ(98 + 21 + 48, members);
}
} // namespace
