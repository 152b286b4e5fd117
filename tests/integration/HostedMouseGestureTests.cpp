// The plug-in's editor under real pointer input (XTest) in a window of the host, as a person
// drags its controls: the host closes the editor while the button is still held in a drag,
// and must still see every gesture of that drag ended; the editor opened next must answer the
// first press at once, although the plug-in never saw the button come up.

#include "HostedDrellin.h"
#include "XTestPointer.h"

#include <functional>
#include <map>

namespace
{
constexpr int editorX = 20, editorY = 20; // where the host puts its editor window on the screen

// The Compress slider's thumb runs from the track's top (0 dB) to its bottom (-36 dB).
constexpr int compCentreX = 30 + 36;
constexpr int compTopY = 31 + 18;
constexpr int compLowY = 31 + 222;
// The centre of the HF Sens value box.
constexpr int hfSensCentreX = 30 + 36;
constexpr int hfSensCentreY = 321 + 12;

// Each wait ends as soon as its condition holds; the limit only ends a wait for something that
// never happens, far beyond any stall of a loaded machine (the X server, the host and the
// plug-in share its cores).
bool pumpUntil (const std::function<bool()>& condition)
{
    return PluginHost::pumpMessagesUntil (condition, 10000);
}

// The host's side of an open editor: the window it creates for the plug-in's view.
struct HostWindow
{
    explicit HostWindow (juce::AudioProcessor& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->setTopLeftPosition (editorX, editorY);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Shown once the plug-in has drawn its background into the window.
        pumpUntil ([this] {
            const auto screen = PluginHost::grabFromScreen (*editor);
            return screen.isValid() && screen.getPixelAt (5, 5).getARGB() == 0xff111111u;
        });
    }

    /** What a host does when the user closes the plug-in's window. */
    void close()
    {
        editor.reset();
        PluginHost::pumpMessages (5);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The gestures the host is told of, per parameter index.
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioPluginInstance& instance) : parameters (instance.getParameters())
    {
        for (auto* p : parameters)
            p->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    int begins (int index) const { return count (beginsByIndex, index); }
    int ends (int index) const { return count (endsByIndex, index); }
    int totalBegins() const { return total (beginsByIndex); }
    int totalEnds() const { return total (endsByIndex); }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        ++(starting ? beginsByIndex : endsByIndex)[index];
    }

    static int count (const std::map<int, int>& m, int index)
    {
        const auto found = m.find (index);
        return found == m.end() ? 0 : found->second;
    }

    static int total (const std::map<int, int>& m)
    {
        int n = 0;
        for (const auto& entry : m)
            n += entry.second;
        return n;
    }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::map<int, int> beginsByIndex, endsByIndex;
};

struct DragCase
{
    const char* name;
    const char* parameterId;
    // Where to press, in the editor, for the parameter's normalised value.
    std::function<juce::Point<int> (float)> pressPoint;
};

void PrintTo (const DragCase& c, std::ostream* os) { *os << c.name; }

class HostedMouseDrag : public HostedDrellin, public ::testing::WithParamInterface<DragCase>
{
protected:
    void SetUp() override
    {
        HostedDrellin::SetUp();

        if (! pointer.isAvailable() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs an X display with the XTest extension (run under xvfb-run)";
    }

    void TearDown() override
    {
        if (pointer.isButtonDown())
            pointer.release();
        HostedDrellin::TearDown();
    }

    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return inEditor + juce::Point<int> { editorX, editorY }; }

    void moveTo (juce::Point<int> screenPoint)
    {
        pointer.moveTo (screenPoint.x, screenPoint.y);
        PluginHost::pumpMessages (10);
    }

    /** Presses at the control, waits for the gesture to begin, and drags upwards in a few steps
        until the value moves; false when no gesture began or the value did not move. */
    bool pressAndDrag (juce::AudioProcessorParameter& parameter, GestureLog& log, juce::Point<int> press, int beginsBefore)
    {
        moveTo (press);
        pointer.press();
        const bool began = pumpUntil ([&] { return log.begins (parameter.getParameterIndex()) > beginsBefore; });
        const auto valueAtPress = parameter.getValue();

        for (int step = 1; step <= 4; ++step)
            moveTo (press - juce::Point<int> { 0, 8 * step });

        const bool moved = pumpUntil ([&] { return parameter.getValue() != valueAtPress; });
        return began && moved;
    }

    XTestPointer pointer;
};

TEST_P (HostedMouseDrag, ClosingTheEditorMidDragEndsTheGestureAndTheNextEditorAnswersAtOnce)
{
    const auto& c = GetParam();
    auto& plugin = host.getInstance();
    host.prepare (44100.0, 512);
    auto* parameter = host.findParameter (c.parameterId);
    ASSERT_NE (parameter, nullptr);
    const int index = parameter->getParameterIndex();
    ASSERT_TRUE (host.setParameter (c.parameterId, 0.5f));
    GestureLog log (plugin);

    {
        HostWindow window (plugin);
        ASSERT_NE (window.editor, nullptr);
        ASSERT_TRUE (pressAndDrag (*parameter, log, onScreen (c.pressPoint (parameter->getValue())), 0))
            << "the first drag in a fresh editor moves the value inside a gesture";

        window.close(); // the button still held
        ASSERT_TRUE (pointer.isButtonDown());
        pointer.release();
        PluginHost::pumpMessages (20);
    }

    EXPECT_EQ (log.begins (index), 1);
    EXPECT_EQ (log.ends (index), 1) << "the gesture of the interrupted drag is ended";
    EXPECT_EQ (log.totalBegins(), 1) << "no other parameter saw a gesture";
    EXPECT_EQ (log.totalEnds(), 1);

    HostWindow window (plugin);
    ASSERT_NE (window.editor, nullptr);
    EXPECT_TRUE (pressAndDrag (*parameter, log, onScreen (c.pressPoint (parameter->getValue())), 1))
        << "the first drag after the interrupted one is not swallowed";
    pointer.release();
    EXPECT_TRUE (pumpUntil ([&] { return log.ends (index) == 2; }));
    EXPECT_EQ (log.begins (index), 2);
    EXPECT_EQ (log.totalBegins(), log.totalEnds());
}

INSTANTIATE_TEST_SUITE_P (
    RealPointer, HostedMouseDrag,
    ::testing::Values (
        DragCase { "CompressSlider", "COMP",
                   [] (float normalised) {
                       return juce::Point<int> { compCentreX,
                                                 juce::roundToInt ((float) compLowY - normalised * (float) (compLowY - compTopY)) };
                   } },
        DragCase { "HfSensValueBox", "HFSENS",
                   [] (float) { return juce::Point<int> { hfSensCentreX, hfSensCentreY }; } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
