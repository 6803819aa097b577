#include "InteractiveSlider.h"

#include "ControlProperties.h"
#include "Fonts.h"
#include "UiClock.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{
struct PropertyIds
{
    juce::Identifier knobType { TavUI::ControlProperties::knobType };
    juce::Identifier integerDisplay { TavUI::ControlProperties::integerDisplay };
    juce::Identifier percentDisplay { TavUI::ControlProperties::percentDisplay };
};

const PropertyIds& ids()
{
    static const PropertyIds instance;
    return instance;
}

/** The nearest integer, halves to the even one, whatever rounding mode the
    host has set. */
double roundHalfEven (double x)
{
    if (std::abs (x - std::trunc (x)) == 0.5)
        return 2.0 * std::round (x * 0.5);
    return std::round (x);
}

/** A plain decimal number as ASCII text the standard conversion accepts: no
    leading "+", a "." for the decimal separator. False for anything that is
    not an optional sign, digits and at most one separator. */
bool normaliseDecimalText (const juce::String& text, std::string& out)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    int points = 0, commas = 0, index = 0;
    out.clear();
    out.reserve ((size_t) trimmed.length());

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();
        if (c >= '0' && c <= '9')
            out.push_back ((char) c);
        else if ((c == '+' || c == '-') && index == 0)
        {
            if (c == '-')
                out.push_back ('-');
        }
        else if (c == '.' && ++points == 1)
            out.push_back ('.');
        else if (c == ',' && ++commas == 1)
            out.push_back ('.');
        else
            return false;
    }

    return points + commas <= 1;
}

/** The standard conversion of the whole text, which reads the same in every
    locale. Fails where the C library's strtod would report an error: no
    number, a result beyond the range of a double, or one below its smallest
    normal magnitude. */
bool convertDecimalText (const std::string& text, double& result)
{
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars (text.data(), end, value);
    if (error != std::errc() || ptr != end || ! std::isfinite (value))
        return false;
    if (value != 0.0 && std::abs (value) < std::numeric_limits<double>::min())
        return false;
    result = value;
    return true;
}

/** The normalised decimal text with at most the given number of digits after
    the point, cut off (toward zero), never without a digit. */
std::string cutFraction (const std::string& text, int maxFractionDigits)
{
    const auto point = text.find ('.');
    if (point == std::string::npos)
        return text;

    auto integerPart = text.substr (0, point);
    const auto fraction = text.substr (point + 1, (size_t) maxFractionDigits);
    if (integerPart.empty() || integerPart == "-")
        integerPart += '0';
    return fraction.empty() ? integerPart : integerPart + "." + fraction;
}
} // namespace

//==============================================================================
namespace TavUI
{
DeferredInlineEditors::~DeferredInlineEditors()
{
    cancelPendingUpdate();
    deleteWaiting();
}

void DeferredInlineEditors::add (std::unique_ptr<juce::Component> finishedEditor)
{
    if (finishedEditor == nullptr)
        return;
    waiting.add (finishedEditor.release());
    triggerAsyncUpdate();
}

int DeferredInlineEditors::getNumWaiting() const noexcept { return waiting.size(); }

void DeferredInlineEditors::handleAsyncUpdate() { deleteWaiting(); }

void DeferredInlineEditors::deleteWaiting()
{
    // Taken out first: deleting a component may hand over another one.
    juce::OwnedArray<juce::Component> finished;
    finished.swapWith (waiting);

    for (auto* component : finished)
    {
        if (auto* label = dynamic_cast<juce::Label*> (component))
        {
            label->onEditorShow = nullptr;
            label->onEditorHide = nullptr;
        }
    }

    finished.clear (true);
}
} // namespace TavUI

//==============================================================================
void InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor::returnPressed()
{
    if (onConfirm == nullptr)
    {
        juce::TextEditor::returnPressed();
        return;
    }

    // The framework's key handling goes on using this editor after this call,
    // and the confirmation closes (deletes) it: so it runs on the next turn of
    // the message loop, as the framework's own Return notification does.
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<InlineConfirmTextEditor> (this)]
    {
        if (editor == nullptr || editor->onConfirm == nullptr)
            return;
        const auto confirm = editor->onConfirm; // deleted with the editor
        confirm();
    });
}

juce::Rectangle<int>
    InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor::getCaretRectangleForCharIndex (int index) const
{
    const auto frameworkCaret = juce::TextEditor::getCaretRectangleForCharIndex (index);
    const auto font = getFont();
    const auto metrics = TavUI::getLineMetrics (font);

    if (metrics.height == font.getHeight())
        return frameworkCaret;

    const auto top = frameworkCaret.getY() + (int) std::round (font.getAscent() - metrics.ascent);
    return frameworkCaret.withY (top).withHeight ((int) std::round (metrics.height));
}

