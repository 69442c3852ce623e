/*
 * Holds the equalizer's band gains, preamp and on/off state, checks values coming from the
 * settings and from callers, and pushes them into the local engine. Values read at construction
 * are brought into range; the setters clamp and emit changed only on a real change; save writes
 * all three keys and then applies. set and reset combine the setters with save, so every change
 * through them is stored and heard.
 */
#include "app/engine/Equalizer.h"

#include "app/engine/LocalEngine.h"

#include <QSettings>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

// The engine clamps to its own range, so equal limits keep what is stored equal to what the
// filters get.
static_assert(Equalizer::maxGain == LocalEngine::maxGain);

float withinRange(float decibels)
{
    // Non-finite values become 0; 20 becomes 12 and -15 becomes -12.
    return std::isfinite(decibels) ? std::clamp(decibels, -Equalizer::maxGain, Equalizer::maxGain) : 0.0F;
}

// Ten zeros unless the stored value is a list whose every element converts to a number; a list
// of another length is padded with zeros or cut.
std::vector<float> storedGains(const QVariant& value)
{
    std::vector<float> gains(Equalizer::bandCount, 0.0F);
    const int type = value.typeId();
    // A single number or a string is not taken as a list, and all ten gains stay zero.
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList) {
        return gains;
    }
    const QVariantList list = value.toList();
    std::vector<float> stored;
    for (const QVariant& element : list) {
        bool ok = false;
        const float gain = element.toFloat(&ok);
        if (!ok) {
            return gains;
        }
        stored.push_back(withinRange(gain));
    }
    // Example: twelve stored values keep the first ten; three keep those three followed by seven
    // zeros.
    std::copy_n(stored.begin(), std::min<std::size_t>(stored.size(), gains.size()), gains.begin());
    return gains;
}

float storedPreamp(const QVariant& value)
{
    bool ok = false;
    const float preamp = value.toFloat(&ok);
    return ok ? withinRange(preamp) : 0.0F;
}

} // namespace

Equalizer& Equalizer::shared()
{
    // Never deleted, so the reference stays valid through the end of the process.
    static Equalizer* instance = new Equalizer();
    return *instance;
}

Equalizer::Equalizer(QString settingsFile, QObject* parent) : QObject(parent), settingsFile_(std::move(settingsFile))
{
    Stored stored = read(*settings());
    gains_ = std::move(stored.gains);
    preamp_ = stored.preamp;
    enabled_ = stored.enabled;
}

Equalizer::Stored Equalizer::read(const QSettings& settings)
{
    Stored stored;
    stored.gains = storedGains(settings.value("eqGains"));
    stored.preamp = storedPreamp(settings.value("eqPreamp", 0.0F));
    stored.enabled = settings.value("eqOn", false).toBool();
    return stored;
}

std::unique_ptr<QSettings> Equalizer::settings() const
{
    if (settingsFile_.isEmpty()) {
        return std::make_unique<QSettings>();
    }
    return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat);
}

void Equalizer::setGains(std::vector<float> gains)
{
    std::transform(gains.begin(), gains.end(), gains.begin(), withinRange);
    // Compared after clamping, so setting 15 on a band already at 12 changes nothing and emits
    // nothing.
    if (gains == gains_) {
        return;
    }
    gains_ = std::move(gains);
    emit changed();
}

void Equalizer::setPreamp(float preamp)
{
    preamp = withinRange(preamp);
    if (preamp == preamp_) {
        return;
    }
    preamp_ = preamp;
    emit changed();
}

void Equalizer::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    emit changed();
}

void Equalizer::apply()
{
    const std::shared_ptr<LocalEngine> target = engine.lock();
    // Until the store sets the engine, applying does nothing, while save still writes.
    if (!target) {
        return;
    }
    if (enabled_) {
        target->setEQ(gains_, preamp_);
    } else {
        // Turning off keeps the stored gains; only the engine receives zeros.
        target->setEQ(std::vector<float>(gains_.size(), 0.0F), 0.0F);
    }
}

void Equalizer::save()
{
    QVariantList stored;
    for (const float gain : gains_) {
        stored.append(gain);
    }
    {
        const std::unique_ptr<QSettings> target = settings();
        target->setValue("eqGains", stored);
        target->setValue("eqPreamp", preamp_);
        target->setValue("eqOn", enabled_);
    }
    apply();
}

void Equalizer::set(int band, float gain)
{
    // An out-of-range band changes nothing, but the current values are still saved and applied.
    if (band >= 0 && band < static_cast<int>(gains_.size())) {
        std::vector<float> gains = gains_;
        gains[static_cast<std::size_t>(band)] = gain;
        setGains(std::move(gains));
    }
    save();
}

void Equalizer::reset()
{
    setGains(std::vector<float>(gains_.size(), 0.0F));
    setPreamp(0);
    save();
}

} // namespace qf
