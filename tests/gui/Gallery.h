#pragma once

// A picture of the kit: every registered widget row in each of its states, at 1x and 2x.
// GalleryTest renders it on every run and checks that each cell paints; with
// DRELLIN_WRITE_GALLERY=1 it also writes kit-gallery-1x.png and kit-gallery-2x.png into
// the build tree's gallery/ folder.
//
// Adding a widget: in any file of the gui tests,
//
//     static const gallery::Row myRow { "MyWidget", { 80, 30 }, [] {
//         auto widget = std::make_unique<MyWidget>();
//         widget->setSomething (...);
//         return widget;
//     } };
//
// The gallery puts the widget on screen first, then applies the state (a button forgets a
// hovered or pressed state when it becomes visible) with gallery::applyState, or with the
// row's own function given as a fourth argument (for example to highlight an inner slider).
// Rows appear in the order of registration within a file; files in link order.

#include "kvl/gui/MyColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace gallery
{
enum class State
{
    off,
    on,
    hovered,
    pressed,
    hostHighlighted,
    disabled
};

inline constexpr State allStates[] = { State::off, State::on, State::hovered,
                                       State::pressed, State::hostHighlighted, State::disabled };

const char* stateName (State);

// The colour in which the gallery's host asks for a highlight.
inline const juce::Colour hostHighlight { 0xff3d9dff };

// Makes the widget as it looks when off.
using Maker = std::function<std::unique_ptr<juce::Component>()>;
// Puts a widget on screen into a state; false where the state means nothing for the widget
// (its cell stays empty).
using StateSetter = std::function<bool (juce::Component&, State)>;

bool applyState (juce::Component&, State);

struct Row
{
    // Registers the row.
    Row (juce::String name, juce::Point<int> size, Maker make, StateSetter apply = applyState);

    juce::String name;
    juce::Point<int> size;
    Maker make;
    StateSetter apply;
};

const std::vector<const Row*>& rows();

// The usual meaning of a state (the default StateSetter): buttons are toggled on, hovered or
// pressed; any component can be host-highlighted or disabled.

// The whole gallery as one component: a header with the states, one line per row.
std::unique_ptr<juce::Component> makeGallery();
} // namespace gallery