InteractiveSlider::InlineEditLabel::InlineEditLabel (juce::Colour textColour, const juce::Font& editorFont)
    : colour (textColour), font (editorFont)
{
}

InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor* InteractiveSlider::InlineEditLabel::getInlineEditor() const
{
    return dynamic_cast<InlineConfirmTextEditor*> (getCurrentTextEditor());
}

juce::TextEditor* InteractiveSlider::InlineEditLabel::createEditorComponent()
{
    auto field = std::make_unique<InlineConfirmTextEditor>();
    field->setOpaque (false);

    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId, juce::TextEditor::highlightColourId })
        field->setColour (id, juce::Colours::transparentBlack);

    for (const auto id : { (int) juce::TextEditor::textColourId, (int) juce::TextEditor::highlightedTextColourId,
                           (int) juce::CaretComponent::caretColourId })
        field->setColour (id, colour);

    field->setJustification (juce::Justification::centred);
    field->applyFontToAllText (font);
    field->setBorder ({ 0, 0, 0, 0 });
    field->setCaretVisible (true);
    return field.release();
}

//==============================================================================
InteractiveSlider::InteractiveSlider()
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

InteractiveSlider::~InteractiveSlider()
{
    stopTimer();
    closeInlineEditor();
}

void InteractiveSlider::closeInlineEditor()
{
    std::unique_ptr<InlineEditLabel> label (inlineEditor.getComponent());
    inlineEditor = nullptr;

    if (label != nullptr)
    {
        label->onEditorShow = nullptr;
        label->onEditorHide = nullptr;
        if (auto* editor = label->getInlineEditor())
            editor->onConfirm = nullptr;
        label->hideEditor (true);
        removeChildComponent (label.get());
        label.reset();
    }

    if (editing)
    {
        editing = false;
        stopTimer();
        readoutFading = false;
        readoutAlpha = 1.0f;
        repaint();
    }
}

juce::Font InteractiveSlider::getReadoutFont() const
{
    const auto type = getProperties()[ids().knobType].toString();
    if (type == "black" || type == "white" || type == "legacyWhite")
        return makeButtonFont (readoutFontHeight);
    return makeJostFont (readoutFontHeight);
}

void InteractiveSlider::setReadoutFontHeight (float newHeight) noexcept
{
    if (std::isfinite (newHeight))
        readoutFontHeight = newHeight;
}

double InteractiveSlider::getTextScale() const
{
    const auto percent = (bool) getProperties()[ids().percentDisplay];
    const auto minimum = getMinimum();
    return percent && minimum >= 0.0 && juce::jmax (getMaximum(), minimum) <= 1.000000001 ? 100.0 : 1.0;
}

juce::String InteractiveSlider::getTextFromValue (double value)
{
    auto scaled = value * getTextScale();
    if (! std::isfinite (scaled))
        scaled = 0.0;

    juce::String text;
    if ((bool) getProperties()[ids().integerDisplay])
    {
        auto whole = roundHalfEven (scaled);
        if (whole == 0.0)
            whole = 0.0; // no "-0"
        text = std::abs (whole) < 9.0e18 ? juce::String ((juce::int64) whole) : juce::String (whole, 0);
    }
    else
    {
        text = juce::String (scaled, 2);
        if (text == "-0.00")
            text = "0.00";
    }

    const auto suffix = getTextValueSuffix();
    return suffix.isEmpty() ? text : text + suffix;
}

double InteractiveSlider::getValueFromText (const juce::String& typed)
{
    const auto current = getValue();
    auto text = typed.trim();
    if (text.isEmpty())
        return current;

    const auto suffix = getTextValueSuffix();
    if (suffix.isNotEmpty() && text.endsWithIgnoreCase (suffix))
        text = text.dropLastCharacters (suffix.length()).trim();
    if (text.isNotEmpty() && text.getLastCharacter() == '%')
        text = text.dropLastCharacters (1).trim();

    std::string decimal;
    double parsed = 0.0;
    if (! normaliseDecimalText (text, decimal) || ! convertDecimalText (decimal, parsed))
        return current;

    const auto scale = getTextScale();
    double value = 0.0;
    if ((bool) getProperties()[ids().integerDisplay])
    {
        value = roundHalfEven (parsed) / scale;
    }
    else
    {
        // Two decimals of the real value, cut off in the typed digits
        // themselves: 0.29 stays 0.29 (0.29 x 100 is 28.999... in binary).
        double cut = 0.0;
        convertDecimalText (cutFraction (decimal, scale > 1.0 ? 0 : 2), cut);
        value = cut / scale;
    }

    const auto minimum = getMinimum();
    return juce::jlimit (minimum, juce::jmax (getMaximum(), minimum), value);
}

