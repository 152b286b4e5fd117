/*
 * Draws a table of widgets, one line per registered row and one column per state. Constructing a
 * Row adds it to a shared registry, and the gallery component reads that registry once, in its
 * constructor, so rows must be registered before makeGallery is called. For each cell the row
 * makes a fresh widget and its setter puts it into the state; a setter that returns false leaves
 * the cell blank.
 */
#include "Gallery.h"

namespace gallery
{
namespace
{
constexpr int nameWidth = 190;
constexpr int headerHeight = 26;
constexpr int padding = 10;
constexpr int minimumCellWidth = 84;

// The function-local static is created on first use, so the list exists even when a Row registers
// during static initialisation. It holds plain pointers and owns no row.
std::vector<const Row*>& registry()
{
    static std::vector<const Row*> rows;
    return rows;
}

// One line of the gallery: the row's name, then the widget in each state.
class GalleryComponent : public juce::Component
{
public:
    GalleryComponent()
    {
        // The widest row sets the width for the whole table, so the columns line up: a widget 100
        // wide gives cells of 120, while one 60 wide would give 80 and the minimum of 84 applies.
        for (const auto* row : rows())
            cellWidth = juce::jmax (cellWidth, row->size.x + 2 * padding);
        width = nameWidth + cellWidth * (int) std::size (allStates) + padding;

        auto y = headerHeight + padding;
        for (const auto* row : rows())
        {
            auto x = nameWidth;
            for (auto state : allStates)
            {
                auto widget = row->make();
                widget->setBounds (x + (cellWidth - row->size.x) / 2, y, row->size.x, row->size.y);
                addAndMakeVisible (*widget);
                // A supported state hands the widget to the member list, which keeps it alive.
                // Otherwise it is removed here and destroyed at the end of this pass, while x
                // still advances, so later states stay under their headings.
                if (row->apply (*widget, state))
                    widgets.push_back (std::move (widget));
                else
                    removeChildComponent (widget.get());
                x += cellWidth;
            }
            lines.push_back ({ row->name, y, row->size.y });
            y += row->size.y + 2 * padding;
        }
        setSize (width, y);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (kvl::MyColours::background);
        g.setFont (13.0f);
        for (const auto& line : lines)
        {
            g.setColour (kvl::MyColours::text);
            g.drawText (line.name, padding, line.y, nameWidth - 2 * padding, line.height,
                        juce::Justification::centredLeft);
            g.setColour (kvl::MyColours::widgetBackground);
            // Lies midway between rows: a first row 30 high starts at y 36, its line is at 76 and
            // the next row starts at 86.
            g.drawHorizontalLine (line.y + line.height + padding, (float) padding, (float) (width - padding));
        }
        if (! lines.empty())
        {
            g.setColour (kvl::MyColours::grey);
            auto x = nameWidth;
            for (auto state : allStates)
            {
                g.drawText (stateName (state), x, 4, cellWidth, headerHeight - 8, juce::Justification::centred);
                x += cellWidth;
            }
        }
    }

private:
    struct Line
    {
        juce::String name;
        int y, height;
    };
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<Line> lines;
    int cellWidth = minimumCellWidth;
    int width = 0;
};
} // namespace

const char* stateName (State state)
{
    switch (state)
    {
        case State::off: return "off";
        case State::on: return "on";
        case State::hovered: return "hovered";
        case State::pressed: return "pressed";
        case State::hostHighlighted: return "host highlight";
        case State::disabled: return "disabled";
    }
    return "";
}

// Stores this object's address, so the row must stay in place for as long as a gallery may be
// built. Construction order is the order from top to bottom.
Row::Row (juce::String rowName, juce::Point<int> rowSize, Maker maker, StateSetter setter)
    : name (std::move (rowName)), size (rowSize), make (std::move (maker)), apply (std::move (setter))
{
    registry().push_back (this);
}

const std::vector<const Row*>& rows() { return registry(); }

// Returns false when the component can't show the state: on, hovered and pressed need a
// juce::Button, the others work on any component.
bool applyState (juce::Component& component, State state)
{
    auto* button = dynamic_cast<juce::Button*> (&component);
    switch (state)
    {
        case State::off: return true;
        case State::on:
            if (button == nullptr)
                return false;
            button->setToggleState (true, juce::dontSendNotification);
            return true;
        case State::hovered:
        case State::pressed:
            if (button == nullptr)
                return false;
            button->setState (state == State::hovered ? juce::Button::buttonOver : juce::Button::buttonDown);
            return true;
        case State::hostHighlighted:
            component.setColour (kvl::MyColourIds::hostHighlightColourId, hostHighlight);
            return true;
        case State::disabled:
            component.setEnabled (false);
            return true;
    }
    return false;
}

std::unique_ptr<juce::Component> makeGallery() { return std::make_unique<GalleryComponent>(); }
} // namespace gallery
