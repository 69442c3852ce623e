#include "app/engine/Equalizer.h"

#include "app/engine/LocalEngine.h"

#include <QSettings>
#include <QVariantList>

namespace qf {
namespace {

// Ten zeros unless the stored value is an array whose every element converts to a number.
std::vector<float> storedGains(const QVariant& value)
{
    std::vector<float> gains(Equalizer::bandCount, 0.0f);
    if (!value.canConvert<QVariantList>() || value.typeId() == QMetaType::QString) {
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
        stored.push_back(gain);
    }
    return list.isEmpty() ? gains : stored;
}

} // namespace

Equalizer& Equalizer::shared()
{
    static Equalizer* instance = new Equalizer();
    return *instance;
}

Equalizer::Equalizer()
{
    const QSettings settings;
    gains = storedGains(settings.value("eqGains"));
    preamp = settings.value("eqPreamp", 0.0f).toFloat();
    enabled = settings.value("eqOn", false).toBool();
}

void Equalizer::apply()
{
    const std::shared_ptr<LocalEngine> target = engine.lock();
    if (!target) {
        return;
    }
    if (enabled) {
        target->setEQ(gains, preamp);
    } else {
        target->setEQ(std::vector<float>(gains.size(), 0.0f), 0.0f);
    }
}

} // namespace qf
