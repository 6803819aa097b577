/*
 * Connects a modifier click on a tagged control to the parameter index that the host asks for.
 * tagControlForAaxAutomation stores the index on the control; the shield's hitTest then decides
 * whether a press belongs to it, mouseDown records the index in foundIndex, and
 * getControlParameterIndex reports it. Both the modifier test and hitTest read the keys through
 * currentSource, so one replaced source steers the whole gesture.
 */
#include "AaxAutomationShield.h"

#include "ControlProperties.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace tavAaxAutomation
{
namespace
{
class LiveKeyStateSource final : public KeyStateSource
{
public:
    KeyState read() const override
    {
        // All fields start as false, so a key that a platform branch does not fill in counts as
        // up. Without a Windows key the gesture cannot start from the live source on the
        // non-Windows branch.
        KeyState s;
       #if JUCE_WINDOWS
        // The high bit means the key is down now; the mask drops the low bit, which concerns
        // earlier presses. A negative result works too: -32768 widens to 0xFFFF8000, and the mask
        // still leaves 0x8000.
        const auto down = [] (int key) { return (::GetAsyncKeyState (key) & 0x8000) != 0; };
        s.ctrl = down (VK_CONTROL);
        s.shift = down (VK_SHIFT);
        s.alt = down (VK_MENU);
        s.leftWindowsKey = down (VK_LWIN);
        s.rightWindowsKey = down (VK_RWIN);
        s.leftButton = down (VK_LBUTTON);
        s.rightButton = down (VK_RBUTTON);
        s.middleButton = down (VK_MBUTTON);
       #else
        const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
        s.ctrl = mods.isCtrlDown();
        s.shift = mods.isShiftDown();
        s.alt = mods.isAltDown();
        s.leftButton = mods.isLeftButtonDown();
        s.rightButton = mods.isRightButtonDown();
        s.middleButton = mods.isMiddleButtonDown();
       #endif
        return s;
    }
};

// Not owned. Null stands for the live source.
const KeyStateSource* currentSource = nullptr;

bool isAutomatableIndex (const juce::AudioProcessor& processor, int index)
{
    const auto& parameters = processor.getParameters();
    // The range test must come first, as it guards the element access. It also turns away the -1
    // used for "no parameter".
    return index >= 0 && index < parameters.size() && parameters[index]->isAutomatable();
}
} // namespace

const KeyStateSource& getLiveKeyStateSource()
{
    static const LiveKeyStateSource live;
    return live;
}

void setKeyStateSource (const KeyStateSource* source) { currentSource = source; }

int readAutomationModifierState()
{
    const auto s = (currentSource != nullptr ? *currentSource : getLiveKeyStateSource()).read();
    // The left button is not judged here, so hitTest and mouseDown each check it themselves.
    // Ctrl+Windows gives 1, Ctrl+Alt+Windows gives 2, and Ctrl+Alt alone gives 0.
    if (! s.ctrl || ! (s.leftWindowsKey || s.rightWindowsKey) || s.shift || s.rightButton || s.middleButton)
        return 0;
    return s.alt ? 2 : 1;
}

void tagControlForAaxAutomation (juce::Component& control, juce::AudioProcessorValueTreeState& state,
                                 const juce::String& parameterID)
{
    if (state.processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
        return;

    const auto& key = TavUI::ControlProperties::aaxAutomationParameter();
    // Removed before the lookup, so a control rebound to an unknown or non-automatable parameter
    // does not keep its old index.
    control.getProperties().remove (key);
    if (auto* parameter = state.getParameter (parameterID); parameter != nullptr && parameter->isAutomatable())
        control.getProperties().set (key, parameter->getParameterIndex());
}

//==============================================================================
Editor::Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
{
    if (p.wrapperType == juce::AudioProcessor::wrapperType_AAX)
        shield = std::make_unique<GestureShield> (*this);
}

// The shield goes while the editor is still whole, because its destructor unregisters from the
// editor.
Editor::~Editor() { shield.reset(); }

int Editor::getControlParameterIndex (juce::Component& component)
{
    if (shield != nullptr && &component == shield.get())
        return shield->foundIndex;
    return -1;
}

//==============================================================================
Editor::GestureShield::GestureShield (Editor& editorToCover) : editor (&editorToCover)
{
    setMouseClickGrabsKeyboardFocus (false);
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
    setAccessible (false);
    setVisible (true);
    editor->addChildComponent (this);
    setBounds (0, 0, editor->getWidth(), editor->getHeight());
    // Registered last, so adding the shield above does not call back into it. That is also why the
    // bounds are set by hand first.
    editor->addComponentListener (this);
}

Editor::GestureShield::~GestureShield() { editor->removeComponentListener (this); }

bool Editor::GestureShield::hitTest (int x, int y)
{
    // findParameterUnderPoint makes the editor hit-test its children, this shield included.
    // Answering false meanwhile lets the search see what lies beneath and stops endless recursion.
    if (busy)
        return false;

    const auto& source = currentSource != nullptr ? *currentSource : getLiveKeyStateSource();
    // Requiring the left button keeps plain hovering with the modifiers held going to the controls
    // below.
    if (! source.read().leftButton || readAutomationModifierState() == 0)
        return false;

    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return false;

    // Only "found" counts: a tagged control whose parameter cannot be automated still has its
    // click caught, and the host is then told -1.
    return findParameterUnderPoint ({ x, y }).first;
}

void Editor::GestureShield::mouseDown (const juce::MouseEvent& event)
{
    // Cleared first, so a press that returns early cannot report the previous parameter. Drag and
    // release leave the index alone, since the host asks again during both.
    foundIndex = -1;
    if (readAutomationModifierState() == 0)
        return;

    const auto& mods = event.mods;
    if (! mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown())
        return;

    const auto [found, index] = findParameterUnderPoint (event.getPosition());
    foundIndex = found ? index : -1;
}

std::pair<bool, int> Editor::GestureShield::findParameterUnderPoint (juce::Point<int> point)
{
    const juce::ScopedValueSetter<bool> searching (busy, true);

    auto* hit = editor->getComponentAt (editor->getLocalPoint (this, point));
    if (hit == nullptr || hit == this)
        return { false, -1 };

    // Typing and inline value entry are never intercepted.
    for (auto* c = hit; c != nullptr && c != editor; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return { false, -1 };

    const auto& processor = editor->processor;
    const auto& key = TavUI::ControlProperties::aaxAutomationParameter();

    // Climbs from the innermost component, so the nearest answer wins and a plain child inside a
    // tagged control resolves to that control. A disabled component ends the climb as not found,
    // which lets the click through.
    for (auto* c = hit; c != nullptr && c != editor; c = c->getParentComponent())
    {
        if (! c->isEnabled())
            break;

        if (auto* answering = dynamic_cast<ParameterHitTest*> (c))
        {
            const auto index = answering->getParameterIndexAt (c->getLocalPoint (this, point));
            return { true, isAutomatableIndex (processor, index) ? index : -1 };
        }

        if (const auto* tag = c->getProperties().getVarPointer (key))
        {
            const auto index = tag->isInt() || tag->isInt64() ? (int) *tag : -1;
            // Catches a 64-bit tag that does not fit an int: 4294967297 would narrow to 1, a
            // plausible index, but comparing it with the original fails and gives -1.
            const auto inRange = (tag->isInt() || (tag->isInt64() && (juce::int64) *tag == (juce::int64) index));
            return { true, inRange && isAutomatableIndex (processor, index) ? index : -1 };
        }
    }
    return { false, -1 };
}

void Editor::GestureShield::componentMovedOrResized (juce::Component& c, bool, bool)
{
    if (&c == editor)
        setBounds (0, 0, editor->getWidth(), editor->getHeight());
}

void Editor::GestureShield::componentChildrenChanged (juce::Component& c)
{
    // toFront reorders the editor's children and so triggers this callback again; raising breaks
    // that loop. Raising is needed because a child added later would otherwise lie above the
    // shield.
    if (&c != editor || raising)
        return;
    const juce::ScopedValueSetter<bool> raisingNow (raising, true);
    toFront (false);
}
} // namespace tavAaxAutomation
