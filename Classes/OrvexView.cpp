#include "Classes/OrvexView.h"

#include "Runtime/iOS/Input/TouchInput.h"

#include <memory>

namespace
{
// Never destroyed: the store may still point at it while the process ends.
OrvexView* s_MainView = nullptr;
} // namespace

void OrvexView::TouchesBegan(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesBegan(touches, count, event);
}

void OrvexView::TouchesMoved(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesMoved(touches, count, event);
}

void OrvexView::TouchesEnded(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesEnded(touches, count, event);
}

void OrvexView::TouchesCancelled(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesCancelled(touches, count, event);
}

OrvexView& CreateMainOrvexView(double width, double height)
{
    if (s_MainView == nullptr)
    {
        s_MainView = new OrvexView(width, height);
        SetMainTouchView(s_MainView);
    }
    return *s_MainView;
}

OrvexView* GetMainOrvexView() { return s_MainView; }