bool InteractiveSlider::parseDecimalNumber (const juce::String& text, double& result)
{
    std::string decimal;
    return normaliseDecimalText (text, decimal) && convertDecimalText (decimal, result);
}

//==============================================================================
namespace
{
/** Whether the framework's drag moves the value by the mouse travel divided by
    the drag sensitivity for this slider and these modifiers (its absolute
    drag of the rotary drag styles and of non-snapping linear sliders), with
    the framework's default keys for swapping into and out of velocity mode. */
bool usesPixelDrag (const juce::Slider& slider, juce::ModifierKeys mods)
{
    const auto swapped = slider.getVelocityModeIsSwappable() && mods.testFlags (juce::ModifierKeys::ctrlAltCommandModifiers);
    if (slider.getVelocityBasedMode() != swapped)
        return false;

    const auto style = slider.getSliderStyle();
    if (style == juce::Slider::RotaryHorizontalDrag || style == juce::Slider::RotaryVerticalDrag
        || style == juce::Slider::RotaryHorizontalVerticalDrag)
        return true;
    const auto linear = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical
                     || style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
    return linear && ! slider.getSliderSnapsToMousePosition();
}

bool dragsHorizontally (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::RotaryHorizontalDrag || style == juce::Slider::LinearHorizontal
        || style == juce::Slider::LinearBar;
}

/** The mouse travel between two points as the framework's drag counts it. */
float dragDistance (juce::Slider::SliderStyle style, juce::Point<float> from, juce::Point<float> to)
{
    if (style == juce::Slider::RotaryHorizontalVerticalDrag)
        return (to.x - from.x) + (from.y - to.y);
    return dragsHorizontally (style) ? to.x - from.x : from.y - to.y;
}

/** The offset from a point that the framework's drag counts as this travel. */
juce::Point<float> offsetForDistance (juce::Slider::SliderStyle style, float distance)
{
    if (style == juce::Slider::RotaryHorizontalVerticalDrag || dragsHorizontally (style))
        return { distance, 0.0f };
    return { 0.0f, -distance };
}
} // namespace

void InteractiveSlider::restartDragAnchor (juce::Point<float> position, int sensitivity)
{
    drag.position = position;
    drag.proportion = valueToProportionOfLength (getValue());
    drag.sensitivity = sensitivity;
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto sensitivity = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    setMouseDragSensitivity (sensitivity);

    // The framework's drag counts from here and from this value.
    drag = {};
    drag.active = true;
    drag.pressPosition = drag.lastPosition = e.position;
    restartDragAnchor (e.position, usesPixelDrag (*this, e.mods) ? sensitivity : 0);
    drag.pressProportion = drag.proportion;

    juce::Slider::mouseDown (e);

    stopTimer();
    readoutFading = false;
    readoutAlpha = 1.0f;
    repaint();
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto sensitivity = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    const auto rate = usesPixelDrag (*this, e.mods) ? sensitivity : 0;

    // The framework scales the whole travel since the press by the current
    // sensitivity, so a change of rate would make the value jump. Instead the
    // drag goes on from the value reached at the last event, at the new rate.
    if (drag.active && rate != drag.sensitivity)
    {
        restartDragAnchor (drag.lastPosition, rate);
        drag.reanchored = true;
    }

    setMouseDragSensitivity (sensitivity);

    auto fromPress = std::numeric_limits<float>::quiet_NaN();
    const auto style = getSliderStyle();
    if (drag.active && drag.reanchored && rate > 0)
    {
        // The framework's drag then sees the travel from the press that gives
        // this value.
        const auto wanted = drag.proportion + dragDistance (style, drag.position, e.position) / (double) rate;
        fromPress = (float) ((wanted - drag.pressProportion) * (double) rate);
    }

    if (std::isfinite (fromPress))
        juce::Slider::mouseDrag (e.withNewPosition (drag.pressPosition + offsetForDistance (style, fromPress)));
    else
        juce::Slider::mouseDrag (e);
    drag.lastPosition = e.position;
}

void InteractiveSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    drag.active = false;
    showReadoutAfterRelease();
}

void InteractiveSlider::showReadoutAfterRelease()
{
    stopTimer();
    readoutFading = false;
    startTimer (readoutHoldMs);
}

