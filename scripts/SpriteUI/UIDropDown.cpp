/*
 * Runs a drop-down menu whose entries are clones of a template item. RebuildItems matches the
 * clones to the Entries list, places them and labels them; Open and Close switch them on and off.
 * A click travels from the item through its chosen event to ItemChosen, which closes the menu and
 * sets the index, and ShowSelection then updates the label and tells the listeners. Hover runs
 * beside this: an entry's overChanged reaches ItemHoverChanged, which clears the other entries.
 * After a change to Entries, RebuildItems must run before the clones show it.
 */
#include "scripts/SpriteUI/UIDropDown.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteUI/UIConstants.h"

#include <string>

namespace sprite_ui
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using sprite_kit::zorpTextMesh;
using zembla::Action;
using zembla::Ref;
using zembla::String;

namespace
{
void SetLabel(zorpTextMesh* label, const Ref<String>& text)
{
    // Each label change commits at once: filling 5 labelled entries and the selected label makes 6
    // commits.
    label->set_Text(text);
    zorpTextMesh::CommitAll();
}
} // namespace

// ---- zorpUIDropDownItem ----

void zorpUIDropDownItemHandler::Invoke(Ref<zorpUIDropDownItem> item)
{
    void* arguments[] = {zembla::DelegateArgument(item)};
    InvokeWithArguments(arguments);
}

Ref<String> zorpUIDropDownItem::get_LabelText()
{
    return IsLive(m_label.Get()) ? m_label->get_Text() : String::Empty();
}

void zorpUIDropDownItem::set_LabelText(Ref<String> value)
{
    if (IsLive(m_label.Get()))
        SetLabel(m_label.Get(), value);
}

void zorpUIDropDownItem::OnItemClicked()
{
    RaiseWithSender(chosen, this);
}

void zorpUIDropDownItem::OnEnable()
{
    if (zorpUIItem* item = LiveItem())
        item->add_Clicked(MethodHandler<Action>(this, "OnItemClicked"));
}

void zorpUIDropDownItem::OnDisable()
{
    if (zorpUIItem* item = LiveItem())
        item->remove_Clicked(MethodHandler<Action>(this, "OnItemClicked"));
}

// ---- zorpUIDropDownMenu ----

void zorpUIDropDownMenu::Ctor()
{
    Entries = zembla::New<StringList>();
    items = zembla::New<ItemList>();
    m_selectionChangedMessage = String::Empty();
}

Ref<GameObject> zorpUIDropDownMenu::get_MessageTarget()
{
    // The target is kept on the open button, not in the menu, so without a live button there is
    // none to read and the setter drops its value.
    return IsLive(m_openButton.Get()) ? m_openButton->m_messageTarget : nullptr;
}

void zorpUIDropDownMenu::set_MessageTarget(Ref<GameObject> value)
{
    if (IsLive(m_openButton.Get()) && m_openButton->m_messageTarget != value)
        m_openButton->m_messageTarget = value;
}

Ref<String> zorpUIDropDownMenu::get_SelectedEntry()
{
    if (Entries != nullptr && index >= 0 && index < Entries->get_Count())
        return Entries->get_Item(index);
    return String::Empty();
}

void zorpUIDropDownMenu::set_Index(int32_t value)
{
    // With 3 entries top is 2: a value of 7 gives 2 and -4 gives 0.
    const int32_t top = (Entries != nullptr ? Entries->get_Count() : 0) - 1;
    // An empty list clamps to -1; showing the selection puts it back to 0.
    index = value < 0 ? 0 : (value > top ? top : value);
    ShowSelection();
}

// Announces on every call without comparing to the previous index, so a rebuild, or choosing the
// same entry again, also raises selectionChanged.
void zorpUIDropDownMenu::ShowSelection()
{
    const int32_t count = Entries != nullptr ? Entries->get_Count() : 0;
    // An index outside the list falls back to the first entry, not to the nearest one. With an
    // empty list it is still 0, which get_SelectedEntry catches by testing the count.
    if (index < 0 || index >= count)
        index = 0;
    // The label comes before the event and the message, so listeners find it updated.
    if (IsLive(m_selectedLabel.Get()))
        SetLabel(m_selectedLabel.Get(), get_SelectedEntry());
    RaisePlain(selectionChanged);
    Ref<GameObject> target = get_MessageTarget();
    SendNamedMessage(target.Get(), m_selectionChangedMessage, this);
}

