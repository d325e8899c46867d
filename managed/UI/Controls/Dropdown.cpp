/*
 * Shows the chosen option in a label and opens a list of entries to pick another. Show prepares
 * the template once, copies it, fills the copy with an entry for each option, fits it to the
 * canvas and puts a full-canvas blocker behind it. A changed toggle goes through its
 * DropdownToggleListener to SelectEntryByToggle, which sets the value and calls Hide. Hide fades
 * the list and leaves its destruction to DropdownDestroyRoutine, or destroys it at once.
 * m_OpenList stays set until then and keeps a second list from opening.
 */
#include "managed/UI/Controls/Dropdown.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "managed/UI/Controls/Button.h"
#include "managed/UI/Controls/Toggle.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Events/Raycasters.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/Graphics/Text.h"
#include "managed/UI/PropertyChangeHelpers.h"
#include "managed/UI/UIObjectPool.h"

#include <algorithm>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

namespace
{
using CanvasListPool = UIListPool<Ref<Canvas>>;

// The list's canvas sorts at this order and the blocker's canvas one below it, at 29999.
constexpr int32_t kListSortingOrder = 30000;
// Serves for fading in, for fading out and as the delay before a closing list is destroyed.
constexpr float kFadeSeconds = 0.15f;
constexpr const char* kListName = "DropdownList";
constexpr const char* kBlockerName = "DropdownBlocker";
// Prefix, running number, separator and option text make an entry's object name, such as "Entry 2:
// Blue". An option with null text gives just "Entry 2".
constexpr const char* kItemPrefix = "Entry ";
constexpr const char* kItemSeparator = ": ";

constexpr const char* kNoTemplateError =
    "Dropdown: no list template is set; it needs one with a Toggle below it for the entries.";
constexpr const char* kNoItemError = "Dropdown: the list template has no Toggle below it for the entries.";
constexpr const char* kItemParentError =
    "Dropdown: the parent of the template's entry Toggle has no RectTransform.";
constexpr const char* kItemTextError =
    "Dropdown: the entry text is neither on the template's entry Toggle object nor below it.";
constexpr const char* kItemImageError =
    "Dropdown: the entry image is neither on the template's entry Toggle object nor below it.";

// Asks the engine's own conversion and not a plain pointer test, because a pointer to a destroyed
// engine object need not be null.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// The null test comes first, so the conversion is reached only with a reference that points at
// something.
template <class T> bool Alive(const Ref<T>& object)
{
    return !object.IsNull() && OrvexEngine::Object::op_Implicit(object.Get());
}

// The component on the object or below it, the object included.
bool OnOrBelow(Component* component, Transform* root)
{
    Transform* transform = component->get_transform();
    return transform == root || transform->IsChildOf(root);
}

Ref<String> Utf8(const char* text)
{
    return String::FromUtf8(text);
}

// Finds the position by searching the parent's children. A transform without a parent gives 0, and
// one missing from its parent's children gives -1. SelectEntryByToggle subtracts 1 and so rejects
// both.
int32_t SiblingIndex(Transform* transform)
{
    Transform* parent = transform->get_parent();
    if (parent == nullptr)
        return 0;
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        if (parent->GetChild(i) == transform)
            return i;
    return -1;
}

// Works on its own copy of the navigation, so the caller has to write the result back with
// set_navigation.
Navigation Explicit(Navigation navigation)
{
    navigation.set_mode(kNavigationModeExplicit);
    return navigation;
}
} // namespace

// Stands in for the chosen option while a dropdown has none. RefreshLabel makes it on first use
// and shares it between dropdowns, so it must stay unmodified.
Ref<DropdownOption> Dropdown::s_EmptyOption;

void DropdownOptionList::Ctor()
{
    m_Options = zembla::New<ManagedList<DropdownOption>>();
}

// Hovering moves the selection to the entry, so pointer and keyboard navigation continue from the
// same place. Without an event system there is nothing to select with and the call does nothing.
void DropdownEntry::OnPointerEnter(Ref<PointerEventData>)
{
    Ref<EventSystem> current = EventSystem::get_current();
    if (current.IsNull())
        return;
    current->SetSelected(Ref<GameObject>(get_gameObject()), current->get_sharedEventData());
}

// Cancel reaches the selected entry and not the dropdown, so it is passed on. The dropdown is
// looked up through the parents: the list is placed beside the template, so this finds it when the
// template lies below the dropdown.
void DropdownEntry::OnCancel(Ref<EventData>)
{
    Dropdown* dropdown = GetComponentInParent<Dropdown>();
    if (Alive(dropdown))
        dropdown->Hide();
}

// Creates the option list, the event and the entry list, which other methods use without a null
// test. The fade runner is not made here but in Awake.
void Dropdown::Ctor()
{
    m_Value = 0;
    m_Options = zembla::New<DropdownOptionList>();
    m_ValueChanged = zembla::New<SelectionEvent>();
    m_ListEntries = zembla::New<ManagedList<DropdownEntry>>();
    Selectable::Ctor();
}

