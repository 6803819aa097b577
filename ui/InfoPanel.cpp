#include "InfoPanel.h"

#include "FadeLayer.h"
#include "PanelPainter.h"

InfoPanel::InfoPanel() { TavUI::FadeLayer::install (*this); }

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawCachedPanel (g, getLocalBounds().toFloat(), style);
}

void InfoPanel::alphaChanged() { TavUI::FadeLayer::repaintForAlpha (*this); }
