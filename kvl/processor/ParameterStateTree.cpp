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

bool holdsNan (const juce::var& value)
{
    if (value.isDouble())
        return std::isnan (static_cast<double> (value));

    if (const auto* elements = value.getArray())
        for (const auto& element : *elements)
            if (holdsNan (element))
                return true;

    return false;
}

// Whether a NaN is stored anywhere in the tree (at `depth` below the root), apart from the
// "value" of the root's children, which conformParameterState deals with itself.
bool holdsNanOutsideEntryValues (const juce::ValueTree& tree, int depth)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (! (depth == 1 && name == valueProperty) && holdsNan (tree.getProperty (name)))
            return true;
    }

    for (const auto& child : tree)
        if (holdsNanOutsideEntryValues (child, depth + 1))
            return true;

    return false;
}
} // namespace

bool conformParameterState (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    // A NaN anywhere but in an entry's value: the framework's double-to-text conversion, which
    // the parameter tree applies to every child's "id", is undefined for it.
    if (holdsNanOutsideEntryValues (tree, 0))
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

    // What is left is the value of a child that belongs to no parameter.
    for (const auto& child : tree)
        if (holdsNan (child.getProperty (valueProperty)))
            return false;

    EntryCount count;
    countEntries (tree, count);

    if (! tree.getChildWithName (editorStateType).isValid())
        ++count.children;

    return count.properties <= maximumValueTreeEntries && count.children <= maximumValueTreeEntries;
}
} // namespace kvl
