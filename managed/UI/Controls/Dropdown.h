#pragma once

// A selectable showing the text and image of its chosen option. A click or a
// submit opens a list of every option, built from a template hierarchy (kept
// inactive) and drawn in a canvas of its own at sorting order 30000; a
// transparent blocker covering the dropdown's canvas, one order below, closes
// the list on a click anywhere else. Choosing an item sets the value,
// refreshes the label, raises the value event and closes the list with a
// 0.15 s fade; the list and its items are destroyed once the fade is over.
// On an inactive dropdown the fade and the delayed destroy cannot run: the
// list takes its end state at once.
//
// Main thread only.

#include "Platform/Zembla/corlib/Interfaces.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/OrvexEngine/Sprite.h"
#include "managed/UI/Animation/Tweens.h"
#include "managed/UI/Controls/Selectable.h"

namespace OrvexEngine
{
class Canvas;
class Image;
class Text;
class Toggle;

// One option: a text and an image, either may be absent.
class DropdownOption final : public zembla::Object
{
    ZEMBLA_CLASS(DropdownOption, zembla::Object)
public:
    void Ctor() {}
    void Ctor(zembla::Ref<zembla::String> text) { m_Text = text; }
    void Ctor(zembla::Ref<Sprite> image) { m_Image = image; }
    zembla::Ref<zembla::String> get_text() { return m_Text; }
    void set_text(zembla::Ref<zembla::String> value) { m_Text = value; }
    zembla::Ref<Sprite> get_image() { return m_Image; }
    void set_image(zembla::Ref<Sprite> value) { m_Image = value; }

    zembla::Ref<zembla::String> m_Text;
    zembla::Ref<Sprite> m_Image;
};

class DropdownOptionList final : public zembla::Object
{
    ZEMBLA_CLASS(DropdownOptionList, zembla::Object)
public:
    void Ctor();
    zembla::Ref<ManagedList<DropdownOption>> get_options() { return m_Options; }
    void set_options(zembla::Ref<ManagedList<DropdownOption>> value) { m_Options = value; }

    zembla::Ref<ManagedList<DropdownOption>> m_Options;
};

// Raised with the index of the new value.
class SelectionEvent final : public ScriptEvent<int32_t>
{
    ZEMBLA_CLASS(SelectionEvent, ScriptEvent<int32_t>)
};

// The script on each item of the list: its text, image, rect and toggle. A
// pointer entering selects the item; a cancel closes the dropdown above it.
class DropdownEntry : public MonoBehaviour, public IPointerEnterHandler, public ICancelHandler
{
    ZEMBLA_CLASS(DropdownEntry, MonoBehaviour)
public:
    zembla::Ref<Text> get_text() { return m_Text; }
    void set_text(zembla::Ref<Text> value) { m_Text = value; }
    zembla::Ref<Image> get_image() { return m_Image; }
    void set_image(zembla::Ref<Image> value) { m_Image = value; }
    zembla::Ref<RectTransform> get_rectTransform() { return m_RectTransform; }
    void set_rectTransform(zembla::Ref<RectTransform> value) { m_RectTransform = value; }
    zembla::Ref<Toggle> get_toggle() { return m_Toggle; }
    void set_toggle(zembla::Ref<Toggle> value) { m_Toggle = value; }

    void OnPointerEnter(zembla::Ref<PointerEventData> eventData) override;
    void OnCancel(zembla::Ref<EventData> eventData) override;

