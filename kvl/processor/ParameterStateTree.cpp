#include "ParameterStateTree.h"

#include "FiniteParameters.h"
#include "ValueTreeStreamCheck.h"

#include <cmath>

namespace kvl
{
namespace
{
// The names the framework's parameter tree uses for its entries.
const juce::Identifier parameterEntryType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier editorStateType { "EditorState" };

struct EntryCount
{
    std::size_t properties = 0;
    std::size_t children = 0;
};

void countEntries (const juce::ValueTree& tree, EntryCount& count)
{
    count.properties += static_cast<std::size_t> (tree.getNumProperties());
    count.children += static_cast<std::size_t> (tree.getNumChildren());

    for (const auto& child : tree)
        countEntries (child, count);
}

bool hasTextSafeId (const juce::ValueTree& child)
{
    const auto* id = child.getPropertyPointer (idProperty);
    return id == nullptr || ! id->isDouble() || std::isfinite (static_cast<double> (*id));
}
} // namespace

bool conformParameterState (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (const auto& child : tree)
        if (! hasTextSafeId (child))
            return false;

    for (auto* p : parameters)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;

        bool found = false;

        for (auto child : tree)
        {
            if (child.getProperty (idProperty).toString() != parameter->paramID)
                continue;

            found = true;
            const auto stored = child.getProperty (valueProperty);
            child.setProperty (valueProperty, plainValueFromState (*parameter, stored), nullptr);
        }

        if (! found)
        {
            juce::ValueTree entry (parameterEntryType);
            entry.setProperty (idProperty, parameter->paramID, nullptr);
            entry.setProperty (valueProperty, plainValueFromState (*parameter, {}), nullptr);
            tree.appendChild (entry, nullptr);
        }
    }

    EntryCount count;
    countEntries (tree, count);

    if (! tree.getChildWithName (editorStateType).isValid())
        ++count.children;

    return count.properties <= maximumValueTreeEntries && count.children <= maximumValueTreeEntries;
}
} // namespace kvl