void Dropdown::set_template(Ref<RectTransform> value)
{
    m_Template = value;
    RefreshLabel();
}

void Dropdown::set_labelText(Ref<Text> value)
{
    m_LabelText = value;
    RefreshLabel();
}

void Dropdown::set_labelImage(Ref<Image> value)
{
    m_LabelImage = value;
    RefreshLabel();
}

void Dropdown::set_entryText(Ref<Text> value)
{
    m_EntryText = value;
    RefreshLabel();
}

void Dropdown::set_entryImage(Ref<Image> value)
{
    m_EntryImage = value;
    RefreshLabel();
}

// Keeps the given list itself and makes no copy. Later changes made directly to that list show in
// the label only after another RefreshLabel.
void Dropdown::set_options(Ref<ManagedList<DropdownOption>> value)
{
    m_Options->m_Options = value;
    RefreshLabel();
}

// Limits the value to the options: with five of them, 9 becomes 4 and -2 becomes 0. While playing,
// an unchanged value or an empty option list ends the call without an event. Outside play mode the
// call goes on, and with no options the value becomes 0.
void Dropdown::set_value(int32_t value)
{
    const int32_t count = get_options()->get_Count();
    if (Application::get_isPlaying() && (value == m_Value || count == 0))
        return;
    m_Value = std::clamp(value, 0, std::max(count - 1, 0));
    // The label is brought up to date before the event, so listeners already see the new choice
    // there.
    RefreshLabel();
    m_ValueChanged->Invoke(m_Value);
}

void Dropdown::RefreshLabel()
{
    if (s_EmptyOption.IsNull())
        s_EmptyOption = zembla::New<DropdownOption>();
    Ref<DropdownOption> data = s_EmptyOption;
    Ref<ManagedList<DropdownOption>> options = get_options();
    // The stored value can lie beyond the end after options were removed. It is limited just for
    // this read, and m_Value itself stays as it is.
    if (options->get_Count() > 0)
        data = options->get_Item(std::clamp(m_Value, 0, options->get_Count() - 1));
    // A null text is shown as an empty string, which also clears what the previous option had left
    // in the label.
    if (Alive(m_LabelText))
        m_LabelText->set_text(data->m_Text.IsNull() ? String::Empty() : data->m_Text);
    if (Alive(m_LabelImage))
    {
        m_LabelImage->set_sprite(data->m_Image);
        // The image is switched off when the option has no sprite, so no blank rectangle is drawn
        // in its place.
        m_LabelImage->set_enabled(Alive(m_LabelImage->get_sprite()));
    }
}

// Adds the option objects themselves, so they are shared with the caller's list. The label is
// refreshed once, after the loop.
void Dropdown::AppendOptions(Ref<ManagedList<DropdownOption>> options)
{
    Ref<ManagedList<DropdownOption>> list = get_options();
    for (int32_t i = 0; i < options->get_Count(); ++i)
        list->Add(options->get_Item(i));
    RefreshLabel();
}

// Wraps each string in a new option that has a text and was given no image.
void Dropdown::AppendOptions(Ref<ManagedList<String>> options)
{
    Ref<ManagedList<DropdownOption>> list = get_options();
    for (int32_t i = 0; i < options->get_Count(); ++i)
        list->Add(zembla::New<DropdownOption>(options->get_Item(i)));
    RefreshLabel();
}

void Dropdown::AppendOptions(Ref<ManagedList<Sprite>> options)
{
    Ref<ManagedList<DropdownOption>> list = get_options();
    for (int32_t i = 0; i < options->get_Count(); ++i)
        list->Add(zembla::New<DropdownOption>(options->get_Item(i)));
    RefreshLabel();
}

// Empties the list in place and leaves m_Value alone. The label falls back to the empty option,
// and no change event is raised.
void Dropdown::RemoveAllOptions()
{
    get_options()->Clear();
    RefreshLabel();
}

// The fade runner is made here and bound to this behaviour. FadeList needs it, so a list can be
// opened or hidden only after Awake has run.
void Dropdown::Awake()
{
    m_FadeRunner = zembla::New<TweenRunner<FloatTween>>();
    m_FadeRunner->Init(Ref<MonoBehaviour>(this));
    if (Alive(m_LabelImage))
        m_LabelImage->set_enabled(Alive(m_LabelImage->get_sprite()));
    // The template is just a model for copies, so it is hidden until Show needs it.
    if (Alive(m_Template))
        m_Template->get_gameObject()->SetActive(false);
}

void Dropdown::OnPointerClick(Ref<PointerEventData>)
{
    Show();
}

void Dropdown::OnSubmit(Ref<EventData>)
{
    Show();
}

void Dropdown::OnCancel(Ref<EventData>)
{
    Hide();
}