    zembla::Ref<Text> m_Text;
    zembla::Ref<Image> m_Image;
    zembla::Ref<RectTransform> m_RectTransform;
    zembla::Ref<Toggle> m_Toggle;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
{
    ZEMBLA_CLASS(Dropdown, Selectable)
public:
    // The option list, the value event and the entry list, then the
    // selectable's construction.
    void Ctor();

    // Each setter stores and refreshes the label.
    zembla::Ref<RectTransform> get_template() { return m_Template; }
    void set_template(zembla::Ref<RectTransform> value);
    zembla::Ref<Text> get_labelText() { return m_LabelText; }
    void set_labelText(zembla::Ref<Text> value);
    zembla::Ref<Image> get_labelImage() { return m_LabelImage; }
    void set_labelImage(zembla::Ref<Image> value);
    zembla::Ref<Text> get_entryText() { return m_EntryText; }
    void set_entryText(zembla::Ref<Text> value);
    zembla::Ref<Image> get_entryImage() { return m_EntryImage; }
    void set_entryImage(zembla::Ref<Image> value);
    zembla::Ref<ManagedList<DropdownOption>> get_options() { return m_Options->m_Options; }
    void set_options(zembla::Ref<ManagedList<DropdownOption>> value);
    zembla::Ref<SelectionEvent> get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(zembla::Ref<SelectionEvent> value) { m_ValueChanged = value; }
    int32_t get_value() { return m_Value; }
    // While playing, the same value or an empty option list does nothing;
    // otherwise the clamped value is stored, shown and announced.
    void set_value(int32_t value);

    void RefreshLabel();
    void AppendOptions(zembla::Ref<ManagedList<DropdownOption>> options);
    void AppendOptions(zembla::Ref<ManagedList<zembla::String>> options);
    void AppendOptions(zembla::Ref<ManagedList<Sprite>> options);
    void RemoveAllOptions();

    void Awake() override;
    void OnPointerClick(zembla::Ref<PointerEventData> eventData) override;
    void OnSubmit(zembla::Ref<EventData> eventData) override;
    void OnCancel(zembla::Ref<EventData> eventData) override;

    void Show();
    void Hide();

    // The replaceable steps of building and discarding the list.
    virtual zembla::Ref<GameObject> MakeBlocker(zembla::Ref<Canvas> canvas);
    virtual void DiscardBlocker(zembla::Ref<GameObject> blocker);
    virtual zembla::Ref<GameObject> MakeList(zembla::Ref<GameObject> listTemplate);
    virtual void DiscardList(zembla::Ref<GameObject> list);
    virtual zembla::Ref<DropdownEntry> MakeEntry(zembla::Ref<DropdownEntry> itemTemplate);
    virtual void DiscardEntry(zembla::Ref<DropdownEntry> item);

    // The listener of each item's toggle.
    void SelectEntryByToggle(zembla::Ref<Toggle> toggle);
    // The routine that destroys the list once the closing fade is over.
    zembla::Ref<zembla::IEnumerator> DiscardListAfter(float delay);
    // Discards the items and the list now.
    void DiscardListNow();
    void SetListAlpha(float alpha);
    bool PrepareTemplate();

    // The option shown without options.
    static zembla::Ref<DropdownOption> s_EmptyOption;

    zembla::Ref<RectTransform> m_Template;
    zembla::Ref<Text> m_LabelText;
    zembla::Ref<Image> m_LabelImage;
    zembla::Ref<Text> m_EntryText;
    zembla::Ref<Image> m_EntryImage;
    int32_t m_Value;
    zembla::Ref<DropdownOptionList> m_Options;
    zembla::Ref<SelectionEvent> m_ValueChanged;
    zembla::Ref<GameObject> m_OpenList;
    zembla::Ref<GameObject> m_Blocker;
    zembla::Ref<ManagedList<DropdownEntry>> m_ListEntries;
    zembla::Ref<TweenRunner<FloatTween>> m_FadeRunner;
    bool m_TemplateReady;

private:
    zembla::Ref<DropdownEntry> AddEntry(zembla::Ref<DropdownOption> option,
                                        zembla::Ref<DropdownEntry> itemTemplate);
    void FadeList(float duration, float alpha);
    void FadeList(float duration, float start, float target);
};

// The listener an item's toggle calls: the dropdown and the toggle it stands for.
class DropdownToggleListener final : public zembla::Object
{
    ZEMBLA_CLASS(DropdownToggleListener, zembla::Object)
public:
    void Changed(bool on);

    zembla::Ref<Dropdown> m_Owner;
    zembla::Ref<Toggle> m_Toggle;
};

// The steps of DiscardListAfter.
class DropdownDestroyRoutine final : public zembla::Object, public zembla::IEnumerator
{
    ZEMBLA_CLASS(DropdownDestroyRoutine, zembla::Object)
public:
    bool MoveNext() override;
    zembla::Ref<zembla::Object> get_Current() override { return m_Current; }
    void Reset() override;

    zembla::Ref<Dropdown> m_Owner;
    float m_Delay;
    zembla::Ref<zembla::Object> m_Current;
    // 0 before the wait, 1 after it, 2 ended.
    int32_t m_Step;
};
} // namespace OrvexEngine
