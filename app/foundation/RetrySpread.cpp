#include "foundation/RetrySpread.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

RetrySpread::RetrySpread(Source source)
    : m_source(std::move(source))
{
}

RetrySpread RetrySpread::from(QRandomGenerator& generator)
{
    return RetrySpread([&generator] { return generator.generateDouble(); });
}

int RetrySpread::around(int ms, double fraction) const
{
    if (!m_source || ms <= 0)
        return std::max(ms, 0);
    const double offset = std::clamp(fraction, 0.0, 1.0) * (2.0 * m_source() - 1.0);
    return static_cast<int>(std::lround(ms * (1.0 + offset)));
}

int RetrySpread::within(int ms) const
{
    if (!m_source || ms <= 0)
        return 0;
    // A draw that comes out at 1 must still land inside the period.
    return std::min(static_cast<int>(std::floor(ms * m_source())), ms - 1);
}
