/*
 * The style is rebuilt on every paint, so no drawing state persists.
 */
#include "InfoPanel.h"

#include "PanelPainter.h"

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawShadowedPanel (g, getLocalBounds().toFloat(), style);
}
