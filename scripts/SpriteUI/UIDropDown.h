#pragma once

// zorpUIDropDownMenu shows the selected one of a list of strings in a label;
// a press on its open button opens the list, made of clones of a template
// entry (zorpUIDropDownItem) stacked downwards, and a click on an entry
// selects it and closes the list. Entries are made on demand and never
// destroyed: a shorter list hides the surplus for reuse. The entries' up/down
// hover buttons show the highlight, and the menu keeps exactly one entry
// highlighted while the pointer moves over the open list. Main thread only.

#include "Platform/Zembla/corlib/List.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/SpriteUI/UIButtons.h"
#include "scripts/SpriteUI/UILayout.h"

namespace sprite_ui
{
class zorpUIDropDownItem;

// Takes the entry that was chosen.
class zorpUIDropDownItemHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIDropDownItemHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIDropDownItem> item);
};

class zorpUIDropDownItem : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUIDropDownItem, zorpUIBaseItemControl)
public:
    int32_t get_Index() const { return index; }
    void set_Index(int32_t value) { index = value; }
    // The label's text; setting it rebuilds the label at once. Empty without
    // a label.
    zembla::Ref<zembla::String> get_LabelText();
    void set_LabelText(zembla::Ref<zembla::String> value);

    // Raises Chosen with this entry.
    void OnItemClicked();

    void add_Chosen(zembla::Ref<zorpUIDropDownItemHandler> handler) { AddHandler(chosen, handler); }
    void remove_Chosen(zembla::Ref<zorpUIDropDownItemHandler> handler) { RemoveHandler(chosen, handler); }

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    zembla::Ref<sprite_kit::zorpTextMesh> m_label;
    float m_height;
    zembla::Ref<zorpUIUpDownHoverButton> hoverButton;
    int32_t index;

    zembla::Ref<zorpUIDropDownItemHandler> chosen;
};

class zorpUIDropDownMenu : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIDropDownMenu, OrvexEngine::MonoBehaviour)
public:
    using StringList = zembla::List<zembla::Ref<zembla::String>>;
    using ItemList = zembla::List<zembla::Ref<zorpUIDropDownItem>>;

    void Ctor();

    // ---- properties ----
    zembla::Ref<StringList> get_Entries() const { return Entries; }
    void set_Entries(zembla::Ref<StringList> value) { Entries = value; }
    int32_t get_Index() const { return index; }
    // Clamped to the entries, then shown (with the event and the message)
    // even when it did not change.
    void set_Index(int32_t value);
    // The string at the index, or "" when there is none.
    zembla::Ref<zembla::String> get_SelectedEntry();
    zembla::Ref<OrvexEngine::GameObject> get_MessageTarget();
    void set_MessageTarget(zembla::Ref<OrvexEngine::GameObject> value);
    zembla::Ref<zorpUILayout> get_MenuLayout() const { return MenuLayout; }
    void set_MenuLayout(zembla::Ref<zorpUILayout> value) { MenuLayout = value; }
    zembla::Ref<zorpUILayout> get_TemplateLayout() const { return TemplateLayout; }
    void set_TemplateLayout(zembla::Ref<zorpUILayout> value) { TemplateLayout = value; }
    bool get_IsOpen() const { return isOpen; }

    // ---- operations ----
    // Makes entries for every string (reusing hidden ones), hides the
    // surplus, places and labels them, then shows the selection.
    void RebuildItems();
    void ToggleOpen();
    void Open();
    void Close();

    // ---- handlers ----
    void ItemChosen(zembla::Ref<zorpUIDropDownItem> item);
    void ItemHoverChanged(zembla::Ref<zorpUIUpDownHoverButton> button);

    void add_SelectionChanged(zembla::Ref<zembla::Action> handler) { AddHandler(selectionChanged, handler); }
    void remove_SelectionChanged(zembla::Ref<zembla::Action> handler)
    {
        RemoveHandler(selectionChanged, handler);
    }

    // ---- engine entry points ----
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // ---- serialized ----
    zembla::Ref<zorpUIItem> m_openButton;
    zembla::Ref<sprite_kit::zorpTextMesh> m_selectedLabel;
    float m_height;
    zembla::Ref<zorpUIDropDownItem> m_itemTemplate;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> m_initialEntries;
    int32_t m_initialIndex;
    zembla::Ref<StringList> Entries;
    zembla::Ref<zembla::String> m_selectionChangedMessage;
    int32_t index;
    zembla::Ref<ItemList> items;
    bool isOpen;
    zembla::Ref<zorpUILayout> MenuLayout;
    zembla::Ref<zorpUILayout> TemplateLayout;

    zembla::Ref<zembla::Action> selectionChanged;

private:
    void ShowSelection();
    zembla::Ref<zorpUIDropDownItem> CreateItem();
};
} // namespace sprite_ui
