#pragma once

#include <memory>
#include <vector>

namespace qf {

class LocalEngine;

// The one equalizer settings object of the process: ten band gains and a preamp in dB, on or
// off, kept in the user defaults and pushed into the local engine. Main thread only.
class Equalizer {
public:
    static constexpr int bandCount = 10;

    static Equalizer& shared();

    std::vector<float> gains;
    float preamp = 0;
    bool enabled = false;
    // Set by the store once the local engine exists.
    std::weak_ptr<LocalEngine> engine;

    // Pushes the settings into the engine: the gains and preamp while on, zeros while off.
    void apply();

private:
    Equalizer();
};

} // namespace qf