Ref<zorpUIDropDownItem> zorpUIDropDownMenu::CreateItem()
{
    GameObject* templateObject = m_itemTemplate->get_gameObject();
    GameObject* clone = OrvexEngine::Object::Instantiate(templateObject);
    clone->set_name(String::FromUtf8(kDropDownEntryName).Get());
    OrvexEngine::Transform* from = templateObject->get_transform();
    OrvexEngine::Transform* to = clone->get_transform();
    to->set_parent(get_transform());
    // These values are relative to the parent, so they are written after the parent is set.
    to->set_localPosition(from->get_localPosition());
    to->set_localRotation(from->get_localRotation());
    to->set_localScale(from->get_localScale());
    Ref<zorpUIDropDownItem> entry(clone->GetComponent<zorpUIDropDownItem>());
    // A clone without the item component could not report a choice, so it is destroyed, and the
    // null result tells RebuildItems to stop.
    if (!IsLive(entry.Get()))
    {
        OrvexEngine::Debug::LogError(
            String::FromUtf8(std::string(kDropDownCloneWithoutEntry) + sprite_kit::NameOf(this)),
            Ref<OrvexEngine::Object>(this));
        OrvexEngine::Object::Destroy(clone);
        return nullptr;
    }
    // These subscriptions stay through closing and opening; OnDestroy takes them off by the same
    // method names.
    entry->add_Chosen(MethodHandler<zorpUIDropDownItemHandler>(this, "ItemChosen", 1));
    entry->hoverButton = clone->GetComponent<zorpUIUpDownHoverButton>();
    if (IsLive(entry->hoverButton.Get()))
        entry->hoverButton->add_OverChanged(
            MethodHandler<zorpUIUpDownHoverButtonHandler>(this, "ItemHoverChanged", 1));
    return entry;
}

void zorpUIDropDownMenu::RebuildItems()
{
    const int32_t count = Entries != nullptr ? Entries->get_Count() : 0;
    // Clones beyond the list are switched off but kept for reuse. Going from 5 entries to 3 turns
    // off items 3 and 4; going on to 6 then makes just one new clone.
    for (int32_t i = count; i < items->get_Count(); ++i)
        if (Ref<zorpUIDropDownItem> surplus = items->get_Item(i); IsLive(surplus.Get()))
            surplus->get_gameObject()->SetActive(false);
    // Entries come from the template; without one none can be made.
    while (items->get_Count() < count && IsLive(m_itemTemplate.Get()))
    {
        Ref<zorpUIDropDownItem> made = CreateItem();
        if (made == nullptr)
            break;
        items->Add(made);
    }
    const bool byLayouts = IsLive(MenuLayout.Get()) && IsLive(TemplateLayout.Get());
    // Both limits are needed, as there are fewer clones than Entries when the making stopped
    // early.
    for (int32_t i = 0; i < count && i < items->get_Count(); ++i)
    {
        Ref<zorpUIDropDownItem> entry = items->get_Item(i);
        if (!IsLive(entry.Get()))
            continue;
        OrvexEngine::Transform* transform = entry->get_transform();
        const Vector3 p = transform->get_localPosition();
        const float fi = static_cast<float>(i);
        // With both layouts, rows hang from the menu's lower edge, one template height apart: edge
        // -1 and height 0.4 put row 2 at -1 - 0.8 = -1.8. Otherwise the menu's m_height is the
        // drop to row 0: 0.5 with an entry height of 0.3 puts row 2 at -0.5 - 0.6 = -1.1.
        const float y = byLayouts ? MenuLayout->m_boundsMin.y -
                                        fi * (TemplateLayout->m_boundsMax.y - TemplateLayout->m_boundsMin.y)
                                  : -m_height - fi * entry->m_height;
        transform->set_localPosition(Vector3(p.x, y, p.z));
        if (IsLive(entry->m_label.Get()))
            entry->set_LabelText(Entries->get_Item(i));
        // ItemChosen turns a clicked item back into a list position by this number.
        entry->index = i;
    }
    ShowSelection();
}

void zorpUIDropDownMenu::ToggleOpen()
{
    if (isOpen)
        Close();
    else
        Open();
}

void zorpUIDropDownMenu::Open()
{
    isOpen = true;
    const int32_t count = Entries != nullptr ? Entries->get_Count() : 0;
    for (int32_t i = 0; i < count && i < items->get_Count(); ++i)
        if (Ref<zorpUIDropDownItem> entry = items->get_Item(i); IsLive(entry.Get()))
            entry->get_gameObject()->SetActive(true);
    // Marking the selected entry as over raises its overChanged, and ItemHoverChanged then clears
    // the marks still set on other entries.
    if (index >= 0 && index < items->get_Count())
        if (Ref<zorpUIDropDownItem> selected = items->get_Item(index);
            IsLive(selected.Get()) && IsLive(selected->hoverButton.Get()))
            selected->hoverButton->set_IsOver(true);
}

void zorpUIDropDownMenu::Close()
{
    isOpen = false;
    // Goes through all the clones, not just as many as Entries holds, so surplus ones are covered
    // too.
    for (int32_t i = 0; i < items->get_Count(); ++i)
        if (Ref<zorpUIDropDownItem> entry = items->get_Item(i); IsLive(entry.Get()))
            entry->get_gameObject()->SetActive(false);
}

