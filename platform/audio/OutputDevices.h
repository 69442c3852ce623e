#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qf {

class SdlAudioOutput;

// Where the program's own sound goes: the system's default output or one device by name.
// Choosing moves every sound-device output of the process at once (local files and previews
// alike), playing ones included, and later ones open there too; the desktop's own default stays
// as it is. The choice lasts until the process ends.
class OutputDevices {
public:
    // The devices the sound system offers besides its default, asked afresh (loads the audio
    // module); empty with the dummy driver or when the module cannot load.
    static std::vector<std::string> available();
    // The chosen device; empty for the system default.
    static std::string chosen();
    // Call from the thread that drives the outputs (the main thread).
    static void choose(const std::string& name);

    // `handler` runs, on the thread that drives the outputs, each time an output opens while no
    // real sound output could be opened and the program plays silently on SDL's dummy driver.
    static void onSilentOutput(std::function<void()> handler);
    // Runs that handler; outputs call it when they open silently.
    static void reportSilentOutput();
    // True once an output had to open on SDL's dummy driver because no real output would: what
    // plays is heard by no one. False before the audio module loaded.
    static bool playsSilently();

private:
    friend class SdlAudioOutput;
    static void attach(SdlAudioOutput* output);
    static void detach(SdlAudioOutput* output);
};

} // namespace qf