// Checks the template and equips it for copying. Success is remembered in m_TemplateReady, so
// later calls of Show skip this work. After a failure the flag is false, and the next Show checks
// again and logs again.
bool Dropdown::PrepareTemplate()
{
    m_TemplateReady = false;
    if (!Alive(m_Template))
    {
        Debug::LogError(Utf8(kNoTemplateError), Ref<OrvexEngine::Object>(this));
        return false;
    }
    GameObject* templateObject = m_Template->get_gameObject();
    // The template is active while it is searched and equipped. Both the error path and the normal
    // end below make it inactive again.
    templateObject->SetActive(true);
    Ref<Toggle> itemToggle(m_Template->GetComponentInChildren<Toggle>());
    m_TemplateReady = true;

    const char* error = nullptr;
    Transform* templateTransform = m_Template.Get();
    // The order of the tests matters: the parent is read only once a live toggle is known. A
    // toggle on the template itself is refused, since entries need a parent inside the list that
    // can hold them side by side.
    if (!Alive(itemToggle) || itemToggle->get_transform() == templateTransform)
        error = kNoItemError;
    else if (Transform* parent = itemToggle->get_transform()->get_parent();
             parent == nullptr || zembla::ClassOf<RectTransform>() != parent->GetManagedClass())
        error = kItemParentError;
    else if (Alive(m_EntryText) && !OnOrBelow(m_EntryText.Get(), itemToggle->get_transform()))
        error = kItemTextError;
    else if (Alive(m_EntryImage) && !OnOrBelow(m_EntryImage.Get(), itemToggle->get_transform()))
        error = kItemImageError;
    // Only the first failed test is reported, with the template as the log's context object.
    if (error != nullptr)
    {
        m_TemplateReady = false;
        Debug::LogError(Utf8(error), Ref<OrvexEngine::Object>(m_Template.Get()));
        templateObject->SetActive(false);
        return false;
    }

    // Placed on the template's toggle, the component is part of each list copied from it, where
    // Show looks it up. The tests above ensure that text and image lie within the toggle's own
    // hierarchy and are therefore copied along with an entry.
    DropdownEntry* entry = itemToggle->get_gameObject()->AddComponent<DropdownEntry>();
    entry->m_Text = m_EntryText;
    entry->m_Image = m_EntryImage;
    entry->m_Toggle = itemToggle;
    entry->m_RectTransform = Ref<RectTransform>(itemToggle->get_transform()->GetComponent<RectTransform>());

    // An existing canvas, raycaster or canvas group is reused. The canvas lifts the list above
    // other content, the raycaster gives that canvas pointer hits, and the group carries the alpha
    // that FadeList animates.
    Canvas* listCanvas = GetOrAddComponent<Canvas>(templateObject);
    listCanvas->set_overrideSorting(true);
    listCanvas->set_sortingOrder(kListSortingOrder);
    GetOrAddComponent<GraphicRaycaster>(templateObject);
    GetOrAddComponent<CanvasGroup>(templateObject);
    templateObject->SetActive(false);
    m_TemplateReady = true;
    return true;
}

