#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kvl
{
/** A process-wide object that lives exactly while someone holds it: a spin lock and a weak
    pointer, with no strong reference of its own. Declare one as a function-local static.
*/
template <typename Object>
class SharedObjectHolder
{
public:
    /** The living object, or a new one made with its default constructor (under the lock) when
        none lives. If the construction throws, the holder stays as it was. */
    std::shared_ptr<Object> getOrCreate()
    {
        const juce::SpinLock::ScopedLockType lock (spinLock);

        if (auto existing = holder.lock())
            return existing;

        std::shared_ptr<Object> created (new Object());
        holder = created;
        return created;
    }

private:
    juce::SpinLock spinLock;
    std::weak_ptr<Object> holder;
};
} // namespace kvl
