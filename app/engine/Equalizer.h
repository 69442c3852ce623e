#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSettings;
class QVariant;

namespace qf {

class LocalEngine;

// The one equalizer settings object of the process: ten band gains and a preamp in dB, on or
// off, kept in the settings under "eqGains", "eqPreamp" and "eqOn" and pushed into the local
// engine on every change. Main thread only.
class Equalizer : public QObject {
    Q_OBJECT

public:
    static constexpr int bandCount = 10;
    // The panel's range; stored values are brought into it.
    static constexpr float maxGain = 12;

    // What the settings hold, brought into shape: exactly ten finite gains and a finite preamp,
    // all within ±maxGain.
    struct Stored {
        std::vector<float> gains = std::vector<float>(bandCount, 0.0F);
        float preamp = 0;
        bool enabled = false;
        bool operator==(const Stored&) const = default;
    };

    // The process's instance, on the application's own settings.
    static Equalizer& shared();

    // Reads the three keys from the INI file at `settingsFile`, or from the application's own
    // settings when it is empty.
    explicit Equalizer(QString settingsFile = {}, QObject* parent = nullptr);

    static Stored read(const QSettings& settings);

    const std::vector<float>& gains() const { return gains_; }
    float preamp() const { return preamp_; }
    bool enabled() const { return enabled_; }

    // These change the value only (brought into range); save() keeps and applies it.
    void setGains(std::vector<float> gains);
    void setPreamp(float preamp);
    void setEnabled(bool enabled);

    // Pushes the settings into the engine: the gains and preamp while on, zeros while off.
    void apply();
    // Writes "eqGains", "eqPreamp" and "eqOn", then applies.
    void save();
    // Sets one band (0…9) and saves.
    void set(int band, float gain);
    // Every gain and the preamp to 0, saved; on or off stays as it is.
    void reset();

    // Set by the store once the local engine exists; never keeps it alive.
    std::weak_ptr<LocalEngine> engine;

signals:
    // Something the panel shows changed.
    void changed();

private:
    std::unique_ptr<QSettings> settings() const;

    QString settingsFile_;
    std::vector<float> gains_;
    float preamp_ = 0;
    bool enabled_ = false;
};

} // namespace qf