void InteractiveSlider::timerCallback()
{
    const auto now = tavrin::ui::Clock::currentTimeMillis();
    if (! readoutFading)
    {
        readoutFading = true;
        fadeStartMs = now;
        startTimer (readoutTickMs);
        return;
    }

    const auto elapsed = now - fadeStartMs;
    if (elapsed >= readoutFadeMs)
    {
        stopTimer();
        readoutAlpha = 0.0f;
        repaint();
        return;
    }

    readoutAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - (float) elapsed / (float) readoutFadeMs);
    repaint();
}

void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (editing || ! (readoutAlpha > 0.0f))
        return;

    const auto base = findColour (juce::Slider::textBoxTextColourId);
    const auto alpha = juce::jmin (255, juce::roundToInt ((float) base.getAlpha() * readoutAlpha));
    g.setColour (base.withAlpha ((juce::uint8) alpha));
    g.setFont (getReadoutFont());
    g.drawText (getTextFromValue (getValue()), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editing || inlineEditor != nullptr || ! isEnabled())
        return;

    closeInlineEditor();
    editing = true;
    readoutAlpha = 0.0f;
    repaint();

    editStartValue = getValue();
    committed = false;

    const auto font = getReadoutFont();
    const auto colour = findColour (juce::Slider::textBoxTextColourId);

    auto owned = std::make_unique<InlineEditLabel> (colour, font);
    auto* label = owned.get();
    addAndMakeVisible (*label);
    inlineEditor = owned.release(); // owned as a child until it closes

    // Sized by the face's own height, which on Windows is less than the
    // font's (see TavUI::getLineMetrics).
    const auto metrics = TavUI::getLineMetrics (font);
    const auto h = (int) roundHalfEven (metrics.height);
    label->setBounds (0, juce::jmax (0, (getHeight() - h - 2) / 2), getWidth(), juce::jmax (0, h + 2));
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, colour);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (font);
    label->setText ({}, juce::dontSendNotification);
    label->setEditable (true, true, true);

    const juce::Component::SafePointer<InteractiveSlider> self (this);
    const juce::Component::SafePointer<InlineEditLabel> safeLabel (label);

    label->showEditor();
    if (self == nullptr || safeLabel == nullptr)
        return;

    if (auto* editor = label->getInlineEditor())
    {
        editor->grabKeyboardFocus();
        editor->setBorder ({ 0, 0, 0, 0 });
        editor->setJustification (juce::Justification::centred);
        // The editor puts the baseline at the font's ascent below the indent;
        // it must lie where the face's own ascent puts it.
        const auto baselineShift = metrics.ascent - font.getAscent();
        const auto centring = ((float) label->getHeight() - metrics.height) * 0.5f;
        const auto topIndent = juce::jmax (0, (int) std::round (centring + baselineShift));
        editor->setIndents (0, topIndent);
        editor->onConfirm = [self, safeLabel]
        {
            if (self != nullptr && safeLabel != nullptr)
                self->confirmInlineEdit (*safeLabel);
        };
    }

    label->onEditorHide = [self, safeLabel]
    {
        if (self != nullptr)
            self->inlineEditorHidden (safeLabel.getComponent());
    };
}

void InteractiveSlider::confirmInlineEdit (InlineEditLabel& label)
{
    auto* editor = label.getInlineEditor();
    if (editor == nullptr)
        return;

    const auto newValue = getValueFromText (editor->getText().trim());
    const juce::Component::SafePointer<InteractiveSlider> self (this);
    const juce::Component::SafePointer<InlineEditLabel> safeLabel (&label);

    if (! (newValue == getValue()))
        setValue (newValue, juce::sendNotificationSync);
    if (self == nullptr)
        return;

    committed = true;
    if (safeLabel != nullptr)
        safeLabel->hideEditor (true);
}

void InteractiveSlider::inlineEditorHidden (InlineEditLabel* label)
{
    const juce::Component::SafePointer<InteractiveSlider> self (this);
    if (! committed)
    {
        // Escape or a click elsewhere: the value from before the edit.
        setValue (editStartValue, juce::sendNotificationSync);
        if (self == nullptr)
            return;
    }

    stopTimer();
    inlineEditor = nullptr;
    editing = false;
    readoutAlpha = 1.0f;
    repaint();
    showReadoutAfterRelease();

    // This runs inside the label's own callback: it is deleted on the next
    // turn of the message loop.
    if (label != nullptr && label->getParentComponent() == this)
    {
        removeChildComponent (label);
        label->setVisible (false);
        deferredEditors.add (std::unique_ptr<juce::Component> (label));
    }
}
