// Fonts, palette and the shared look-and-feels.

#include "GuiTestSupport.h"

#include "BinaryData.h"

#include "ui/ControlProperties.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/SharedLookAndFeels.h"

#include <thread>
#include <vector>

namespace
{
// One row per font factory: the function that makes the font, the function that returns the
// typeface it should carry, and the style name expected of it.
struct FactoryCase
{
    const char* name;
    juce::Font (*make) (float);
    juce::Typeface::Ptr (*face)();
    const char* style;
};

// Six factories share four typefaces: the title font uses the bold one, and the button font the
// same medium one as the regular font.
const FactoryCase factoryCases[] = {
    { "makeBoldFont", makeBoldFont, getMontserratBoldTypeface, "Bold" },
    { "makeLightFont", makeLightFont, getMontserratLightTypeface, "Light" },
    { "makeRegularFont", makeRegularFont, getMontserratMediumTypeface, "Medium" },
    { "makeJostFont", makeJostFont, getJostBlackTypeface, "Black" },
    { "makeTitleFont", makeTitleFont, getMontserratBoldTypeface, "Bold" },
    { "makeButtonFont", makeButtonFont, getMontserratMediumTypeface, "Medium" },
};
} // namespace

TEST (Fonts, EachFactoryCarriesItsEmbeddedTypefaceAtTheHeight)
{
    for (const auto& c : factoryCases)
    {
        SCOPED_TRACE (c.name);
        const auto font = c.make (17.0f);
        // Checked first because two null pointers would count as equal in the next comparison.
        ASSERT_NE (c.face(), nullptr);
        // Comparing pointers shows that the font carries the shared typeface itself and not merely
        // one with the same name.
        EXPECT_EQ (font.getTypefacePtr().get(), c.face().get());
        EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
        EXPECT_EQ (font.getTypefaceStyle(), juce::String (c.style));
        EXPECT_EQ (font.getTypefaceName(), juce::String (c.face()->getName()));
    }
    EXPECT_EQ (getJostBlackTypeface()->getName(), "Jost");
    EXPECT_EQ (getMontserratLightTypeface()->getName(), "Montserrat");
    // The framework's limits on the height.
    EXPECT_FLOAT_EQ (makeButtonFont (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (makeButtonFont (1.0e6f).getHeight(), 10000.0f);
}

// The ratio is Windows height divided by ascender plus descender: 1562 / 1219, about 1.281, for
// Montserrat and 1445 / 1445 = 1 for Jost. Data that cannot be read as a font must also give 1, so
// that a height scaled by the ratio stays as it is.
TEST (Fonts, WindowsMetricsRatioOfTheEmbeddedFiles)
{
    // Montserrat's Windows ascent and descent (1109 + 453) are taller than its
    // ascender and descender (968 + 251); Jost's agree (1070 + 375).
    struct Case
    {
        const char* name;
        const void* data;
        size_t size;
        float ratio;
    };

    // Passed on with its exact size of 16 bytes, so the reader has to check the length before it
    // follows anything the data announces.
    const juce::uint8 truncated[] = { 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 'h', 'h', 'e', 'a' };
    // The length 27 in the text row counts the characters without the closing zero. The last row
    // passes a null pointer with size 0, which must not be read at all.
    const Case cases[] = {
        { "Montserrat medium", BinaryData::MontserratMedium_ttf, (size_t) BinaryData::MontserratMedium_ttfSize, 1562.0f / 1219.0f },
        { "Montserrat bold", BinaryData::MontserratBold_ttf, (size_t) BinaryData::MontserratBold_ttfSize, 1562.0f / 1219.0f },
        { "Jost black", BinaryData::JostBlack_ttf, (size_t) BinaryData::JostBlack_ttfSize, 1.0f },
        { "not a font", "plain text, not a font file", 27, 1.0f },
        { "a cut-off table directory", truncated, sizeof (truncated), 1.0f },
        { "nothing", nullptr, 0, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (TavUI::windowsMetricsHeightRatio (c.data, c.size), c.ratio, 1.0e-5f);
    }
}

TEST (Fonts, FirstUseFromManyThreadsMakesEachTypefaceOnce)
{
    // Each ctest case runs in its own process, so nothing has made them yet
    // unless this executable runs every test in one process.
    const auto before = TavUI::getEmbeddedTypefaceCreationCount();
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes to its own element and the vector
    // never moves. No lock is needed, because the elements are read only after every thread has
    // been joined.
    std::vector<const juce::Typeface*> seen (16);
    // The index is captured by value since the loop goes on changing it. Even threads ask for Jost
    // and odd ones for Montserrat light, so both the same and different typefaces are requested at
    // once.
    for (int i = 0; i < 16; ++i)
        threads.emplace_back ([i, &seen] { seen[(size_t) i] = (i % 2 == 0 ? getJostBlackTypeface() : getMontserratLightTypeface()).get(); });
    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (before == 0 || before == 4) << before;
    // The threads ask for two typefaces, yet the count is 4: the first request makes all the
    // embedded ones together, and later requests add none.
    EXPECT_EQ (TavUI::getEmbeddedTypefaceCreationCount(), 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (seen[(size_t) i], (i % 2 == 0 ? getJostBlackTypeface() : getMontserratLightTypeface()).get());
}

TEST (Fonts, SelectEmbeddedTypefaceByNameAndStyle)
{
    struct Case
    {
        const char* name;
        const char* style;
        int flags;
        juce::Typeface::Ptr (*expected)();
    };
    // Letter case does not matter. "Light" in the family name wins over a bold flag, a name with
    // both families goes to Montserrat, and an unknown family gets the medium face even when bold
    // is asked for.
    const Case cases[] = {
        { "Montserrat Light", "Regular", juce::Font::plain, getMontserratLightTypeface },
        { "MONTSERRAT LIGHT", "Regular", juce::Font::bold, getMontserratLightTypeface },
        { "montserrat", "Light", juce::Font::plain, getMontserratLightTypeface },
        { "Montserrat", "Bold", juce::Font::bold, getMontserratBoldTypeface },
        { "Montserrat", "Regular", juce::Font::bold, getMontserratBoldTypeface },
        { "Montserrat", "Regular", juce::Font::plain, getMontserratMediumTypeface },
        { "Jost", "Regular", juce::Font::plain, getJostBlackTypeface },
        { "jOsT Black", "Regular", juce::Font::bold, getJostBlackTypeface },
        { "Jost Montserrat", "Regular", juce::Font::plain, getMontserratMediumTypeface },
        { "<Sans-Serif>", "Regular", juce::Font::plain, getMontserratMediumTypeface },
        { "DejaVu Sans", "Light", juce::Font::bold, getMontserratMediumTypeface },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " / " + c.style);
        // The style column is applied to plain rows only. Setting it on a bold font would replace
        // the bold style, so "Montserrat" with "Regular" and the bold flag would no longer test
        // bold.
        juce::Font font (c.name, 12.0f, c.flags);
        if (c.flags == juce::Font::plain)
            font.setTypefaceStyle (c.style);
        EXPECT_EQ (selectEmbeddedTypeface (font).get(), c.expected().get());
    }
    // A light font made by the factory keeps its light face on the way back.
    EXPECT_EQ (selectEmbeddedTypeface (makeLightFont (12.0f)).get(), getMontserratLightTypeface().get());
    EXPECT_EQ (selectEmbeddedTypeface (makeTitleFont (12.0f)).get(), getMontserratBoldTypeface().get());

    TavGlobalLNF lnf;
    // A font made from a height alone names no embedded family, so the look-and-feel answers with
    // the medium face as well.
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (12.0f)).get(), getMontserratMediumTypeface().get());
}

namespace
{
// The border is removed and the horizontal scale held at 1 so that the label neither shifts nor
// squeezes its text. Otherwise it could not match the directly drawn reference pixel for pixel.
juce::Image labelSnapshot (const juce::String& text, const juce::String& name)
{
    juce::Label label ({}, text);
    label.setFont (juce::Font (24.0f)); // no typeface of its own
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    label.setBorderSize ({});
    label.setMinimumHorizontalScale (1.0f);
    label.setSize (400, 40);
    return guitest::snapshot (label, name);
}

/** The same text drawn as the label draws it, in Montserrat medium. */
juce::Image montserratReference (const juce::String& text, const juce::String& name)
{
    // Size, colours, font height, justification and scale must stay the same as in
    // labelSnapshot(), since one test expects no differing pixels at all.
    juce::Image image (juce::Image::ARGB, 400, 40, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (makeRegularFont (24.0f));
    g.drawFittedText (text, { 0, 0, 400, 40 }, juce::Justification::centredLeft, 1, 1.0f);
    guitest::writePng (image, name);
    return image;
}

/** How many pixels differ clearly between two snapshots of one size. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Both images must have the same size, as the loops follow the first one's bounds. Brightness
    // runs from 0 to 1, so a step from 0.9 to 0.6 counts and one from 0.9 to 0.7 does not.
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness()) > 0.25f)
                ++count;
    return count;
}
} // namespace

TEST (Fonts, APlainLabelDrawsInMontserratWhileTheDefaultLookAndFeelIsOurs)
{
    // The framework caches the layout of every text it draws by font name and
    // text, so each text here is drawn by a label once: one while the scope
    // holds, another after it.
    const juce::String ownText { "Mmmm Wwww 0123 fifty" }, systemText { "Wwww Mmmm 3210 sixty" };
    juce::Image own;
    {
        const TavUI::ScopedDefaultLookAndFeel scope;
        EXPECT_EQ (TavUI::ScopedDefaultLookAndFeel::getNumActive(), 1);
        {
            const TavUI::ScopedDefaultLookAndFeel nested;
            EXPECT_EQ (TavUI::ScopedDefaultLookAndFeel::getNumActive(), 2);
        }
        // Checked after the nested scope has ended, which shows that the inner one left the
        // default in place for the outer one.
        EXPECT_NE (dynamic_cast<TavGlobalLNF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        // The snapshot has to be taken inside the scope, because the label has no typeface of its
        // own and gets one from the look-and-feel in force while it paints.
        own = labelSnapshot (ownText, "montserrat-face");
    }
    EXPECT_EQ (TavUI::ScopedDefaultLookAndFeel::getNumActive(), 0);
    EXPECT_EQ (dynamic_cast<TavGlobalLNF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    const auto system = labelSnapshot (systemText, "system-face-after");

    EXPECT_EQ (differingPixels (own, montserratReference (ownText, "reference-own")), 0);
    // The lower limit of 200 pixels asks for a clear difference in the letters, not just a few
    // edge pixels.
    EXPECT_GT (differingPixels (system, montserratReference (systemText, "reference-system")), 200)
        << "the system face draws like Montserrat, or the scope left its default behind";
}

TEST (Palette, ColourSets)
{
    const juce::Colour white (0xffffffff);
    struct Case
    {
        const char* name;
        ButtonColours colours;
        juce::uint32 background, text, hover;
    };
    // Moves a colour towards white by the fraction p. For 0xff821782 and 0.18 the red channel goes
    // from 130 to about 152.
    const auto tint = [] (juce::uint32 a, float p) { return juce::Colour (a).interpolatedWith (juce::Colours::white, p).getARGB(); };
    // Clip mode 2 swaps the purple and white of mode 1 and takes its hover colour from the purple,
    // not from its white background. Modes outside the range, such as 5 and -1, get the colours of
    // mode 0.
    const Case cases[] = {
        { "shortcuts off", shortcutsButtonColours (false), 0xff2d2d2d, 0xffffffff, 0xffd366ac },
        { "shortcuts on", shortcutsButtonColours (true), 0xffd366ac, 0xffffffff, tint (0xffd366ac, 0.18f) },
        { "toggle off", optionToggleColours (false), 0xff2d2d2d, 0xffffffff, 0xff4c4c4c },
        { "toggle on", optionToggleColours (true), 0xff821782, 0xffffffff, tint (0xff821782, 0.18f) },
        { "clip 0", clipModeColours (0), 0xff2d2d2d, 0xffffffff, 0xff4c4c4c },
        { "clip 1", clipModeColours (1), 0xff821782, 0xffffffff, tint (0xff821782, 0.18f) },
        { "clip 2", clipModeColours (2), 0xffffffff, 0xff821782, tint (0xff821782, 0.42f) },
        { "clip 5", clipModeColours (5), 0xff2d2d2d, 0xffffffff, 0xff4c4c4c },
        { "clip -1", clipModeColours (-1), 0xff2d2d2d, 0xffffffff, 0xff4c4c4c },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.colours.background.getARGB(), c.background);
        EXPECT_EQ (c.colours.text.getARGB(), c.text);
        EXPECT_EQ (c.colours.hover.getARGB(), c.hover);
    }
    // Guards the helper itself: if tint() returned its input, the expected hover colours would be
    // the same as the plain ones.
    EXPECT_NE (tint (0xff821782, 0.18f), 0xff821782u);
    EXPECT_EQ (darkSurfaceColour.getARGB(), 0xff2d2d2du);
    EXPECT_EQ (lightTextColour.getARGB(), 0xffe6e7e8u);
    EXPECT_EQ (accentPurpleColour.getARGB(), 0xff821782u);
    EXPECT_EQ (accentPinkColour.getARGB(), 0xffd366acu);
}

namespace
{
// Lets a test set the hover amount directly, with no pointer or animation involved.
class HoverButton : public juce::TextButton, public TavUI::HoverAmountSource
{
public:
    float hover = 0.0f;
    float getHoverAmount() const override { return hover; }
};

// The button must already be 40 by 30, so that the pixel read at (20, 15) is its centre, well away
// from the rounded corners. The graphics context is closed before the image is written and read.
juce::Colour paintHitbox (juce::Button& button, TavrinHitboxLNF& lnf, bool highlighted, bool down, const char* name)
{
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, {}, highlighted, down);
    }
    guitest::writePng (image, name);
    return image.getPixelAt (20, 15);
}
} // namespace

TEST (SharedLookAndFeels, HitboxFillFollowsTheHoverAmount)
{
    TavrinHitboxLNF lnf;
    HoverButton button;
    button.setSize (40, 30);

    struct Case
    {
        float hover;
        bool down;
        int alpha;
    };
    // The alpha is 0.8 * hover * 255, so 0.5 gives 102 and 1.0 gives 204. A hover of 2.0 would
    // give 408 and is capped at 255. An amount of 0.001 or less paints nothing.
    const Case cases[] = { { 0.0f, true, 0 }, { 0.001f, true, 0 }, { 0.0011f, false, juce::roundToInt (0.8f * 0.0011f * 255.0f) },
                           { 0.5f, false, juce::roundToInt (0.8f * 0.5f * 255.0f) }, { 1.0f, true, 204 }, { 2.0f, false, 255 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hover);
        button.hover = c.hover;
        // Highlighted is true in every row and down varies, yet a hover of 0 paints nothing: for a
        // button that supplies a hover amount, that amount decides and not the flags.
        const auto pixel = paintHitbox (button, lnf, true, c.down, "hover");
        EXPECT_EQ (pixel.getAlpha(), c.alpha);
        // With an alpha of 0 the pixel holds no colour, so its channels are compared only when
        // something was painted.
        if (c.alpha > 0)
        {
            // Premultiplied storage rounds each channel by at most one step.
            EXPECT_NEAR (pixel.getRed(), 0x1c, 1);
            EXPECT_NEAR (pixel.getGreen(), 0x1c, 1);
            EXPECT_NEAR (pixel.getBlue(), 0x1c, 1);
        }
    }
    // Corner size 12: the very corner pixel stays clear.
    button.hover = 1.0f;
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, {}, false, false);
    }
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    // Any other button: full amount while highlighted or down, else nothing.
    juce::TextButton plain;
    // This button supplies no hover amount, so either flag counts as a full 1.0, which gives 0.8 *
    // 255 = 204.
    plain.setSize (40, 30);
    EXPECT_EQ (paintHitbox (plain, lnf, false, false, "plain-idle").getAlpha(), 0);
    EXPECT_EQ (paintHitbox (plain, lnf, true, false, "plain-over").getAlpha(), 204);
    EXPECT_EQ (paintHitbox (plain, lnf, false, true, "plain-down").getAlpha(), 204);
}

TEST (SharedLookAndFeels, CalloutLookAndFeelDrawsOnlyTheContent)
{
    TransparentCalloutLaf_Global lnf;
    juce::Component parent;
    parent.setSize (200, 200);
    juce::Label content ({}, "x");
    content.setSize (50, 20);
    juce::CallOutBox box (content, { 0, 0, 10, 10 }, &parent);
    EXPECT_EQ (lnf.getCallOutBoxBorderSize (box), 0);
    // The image starts out clear, so an alpha of 0 at the end means that nothing was painted.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    juce::Path path;
    // The path covers the whole image, so filling or outlining it with a shadow would show at the
    // pixel checked below.
    path.addRectangle (0.0f, 0.0f, 20.0f, 20.0f);
    juce::Image cache;
    lnf.drawCallOutBoxBackground (box, g, path, cache);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

TEST (ControlProperties, KeysAndTheAutomationIdentifier)
{
    juce::Component c;
    // Reading a property that was never set gives an empty value and not an error, so a component
    // without a knob type can be asked as well.
    EXPECT_EQ (c.getProperties()[TavUI::ControlProperties::knobType].toString(), juce::String());
    EXPECT_EQ (TavUI::ControlProperties::aaxAutomationParameter().toString(), "tavAaxAutomationParameter");
    // Both calls must return the same object, so a reference to the identifier can be kept.
    EXPECT_EQ (&TavUI::ControlProperties::aaxAutomationParameter(), &TavUI::ControlProperties::aaxAutomationParameter());
}

TEST (GuiTestBed, APeerDeliversClicksAndKeysToTheComponentUnderThePointer)
{
    struct Recorder : juce::Component
    {
        int downs = 0, keys = 0;
        Recorder() { setWantsKeyboardFocus (true); }
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        // Returning true marks the key as used, which is what makes the key() call in the test
        // return true.
        bool keyPressed (const juce::KeyPress&) override { ++keys; return true; }
    };
    juce::Component window;
    window.setSize (200, 100);
    // Declared after their parent, so they are destroyed before it and remove themselves from it.
    // The desktop window comes last and goes first.
    Recorder left, right;
    window.addAndMakeVisible (left);
    window.addAndMakeVisible (right);
    left.setBounds (0, 0, 100, 100);
    right.setBounds (100, 0, 100, 100);

    guitest::DesktopWindow desktop (window, { 50, 50 }, true);
    // The x position of 150 falls in the right half, which spans 100 to 200, so only that recorder
    // may count the press.
    desktop.click ({ 150.0f, 50.0f });
    EXPECT_EQ (left.downs, 0);
    EXPECT_EQ (right.downs, 1);
    // Keys go to the component with the focus, not to the one under the pointer, so the test sets
    // the focus explicitly first.
    right.grabKeyboardFocus();
    EXPECT_TRUE (desktop.key (juce::KeyPress ('x')));
    EXPECT_EQ (right.keys, 1);
    EXPECT_EQ (left.keys, 0);
}
