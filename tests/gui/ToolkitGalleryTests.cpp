// One sheet with every widget of the toolkit in its main states, on the
// window's dark face, written as a PNG for people to look at. The widgets'
// own suites check the pixels; this is the picture a reviewer opens.

#include "GuiTestSupport.h"

#include "engine/PluginProcessor.h"
#include "ui/BarButton.h"
#include "ui/ControlProperties.h"
#include "ui/EphemeralOverlay.h"
#include "ui/Fonts.h"
#include "ui/InfoPanel.h"
#include "ui/InteractiveSlider.h"
#include "ui/KnobImageLookAndFeel.h"
#include "ui/LEDBar.h"
#include "ui/MsDelayForPhaseControl.h"
#include "ui/Palette.h"
#include "ui/PanelPainter.h"
#include "ui/SharedLookAndFeels.h"

namespace
{
namespace Props = TavUI::ControlProperties;

// The headings are plain data that the test adds while it lays out the widgets. They are drawn
// when the snapshot paints the sheet, so they must all be in the list by then.
struct Sheet : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1b1b1d));
        g.setColour (lightTextColour.withAlpha (0.6f));
        g.setFont (makeJostFont (13.0f));
        for (const auto& [text, where] : headings)
            g.drawText (text, where.x, where.y, 560, 16, juce::Justification::centredLeft);
    }
    std::vector<std::pair<juce::String, juce::Point<int>>> headings;
};

/** Where a drive slider sits: its 224 x 46 rectangle, outlined. */
struct SliderSlot : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (lightTextColour.withAlpha (0.15f));
        g.drawRect (getLocalBounds());
        // The line marks the middle of the slot, at y 23 of 46. It starts and ends 20 pixels from
        // the sides, half the 40-pixel thumb width set in the test.
        g.drawHorizontalLine (getHeight() / 2, 20.0f, (float) getWidth() - 20.0f);
    }
};

struct TintedCard : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        auto style = makeTintedPanelStyle (juce::Colour (0xff4c4c4c));
        // Set after the style is made, so it replaces whatever radius the style came with.
        style.cornerRadius = 12.0f;
        drawShadowedPanel (g, getLocalBounds().toFloat(), style);
    }
};
} // namespace

