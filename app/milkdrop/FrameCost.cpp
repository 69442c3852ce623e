/*
 * Charges each shown frame the process time used since the previous one and folds that cost into
 * the running average.
 */
#include "app/milkdrop/FrameCost.h"

namespace qf {

void FrameCost::frameShown(FramePacing::Clock::duration processTime)
{
    if (processTimeAtFrame_) {
        const FramePacing::Clock::duration cost = processTime - *processTimeAtFrame_;
        // With an average of 16 ms and a cost of 24 ms, the new average is 16 + (24 − 16) / 8 = 17
        // ms.
        average_ = average_ ? *average_ + (cost - *average_) / weight : cost;
    }
    processTimeAtFrame_ = processTime;
}

} // namespace qf