void zorpUIDropDownMenu::ItemChosen(Ref<zorpUIDropDownItem> item)
{
    // Closing comes first, so listeners to the selection change find the menu closed.
    if (isOpen)
        Close();
    set_Index(item->index);
}

void zorpUIDropDownMenu::ItemHoverChanged(Ref<zorpUIUpDownHoverButton> button)
{
    // Clearing an entry below can raise this same handler for it. That entry is no longer over, so
    // the nested call ends here and the chain stops.
    if (!button->get_IsOver())
        return;
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<zorpUIDropDownItem> entry = items->get_Item(i);
        if (IsLive(entry.Get()) && IsLive(entry->hoverButton.Get()) && entry->hoverButton != button)
            entry->hoverButton->set_IsOver(false);
    }
}

void zorpUIDropDownMenu::Awake()
{
    if (m_initialEntries != nullptr)
        for (int32_t i = 0; i < m_initialEntries->Length(); ++i)
            Entries->Add((*m_initialEntries)[i]);
    // Not clamped here: ShowSelection, at the end of RebuildItems, turns an index outside the list
    // into 0. With 3 entries a start of 9 selects entry 0, while set_Index(9) selects entry 2.
    index = m_initialIndex;
    // The template is switched off before clones are made from it; it is not itself one of the
    // items.
    if (IsLive(m_itemTemplate.Get()))
        m_itemTemplate->get_gameObject()->SetActive(false);
    RebuildItems();
}

void zorpUIDropDownMenu::OnEnable()
{
    if (IsLive(m_openButton.Get()))
        m_openButton->add_PressBegan(MethodHandler<Action>(this, "ToggleOpen"));
}

void zorpUIDropDownMenu::OnDisable()
{
    if (IsLive(m_openButton.Get()))
        m_openButton->remove_PressBegan(MethodHandler<Action>(this, "ToggleOpen"));
}

void zorpUIDropDownMenu::OnDestroy()
{
    // Includes the clones that are switched off, since items keeps them and their subscriptions
    // are still in place.
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<zorpUIDropDownItem> entry = items->get_Item(i);
        if (!IsLive(entry.Get()))
            continue;
        entry->remove_Chosen(MethodHandler<zorpUIDropDownItemHandler>(this, "ItemChosen", 1));
        if (IsLive(entry->hoverButton.Get()))
            entry->hoverButton->remove_OverChanged(
                MethodHandler<zorpUIUpDownHoverButtonHandler>(this, "ItemHoverChanged", 1));
    }
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Keeps the listener fields, chosen and selectionChanged, out of serialization.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUIDropDownItemHandler>& c)
{
    c.Name("", "zorpUIDropDownItemHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUIDropDownItemHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIDropDownItem>& c)
{
    using K = zorpUIDropDownItem;
    c.Name("", "zorpUIDropDownItem").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_label, kPublic);
    ZEMBLA_FIELD(c, K, m_height, kPublic);
    ZEMBLA_FIELD(c, K, hoverButton, kPublic);
    ZEMBLA_FIELD(c, K, index, kPublic);
    ZEMBLA_FIELD(c, K, chosen, kRuntime);
    c.Method<&K::OnItemClicked>("OnItemClicked", kMethod);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIDropDownMenu>& c)
{
    using K = zorpUIDropDownMenu;
    c.Name("", "zorpUIDropDownMenu").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_openButton, kPublic);
    ZEMBLA_FIELD(c, K, m_selectedLabel, kPublic);
    ZEMBLA_FIELD(c, K, m_height, kPublic);
    ZEMBLA_FIELD(c, K, m_itemTemplate, kPublic);
    ZEMBLA_FIELD(c, K, m_initialEntries, kPublic);
    ZEMBLA_FIELD(c, K, m_initialIndex, kPublic);
    ZEMBLA_FIELD(c, K, Entries, kPublic);
    ZEMBLA_FIELD(c, K, m_selectionChangedMessage, kPublic);
    ZEMBLA_FIELD(c, K, index, kPublic);
    ZEMBLA_FIELD(c, K, items, kPublic);
    ZEMBLA_FIELD(c, K, isOpen, kPublic);
    ZEMBLA_FIELD(c, K, MenuLayout, kPublic);
    ZEMBLA_FIELD(c, K, TemplateLayout, kPublic);
    ZEMBLA_FIELD(c, K, selectionChanged, kRuntime);
    c.Method<&K::ToggleOpen>("ToggleOpen", kMethod);
    c.Method<&K::ItemChosen>("ItemChosen", kMethod);
    c.Method<&K::ItemHoverChanged>("ItemHoverChanged", kMethod);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
    c.Method<&K::OnDestroy>("OnDestroy", kMessage);
}

ZEMBLA_REGISTER(zorpUIDropDownItemHandler);
ZEMBLA_REGISTER(zorpUIDropDownItem);
ZEMBLA_REGISTER(zorpUIDropDownMenu);
} // namespace sprite_ui