// Does nothing while a list exists, including one that is still fading out. The order inside
// matters: entries are made first, then content and list are sized, then the list is flipped into
// the canvas, and the entries are placed last.
void Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || Alive(m_OpenList))
        return;
    if (!m_TemplateReady && !PrepareTemplate())
        return;

    // The pooled list is returned before the canvas is tested, so it goes back to the pool on the
    // early return too. Without an active canvas above the dropdown nothing is opened.
    Ref<ManagedList<Canvas>> canvases = CanvasListPool::Get();
    get_gameObject()->GetComponentsInParent(false, canvases.Get());
    Ref<Canvas> canvas = canvases->get_Count() > 0 ? canvases->get_Item(0) : Ref<Canvas>();
    CanvasListPool::Release(canvases);
    if (canvas.IsNull())
        return;

    GameObject* templateObject = m_Template->get_gameObject();
    templateObject->SetActive(true);
    m_OpenList = MakeList(Ref<GameObject>(templateObject));
    m_OpenList->set_name(Utf8(kListName).Get());
    m_OpenList->SetActive(true);
    RectTransform* listRect = m_OpenList->GetComponent<RectTransform>();
    // The false argument keeps the local placement, so the copy appears where the template stands
    // under the same parent.
    listRect->SetParent(m_Template->get_parent(), false);

    // Looked up in the copy and not in the template, so that new entries end up in the open list.
    // The parent of this entry is the content they are stacked in.
    Ref<DropdownEntry> itemTemplate(m_OpenList->GetComponentInChildren<DropdownEntry>());
    Ref<RectTransform> content(itemTemplate->m_RectTransform->get_parent()->GetComponent<RectTransform>());
    itemTemplate->get_gameObject()->SetActive(true);

    const Rect contentRect = content->get_rect();
    const Rect itemRect = itemTemplate->m_RectTransform->get_rect();
    const Vector3 itemLocal = itemTemplate->get_transform()->get_localPosition();
    const Vector2 local(itemLocal.x, itemLocal.y);
    // Measures the margins between the model entry and the content's edges. Take an entry spanning
    // -10 to 10 in y, a content spanning -28 to 0 and a local y of -14. Then offsetMin.y is -10 +
    // 28 - 14 = 4, the lower margin, and offsetMax.y is 10 - 0 - 14 = -4, the upper margin with a
    // negative sign.
    const Vector2 offsetMin = itemRect.get_min() - contentRect.get_min() + local;
    const Vector2 offsetMax = itemRect.get_max() - contentRect.get_max() + local;
    const Vector2 itemSize = itemRect.get_size();

    // AddEntry numbers the entries by this list's count, so it has to start empty.
    m_ListEntries->Clear();
    Ref<Toggle> previous;
    Ref<ManagedList<DropdownOption>> options = get_options();
    for (int32_t i = 0; i < options->get_Count(); ++i)
    {
        Ref<DropdownEntry> item = AddEntry(options->get_Item(i), itemTemplate);
        // MakeEntry may yield no entry. Such an option is left out, and the sizes below count the
        // entries made and not the options.
        if (item.IsNull())
            continue;
        Ref<Toggle> toggle = item->m_Toggle;
        // The initial state is set before the listener is added. The other way round, setting it
        // could reach SelectEntryByToggle and close the list while it is being built.
        toggle->SetOn(i == m_Value, true);
        // The toggle's event passes just a bool, so a listener object for each entry remembers
        // which toggle it belongs to.
        Ref<DropdownToggleListener> listener = zembla::New<DropdownToggleListener>();
        listener->m_Owner = this;
        listener->m_Toggle = toggle;
        // The method is found by name, so "Changed" here must match the name in the listener's
        // description.
        toggle->get_valueChanged()->AddListener(zembla::NewDelegate<ScriptAction<bool>>(
            Ref<zembla::Object>(listener.Get()),
            zembla::FindMethod(zembla::ClassOf<DropdownToggleListener>(), "Changed", 1, 1)));
        // The entry of the current value starts out selected, so navigation begins there.
        if (toggle->get_isOn())
            toggle->Select();
        // Links neighbours in both directions: down and right lead to the next entry, up and left
        // to the previous one. An entry in the middle is handled twice, and reading its navigation
        // back first preserves the links from the earlier pass. A lone entry keeps its navigation
        // unchanged.
        if (!previous.IsNull())
        {
            Navigation previousNavigation = Explicit(previous->get_navigation());
            previousNavigation.set_selectOnDown(Ref<Selectable>(toggle.Get()));
            previousNavigation.set_selectOnRight(Ref<Selectable>(toggle.Get()));
            previous->set_navigation(previousNavigation);
            Navigation navigation = Explicit(toggle->get_navigation());
            navigation.set_selectOnUp(Ref<Selectable>(previous.Get()));
            navigation.set_selectOnLeft(Ref<Selectable>(previous.Get()));
            toggle->set_navigation(navigation);
        }
        previous = toggle;
    }

    Vector2 contentSize = content->get_sizeDelta();
    // Subtracting the negative upper margin adds it. With entries 20 high, margins of 4 and -4 and
    // three entries this gives 20 * 3 + 4 + 4 = 68.
    contentSize.y = itemSize.y * static_cast<float>(m_ListEntries->get_Count()) + offsetMin.y - offsetMax.y;
    content->set_sizeDelta(contentSize);

    // Shortens a list that is taller than its content: 150 against 68 leaves 82 to take off. With
    // more content than room the difference is negative and the list keeps its height.
    const float extra = listRect->get_rect().height - content->get_rect().height;
    if (extra > 0.0f)
    {
        Vector2 listSize = listRect->get_sizeDelta();
        listSize.y -= extra;
        listRect->set_sizeDelta(listSize);
    }

    // The corners are taken after the shortening, so a list that now fits is not flipped.
    Ref<zembla::Array<Vector3>> corners = zembla::Array<Vector3>::New(4);
    listRect->GetWorldCorners(corners);
    RectTransform* canvasRect = canvas->get_transform()->GetComponent<RectTransform>();
    const Rect bounds = canvasRect != nullptr ? canvasRect->get_rect() : Rect();
    // Tests x and then y in the canvas's own space. A single corner beyond an edge is enough to
    // flip the list on that axis, while a corner exactly on the edge counts as inside. The corners
    // are not read again after a flip.
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        bool outside = false;
        for (int32_t k = 0; k < 4; ++k)
        {
            const Vector3 corner = canvas->get_transform()->InverseTransformPoint((*corners)[k]);
            const float value = axis == 0 ? corner.x : corner.y;
            const float low = axis == 0 ? bounds.get_xMin() : bounds.get_yMin();
            const float high = axis == 0 ? bounds.get_xMax() : bounds.get_yMax();
            if (value < low || value > high)
            {
                outside = true;
                break;
            }
        }
        if (outside)
            RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform>(listRect), axis, false, false);
    }

    const int32_t count = m_ListEntries->get_Count();
    // Stacks the entries from the top down. With both y anchors at 0 the positions count upwards
    // from the content's bottom edge. For three entries 20 high, a lower margin of 4 and a pivot
    // of 0.5, entry 0 lies at 4 + 40 + 10 = 54 and entry 2 at 4 + 0 + 10 = 14. The x values are
    // left as copied.
    for (int32_t k = 0; k < count; ++k)
    {
        RectTransform* itemRectTransform = m_ListEntries->get_Item(k)->m_RectTransform.Get();
        Vector2 anchorMin = itemRectTransform->get_anchorMin();
        anchorMin.y = 0.0f;
        itemRectTransform->set_anchorMin(anchorMin);
        Vector2 anchorMax = itemRectTransform->get_anchorMax();
        anchorMax.y = 0.0f;
        itemRectTransform->set_anchorMax(anchorMax);
        Vector2 position = itemRectTransform->get_anchoredPosition();
        position.y = offsetMin.y + itemSize.y * static_cast<float>(count - 1 - k) +
                     itemSize.y * itemRectTransform->get_pivot().y;
        itemRectTransform->set_anchoredPosition(position);
        Vector2 size = itemRectTransform->get_sizeDelta();
        size.y = itemSize.y;
        itemRectTransform->set_sizeDelta(size);
    }

    FadeList(kFadeSeconds, 0.0f, 1.0f);
    // The template goes back to being a hidden model. The model entry in the copy is hidden too
    // but not removed, so it still counts as a child of the content, which SelectEntryByToggle
    // allows for.
    templateObject->SetActive(false);
    itemTemplate->get_gameObject()->SetActive(false);
    // Comes after the list is made, because MakeBlocker reads the sorting values from the list's
    // canvas.
    m_Blocker = MakeBlocker(canvas);
}