TEST (ToolkitGallery, EveryWidgetInItsMainStates)
{
    // The clock stands still unless the test moves it, so hover animations reach a known point
    // without any waiting. Locals are destroyed in reverse order: the widgets in parts go first,
    // while the sheet, the processor, the look and feels and the clock they may use are still
    // there.
    tavrin::ui::ScopedManualClock clock;
    const TavUI::ScopedDefaultLookAndFeel defaultLookAndFeel;
    KnobImageLookAndFeel knobLookAndFeel;
    MorlithAudioProcessor processor; // read by the meters
    Sheet sheet;
    sheet.setSize (1180, 860);
    juce::OwnedArray<juce::Component> parts;
    // Hands the widget to parts, which deletes it, and places it on the sheet. Later calls land on
    // top of earlier ones, which the slider slots and the overlays below depend on.
    const auto add = [&] (juce::Component* c, juce::Rectangle<int> bounds) -> juce::Component*
    {
        parts.add (c);
        sheet.addAndMakeVisible (c);
        c->setBounds (bounds);
        return c;
    };

    // Knobs: each picture at minimum, middle (with its value readout) and maximum.
    sheet.headings.push_back ({ "KNOBS: MINIMUM, MIDDLE WITH READOUT, MAXIMUM", { 12, 8 } });
    const char* knobTypes[] = { "knobPurpleBig", "knobBlueBig", "knobPurpleSmall", "knobBlueSmall", "knobWhiteSmall", "legacyWhite" };
    int x = 12, y = 28;
    for (const auto* type : knobTypes)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The size follows from the end of the type name, so "legacyWhite" counts as small
            // along with the three names ending in "Small".
            const auto big = juce::String (type).endsWith ("Big");
            const int size = big ? 120 : 80;
            auto* knob = new InteractiveSlider();
            knob->getProperties().set (Props::knobType, type);
            knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob->setRange (0.0, 100.0);
            knob->setValue (i * 50.0, juce::dontSendNotification);
            knob->setTextValueSuffix ("%");
            knob->getProperties().set (Props::integerDisplay, true);
            // Ignoring case matters: it catches both "knobWhiteSmall" and "legacyWhite", whose
            // readout needs dark text on a light knob.
            knob->setColour (juce::Slider::textBoxTextColourId,
                             juce::String (type).containsIgnoreCase ("white") ? darkSurfaceColour : lightTextColour);
            knob->setLookAndFeel (&knobLookAndFeel);
            // Centres a small knob in the 120-pixel row: (120 - 80) / 2 moves it down by 20, while
            // a big one moves by 0.
            add (knob, { x, y + (120 - size) / 2, size, size });
            if (i == 1)
            {
                // A press and release at the same point brings up the readout. This drag style
                // changes the value by mouse movement and not by position, so the knob stays at
                // 50.
                knob->mouseDown (guitest::mouseEventFor (*knob, { 5.0f, 5.0f }));
                knob->mouseUp (guitest::mouseEventFor (*knob, { 5.0f, 5.0f }));
            }
            x += size + 4;
        }
        x += 14;
        // Starts the second row after the two big types. Three big knobs take 3 * 124 + 14 = 386
        // pixels, so two types end before x 784, and the four small types, at 266 pixels each, fit
        // in the row below.
        if (juce::String (type) == "knobBlueBig")
        {
            x = 12;
            y += 128;
        }
    }

    // Drive sliders: both thumbs at minimum, middle and maximum, 224 x 46.
    y += 136;
    sheet.headings.push_back ({ "DRIVE SLIDERS: MINIMUM, MIDDLE, MAXIMUM", { 12, y - 18 } });
    for (const auto* thumb : { "sliderBlue", "sliderPurple" })
    {
        x = 12;
        for (int i = 0; i < 3; ++i)
        {
            auto* slider = new juce::Slider();
            slider->setSliderStyle (juce::Slider::LinearHorizontal);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider->getProperties().set (Props::linearThumbImage, thumb);
            slider->getProperties().set (Props::linearThumbWidth, 40);
            slider->getProperties().set (Props::linearThumbHeight, 46);
            slider->setRange (0.0, 1.0);
            slider->setValue (i * 0.5, juce::dontSendNotification);
            slider->setLookAndFeel (&knobLookAndFeel);
            // The slot goes in before the slider with the same bounds, so it lies behind and its
            // outline shows where the thumb stops at either end.
            add (new SliderSlot(), { x, y, 224, 46 });
            add (slider, { x, y, 224, 46 });
            x += 236;
        }
        y += 54;
    }

    // Bar buttons: each style enabled, disabled, toggled and hovered.
    y += 30;
    sheet.headings.push_back ({ "BAR BUTTONS: ENABLED, DISABLED, TOGGLED, HOVERED", { 12, y - 18 } });
    struct Style { const char* name; int kind; };
    // The kinds select the style calls below; kind 0 gets none and shows the button as it is
    // constructed.
    for (const auto& style : { Style { "DEFAULT", 0 }, Style { "DARK", 1 }, Style { "TOGGLE", 2 }, Style { "OPTION ON", 3 } })
    {
        x = 12;
        for (int state = 0; state < 4; ++state)
        {
            auto* button = new BarButton (style.name, makeButtonFont (14.0f));
            if (style.kind == 1)
                button->useDarkStyle();
            if (style.kind == 2)
                button->useToggleStyle();
            if (style.kind == 3)
            {
                // The dark style comes first and the option colours after it, so that they replace
                // the style's own. The hover colour travels as a property.
                button->useDarkStyle();
                const auto colours = optionToggleColours (true);
                button->setColours (colours.background, colours.text);
                // A juce var has no unsigned 32-bit form, and an opaque colour such as 0xffffffff
                // does not fit a signed int. The 64-bit cast keeps the number positive.
                button->getProperties().set (Props::hoverARGB, (juce::int64) colours.hover.getARGB());
            }
            button->setClickingTogglesState (true);
            if (state == 1)
                button->setEnabled (false);
            if (state == 2)
                button->setToggleState (true, juce::dontSendNotification);
            add (button, { x, y, 130, 32 });
            if (state == 3)
            {
                // Starts the hover fade, moves the clock past it and runs one tick by hand, since
                // the test does not wait for the timer to fire. It comes after add, when the
                // button has its final bounds.
                button->animateHoverTo (1.0f);
                clock.advance (250);
                button->timerCallback();
            }
            x += 138;
        }
        y += 40;
    }

    // Delay control at 0 and 2.5 ms, one of them hovered.
    int delayX = 600;
    // The four button rows moved y down by 160, so this goes back to the first of them. The
    // buttons end at x 556, which leaves the space from 600 free.
    int delayY = y - 160;
    sheet.headings.push_back ({ "DELAY CONTROL: 0, 2.5, 2.5 HOVERED", { delayX, delayY - 18 } });
    for (const float ms : { 0.0f, 2.5f, 2.5f })
    {
        auto* delay = new MsDelayForPhaseControl();
        // The value is captured by copy, so each control keeps its own reading. The other
        // callbacks do nothing, which keeps the picture independent of any processor.
        delay->setCallbacks ([ms] { return ms; }, [] (float) {}, [] {}, [] {});
        add (delay, { delayX, delayY, 88, 32 });
        // The controls sit at x 600, 696 and 792, so this holds for the third one alone.
        if (delayX > 700)
        {
            delay->mouseEnter (guitest::mouseEventFor (*delay, { 4.0f, 4.0f }));
            clock.advance (250);
            delay->timerCallback();
        }
        delayX += 96;
    }

    // Level meters at several levels, and the cards and overlays.
    y += 30;
    sheet.headings.push_back ({ "METER AT -100, -45, -18, -3 AND 0 DB (RIGHT 3 DB LOWER); INFO PANEL, TINTED CARD, OVERLAYS", { 12, y - 18 } });
    x = 12;
    for (const float level : { -100.0f, -45.0f, -18.0f, -3.0f, 0.0f })
    {
        auto* meter = new LEDBar (processor);
        add (meter, { x, y, 48, 272 });
        // From here the meter moves only by the direct calls below. All meters read one shared
        // processor whose levels are rewritten for each of them.
        meter->stopTimer();
        // Repeated ticks let the display settle at its level. The levels are stored before the
        // block counter goes up, and the counter rises each time so that every tick finds a new
        // block.
        for (int tick = 0; tick < 60; ++tick)
        {
            processor.outputLevelDb[0].store (level);
            processor.outputLevelDb[1].store (level - 3.0f);
            processor.meterBlockCounter.fetch_add (1);
            meter->timerCallback();
        }
        x += 56;
    }

    auto* panel = add (new InfoPanel(), { 320, y, 260, 150 });
    auto* caption = new juce::Label ({}, "INFO PANEL");
    // The caption goes into parts directly because add would make it a child of the sheet. As a
    // child of the panel it has bounds relative to the panel: y 55 with height 40 puts its middle
    // at 75, half of 150.
    parts.add (caption);
    caption->setFont (makeTitleFont (16.0f));
    caption->setColour (juce::Label::textColourId, lightTextColour);
    caption->setJustificationType (juce::Justification::centred);
    panel->addAndMakeVisible (caption);
    caption->setBounds (0, 55, 260, 40);
    add (new TintedCard(), { 600, y, 260, 150 });

    auto* under = new BarButton ("UNDER A FLASH", makeButtonFont (14.0f));
    add (under, { 880, y, 160, 32 });
    // Added after the button with the same bounds, so the overlay covers it and the picture shows
    // how much of the button comes through.
    auto* flash = new EphemeralOverlay();
    add (flash, { 880, y, 160, 32 });
    flash->show (0.35f);
    for (int tick = 0; tick < 20; ++tick)
        flash->timerCallback();

    auto* glassUnder = new BarButton ("UNDER GLASS", makeButtonFont (14.0f));
    add (glassUnder, { 880, y + 60, 160, 90 });
    auto* glass = new EphemeralOverlay();
    // Set before show, so the overlay has the panel look from its first frame.
    glass->panelLook = true;
    add (glass, { 880, y + 60, 160, 90 });
    glass->show (0.8f);
    for (int tick = 0; tick < 20; ++tick)
        glass->timerCallback();

    const auto image = guitest::snapshot (sheet, "sheet");
    // The one expectation: the picture has the sheet's own width, one image pixel for each sheet
    // pixel across.
    EXPECT_EQ (image.getWidth(), sheet.getWidth());

    // The knobs and drive sliders were given a look and feel that lives on this function's stack.
    // Setting it back to null ends that link before anything is destroyed.
    for (auto* c : parts)
        if (auto* slider = dynamic_cast<juce::Slider*> (c))
            slider->setLookAndFeel (nullptr);
}
