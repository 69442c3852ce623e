/*
 * Builds, encodes, decodes and hashes the playback clock; elapsed() is where its three fields
 * combine into a media time.
 */
#include "core/Position.h"

#include "core/Dates.h"
#include "core/Hashing.h"

#include <cmath>

namespace qf {

Position Position::zero()
{
    // Rate 0 makes this clock read 0 whatever now is, so the distant-past date never enters the
    // arithmetic.
    return Position{0, Dates::distantPast, 0};
}

double Position::elapsed(double now) const
{
    // With rate 0 the clock is halted: the distance to `date` must not matter, even when infinite.
    double value = rate == 0 ? anchor : anchor + (now - date) * rate;
    // Example: anchor 10, date 100, rate 1 at now 104.5 gives 14.5; at now 80 it would be -10,
    // returned as 0.
    return std::isnan(value) || value < 0 ? 0 : value;
}

KeyedValue Position::encode() const
{
    return KeyedValue::dictionary({{"anchor", anchor}, {"date", KeyedValue::date(date)}, {"rate", rate}});
}

Position Position::decode(const KeyedValue& value)
{
    return Position{value.at("anchor").asReal(), value.at("date").asDate(), value.at("rate").asReal()};
}

} // namespace qf

std::size_t std::hash<qf::Position>::operator()(const qf::Position& position) const
{
    // Each of the three reals is hashed through Hashing::real, anchor first, and folded in that
    // order.
    std::size_t seed = qf::Hashing::real(position.anchor);
    qf::Hashing::combine(seed, qf::Hashing::real(position.date));
    qf::Hashing::combine(seed, qf::Hashing::real(position.rate));
    return seed;
}