// Copies the model entry, puts it under the same parent and fills it from the option. Returns null
// when MakeEntry gave nothing, in which case m_ListEntries is unchanged.
Ref<DropdownEntry> Dropdown::AddEntry(Ref<DropdownOption> option, Ref<DropdownEntry> itemTemplate)
{
    Ref<DropdownEntry> item = MakeEntry(itemTemplate);
    if (item.IsNull())
        return item;
    item->m_RectTransform->SetParent(itemTemplate->m_RectTransform->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    // The entry is not in the list yet, so the count is its own zero-based number.
    Ref<String> name =
        String::Concat(Utf8(kItemPrefix), String::FromUtf8(std::to_string(m_ListEntries->get_Count())));
    if (!option->m_Text.IsNull())
        name = String::Concat(name, Utf8(kItemSeparator), option->m_Text);
    item->get_gameObject()->set_name(name.Get());
    // Clears the state copied from the model, and Show then turns on the entry that matches the
    // value.
    if (!item->m_Toggle.IsNull())
        item->m_Toggle->SetOn(false, true);
    if (Alive(item->m_Text))
        item->m_Text->set_text(option->m_Text);
    if (Alive(item->m_Image))
    {
        item->m_Image->set_sprite(option->m_Image);
        // An option without a sprite hides the entry's image, as in the label.
        item->m_Image->set_enabled(Alive(item->m_Image->get_sprite()));
    }
    m_ListEntries->Add(item);
    return item;
}

// Covers the whole canvas with an invisible button, so that a click outside the list closes it.
// The open list must have a Canvas, because its sorting layer and order are read here without a
// test.
Ref<GameObject> Dropdown::MakeBlocker(Ref<Canvas> canvas)
{
    Ref<GameObject> blocker = zembla::New<GameObject>(Utf8(kBlockerName).Get());
    RectTransform* rect = blocker->AddComponent<RectTransform>();
    rect->SetParent(canvas->get_transform(), false);
    // Anchors at opposite corners with a size delta of zero make the rect exactly as large as the
    // canvas and let it follow later size changes.
    rect->set_anchorMin(Vector2(0.0f, 0.0f));
    rect->set_anchorMax(Vector2(1.0f, 1.0f));
    rect->set_sizeDelta(Vector2(0.0f, 0.0f));

    Canvas* blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->set_overrideSorting(true);
    Canvas* listCanvas = m_OpenList->GetComponent<Canvas>();
    blockerCanvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    // One below the list keeps the entries clickable while the blocker covers what is sorted
    // lower.
    blockerCanvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);

    blocker->AddComponent<GraphicRaycaster>();
    // Fully transparent, but still a graphic that the raycaster can hit.
    blocker->AddComponent<Image>()->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
    Button* button = blocker->AddComponent<Button>();
    // "Hide" is looked up by name and must match the name given in the Dropdown description.
    button->get_onClick()->AddListener(zembla::NewDelegate<ScriptAction<>>(
        Ref<zembla::Object>(this), zembla::FindMethod(zembla::ClassOf<Dropdown>(), "Hide", 0, 0)));
    return blocker;
}

void Dropdown::DiscardBlocker(Ref<GameObject> blocker)
{
    OrvexEngine::Object::Destroy(blocker.Get());
}

// Making and discarding the list, its entries and the blocker are separate methods described as
// virtual, so a derived class can supply its objects in another way, for example by reusing them.
Ref<GameObject> Dropdown::MakeList(Ref<GameObject> listTemplate)
{
    return Ref<GameObject>(OrvexEngine::Object::Instantiate(listTemplate.Get()));
}

void Dropdown::DiscardList(Ref<GameObject> list)
{
    OrvexEngine::Object::Destroy(list.Get());
}

Ref<DropdownEntry> Dropdown::MakeEntry(Ref<DropdownEntry> itemTemplate)
{
    return Ref<DropdownEntry>(OrvexEngine::Object::Instantiate(itemTemplate.Get()));
}

// Nothing to do here: the entries are children of the list and are destroyed with it.
void Dropdown::DiscardEntry(Ref<DropdownEntry>) {}

// Can be called with no list open. It then merely removes a remaining blocker and selects the
// dropdown.
void Dropdown::Hide()
{
    if (Alive(m_OpenList))
    {
        // Starts from the alpha the list has now, so closing during the fade-in continues from
        // there without a jump.
        FadeList(kFadeSeconds, 0.0f);
        // An inactive dropdown cannot run the routine: the list goes at once.
        if (get_isActiveAndEnabled())
            StartCoroutine(DiscardListAfter(kFadeSeconds));
        else
            DiscardListNow();
    }
    // The blocker goes at once and does not wait for the fade, so the rest of the canvas takes
    // clicks again immediately.
    if (Alive(m_Blocker))
        DiscardBlocker(m_Blocker);
    m_Blocker = Ref<GameObject>();
    // The selection may be on an entry that is about to be destroyed, so it is brought back to the
    // dropdown.
    Select();
}

Ref<zembla::IEnumerator> Dropdown::DiscardListAfter(float delay)
{
    Ref<DropdownDestroyRoutine> routine = zembla::New<DropdownDestroyRoutine>();
    routine->m_Owner = this;
    routine->m_Delay = delay;
    return Ref<zembla::IEnumerator>(routine.Get());
}

// Discards the entries before the list that holds them, so an overridden DiscardEntry still gets
// live objects. Clearing m_OpenList at the end is what allows Show to open a new list.
void Dropdown::DiscardListNow()
{
    for (int32_t i = 0; i < m_ListEntries->get_Count(); ++i)
    {
        Ref<DropdownEntry> item = m_ListEntries->get_Item(i);
        if (Alive(item))
            DiscardEntry(item);
    }
    m_ListEntries->Clear();
    if (Alive(m_OpenList))
        DiscardList(m_OpenList);
    m_OpenList = Ref<GameObject>();
}

void Dropdown::SelectEntryByToggle(Ref<Toggle> toggle)
{
    // Clicking the entry already chosen switches its toggle off. It is switched on again, because
    // that click still means choosing this entry.
    if (!toggle->get_isOn())
        toggle->SetOn(true, true);
    // The hidden model entry is child 0 of the content, so the entry for option 0 is child 1. An
    // index below 0 belongs to the model or to a toggle without a usable place and is ignored.
    const int32_t index = SiblingIndex(toggle->get_transform()) - 1;
    if (index < 0)
        return;
    set_value(index);
    // Runs even if set_value returned early, so picking the current entry also closes the list.
    Hide();
}

// Needs an open list. Without a canvas group the present alpha is taken as 1.
void Dropdown::FadeList(float duration, float alpha)
{
    CanvasGroup* group = m_OpenList->GetComponent<CanvasGroup>();
    FadeList(duration, group != nullptr ? group->get_alpha() : 1.0f, alpha);
}

// Equal start and target leave nothing to animate, so no tween is started.
void Dropdown::FadeList(float duration, float start, float target)
{
    if (target == start)
        return;
    FloatTween tween{};
    tween.set_duration(duration);
    tween.set_startValue(start);
    tween.set_targetValue(target);
    // The fade runs in unscaled time and therefore also works while the game is paused through the
    // time scale.
    tween.set_ignoreTimeScale(true);
    tween.AddChangedListener(zembla::NewDelegate<ScriptAction<float>>(
        Ref<zembla::Object>(this), zembla::FindMethod(zembla::ClassOf<Dropdown>(), "SetListAlpha", 1, 1)));
    m_FadeRunner->Run(tween);
}

// Called by the tween with the alpha for the moment. The list may already be gone by then, and the
// call is ignored in that case.
void Dropdown::SetListAlpha(float alpha)
{
    if (!Alive(m_OpenList))
        return;
    if (CanvasGroup* group = m_OpenList->GetComponent<CanvasGroup>())
        group->set_alpha(alpha);
}

// The new state is not used, since SelectEntryByToggle reads it from the toggle itself.
void DropdownToggleListener::Changed(bool)
{
    m_Owner->SelectEntryByToggle(m_Toggle);
}

// The first call hands out the wait and returns true. The second, made when the wait is over,
// discards the list and returns false, as do later calls. m_Step moves on before the work is done,
// so the discard runs once per routine.
bool DropdownDestroyRoutine::MoveNext()
{
    if (m_Step == 0)
    {
        m_Step = 1;
        m_Current = Ref<zembla::Object>(zembla::New<WaitForSeconds>(m_Delay).Get());
        return true;
    }
    if (m_Step == 1)
    {
        m_Step = 2;
        m_Current = Ref<zembla::Object>();
        m_Owner->DiscardListNow();
    }
    return false;
}

void DropdownDestroyRoutine::Reset()
{
    zembla::RaiseNotSupportedException("A dropdown's destroy routine cannot be reset.");
}

// ---- descriptions ----

void ZemblaDescribe(zembla::ClassBuilder<DropdownOption>& c)
{
    using O = DropdownOption;
    c.Name("OrvexEngine.UI", "DropdownOption")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<Dropdown>();
    ZEMBLA_FIELD(c, O, m_Text, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, O, m_Image, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // The constructors share one name and differ in their parameters, so the casts pick the C++
    // overload for each registration.
    c.Method<static_cast<void (O::*)()>(&O::Ctor)>(".ctor", zembla::kMethodAttrPublic);
    c.Method<static_cast<void (O::*)(Ref<String>)>(&O::Ctor)>(".ctor", zembla::kMethodAttrPublic);
    c.Method<static_cast<void (O::*)(Ref<Sprite>)>(&O::Ctor)>(".ctor", zembla::kMethodAttrPublic);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&O::get_text>("get_text", kAccessor);
    c.Method<&O::set_text>("set_text", kAccessor);
    c.Method<&O::get_image>("get_image", kAccessor);
    c.Method<&O::set_image>("set_image", kAccessor);
}
ZEMBLA_REGISTER(DropdownOption);

void ZemblaDescribe(zembla::ClassBuilder<DropdownOptionList>& c)
{
    using L = DropdownOptionList;
    c.Name("OrvexEngine.UI", "DropdownOptionList")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<Dropdown>();
    ZEMBLA_FIELD(c, L, m_Options, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    c.Method<&L::Ctor>(".ctor", zembla::kMethodAttrPublic);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&L::get_options>("get_options", kAccessor);
    c.Method<&L::set_options>("set_options", kAccessor);
}
ZEMBLA_REGISTER(DropdownOptionList);

void ZemblaDescribe(zembla::ClassBuilder<SelectionEvent>& c)
{
    c.Name("OrvexEngine.UI", "SelectionEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<Dropdown>();
}
ZEMBLA_REGISTER(SelectionEvent);

void ZemblaDescribe(zembla::ClassBuilder<DropdownEntry>& c)
{
    using E = DropdownEntry;
    c.Name("OrvexEngine.UI", "DropdownEntry").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.DeclaringClass<Dropdown>();
    c.Implements<IPointerEnterHandler>();
    c.Implements<ICancelHandler>();
    ZEMBLA_FIELD(c, E, m_Text, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_Image, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_RectTransform, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_Toggle, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&E::get_text>("get_text", kAccessor);
    c.Method<&E::set_text>("set_text", kAccessor);
    c.Method<&E::get_image>("get_image", kAccessor);
    c.Method<&E::set_image>("set_image", kAccessor);
    c.Method<&E::get_rectTransform>("get_rectTransform", kAccessor);
    c.Method<&E::set_rectTransform>("set_rectTransform", kAccessor);
    c.Method<&E::get_toggle>("get_toggle", kAccessor);
    c.Method<&E::set_toggle>("set_toggle", kAccessor);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&E::OnPointerEnter>("OnPointerEnter", kVirtual);
    c.Method<&E::OnCancel>("OnCancel", kVirtual);
}
ZEMBLA_REGISTER(DropdownEntry);

namespace
{
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<Dropdown>& c)
{
    using D = Dropdown;
    c.Name("OrvexEngine.UI", "Dropdown").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Dropdown");
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Implements<IPointerClickHandler>();
    c.Implements<ISubmitHandler>();
    c.Implements<ICancelHandler>();
    ZEMBLA_FIELD(c, D, m_Template, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, D, m_LabelText, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, D, m_LabelImage, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, D, m_EntryText, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, D, m_EntryImage, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, D, m_Value, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, D, m_Options, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, D, m_ValueChanged, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // These fields hold the state of an open list and the prepared template. They are marked as
    // not serialized, so none of it is saved with the component.
    constexpr uint32_t kRuntime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, D, m_OpenList, kRuntime);
    ZEMBLA_FIELD(c, D, m_Blocker, kRuntime);
    ZEMBLA_FIELD(c, D, m_ListEntries, kRuntime);
    ZEMBLA_FIELD(c, D, m_FadeRunner, kRuntime);
    ZEMBLA_FIELD(c, D, m_TemplateReady, kRuntime);
    c.StaticField("s_EmptyOption", &D::s_EmptyOption, zembla::kFieldAttrPrivate);
    c.Method<&D::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&D::get_template>("get_template", kAccessor);
    c.Method<&D::set_template>("set_template", kAccessor);
    c.Method<&D::get_labelText>("get_labelText", kAccessor);
    c.Method<&D::set_labelText>("set_labelText", kAccessor);
    c.Method<&D::get_labelImage>("get_labelImage", kAccessor);
    c.Method<&D::set_labelImage>("set_labelImage", kAccessor);
    c.Method<&D::get_entryText>("get_entryText", kAccessor);
    c.Method<&D::set_entryText>("set_entryText", kAccessor);
    c.Method<&D::get_entryImage>("get_entryImage", kAccessor);
    c.Method<&D::set_entryImage>("set_entryImage", kAccessor);
    c.Method<&D::get_options>("get_options", kAccessor);
    c.Method<&D::set_options>("set_options", kAccessor);
    c.Method<&D::get_valueChanged>("get_valueChanged", kAccessor);
    c.Method<&D::set_valueChanged>("set_valueChanged", kAccessor);
    c.Method<&D::get_value>("get_value", kAccessor);
    c.Method<&D::set_value>("set_value", kAccessor);
    c.Method<&D::RefreshLabel>("RefreshLabel", zembla::kMethodAttrPublic);
    c.Method<static_cast<void (D::*)(Ref<ManagedList<DropdownOption>>)>(&D::AppendOptions)>(
        "AppendOptions", zembla::kMethodAttrPublic);
    c.Method<static_cast<void (D::*)(Ref<ManagedList<String>>)>(&D::AppendOptions)>(
        "AppendOptions", zembla::kMethodAttrPublic);
    c.Method<static_cast<void (D::*)(Ref<ManagedList<Sprite>>)>(&D::AppendOptions)>(
        "AppendOptions", zembla::kMethodAttrPublic);
    c.Method<&D::RemoveAllOptions>("RemoveAllOptions", zembla::kMethodAttrPublic);
    c.Method<&D::Show>("Show", zembla::kMethodAttrPublic);
    // Hide here and SetListAlpha below are also looked up by these names when delegates are made.
    // Renaming one means changing the lookup too.
    c.Method<&D::Hide>("Hide", zembla::kMethodAttrPublic);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&D::OnPointerClick>("OnPointerClick", kVirtual);
    c.Method<&D::OnSubmit>("OnSubmit", kVirtual);
    c.Method<&D::OnCancel>("OnCancel", kVirtual);
    constexpr uint32_t kOverridable = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&D::MakeBlocker>("MakeBlocker", kOverridable);
    c.Method<&D::DiscardBlocker>("DiscardBlocker", kOverridable);
    c.Method<&D::MakeList>("MakeList", kOverridable);
    c.Method<&D::DiscardList>("DiscardList", kOverridable);
    c.Method<&D::MakeEntry>("MakeEntry", kOverridable);
    c.Method<&D::DiscardEntry>("DiscardEntry", kOverridable);
    c.Method<&D::Awake>("Awake", kOverridable);
    c.Method<&D::SelectEntryByToggle>("SelectEntryByToggle", zembla::kMethodAttrPrivate);
    c.Method<&D::DiscardListAfter>("DiscardListAfter", zembla::kMethodAttrPrivate);
    c.Method<&D::SetListAlpha>("SetListAlpha", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Dropdown);

void ZemblaDescribe(zembla::ClassBuilder<DropdownToggleListener>& c)
{
    using L = DropdownToggleListener;
    c.Name("OrvexEngine.UI", "DropdownToggleListener").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrSealed);
    c.DeclaringClass<Dropdown>();
    ZEMBLA_FIELD(c, L, m_Owner, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, L, m_Toggle, zembla::kFieldAttrPrivate);
    // The name and the single parameter are what Show searches for when it connects an entry's
    // toggle.
    c.Method<&L::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(DropdownToggleListener);

void ZemblaDescribe(zembla::ClassBuilder<DropdownDestroyRoutine>& c)
{
    using R = DropdownDestroyRoutine;
    c.Name("OrvexEngine.UI", "DropdownDestroyRoutine").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrSealed);
    c.DeclaringClass<Dropdown>();
    c.Implements<zembla::IEnumerator>();
    ZEMBLA_FIELD(c, R, m_Owner, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Delay, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Current, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Step, zembla::kFieldAttrPrivate);
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&R::MoveNext>("MoveNext", kVirtual);
    c.Method<&R::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&R::Reset>("Reset", kVirtual);
}
ZEMBLA_REGISTER(DropdownDestroyRoutine);
} // namespace OrvexEngine
