#pragma once

#include <QtGlobal>

namespace qeromux {

// num / den rounded to the nearest integer, an exact half going to the even
// neighbour. Exact in integers, so 12.5 never turns into 12.499... first.
// den must not be 0.
constexpr qint64 roundHalfEven(qint64 num, qint64 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    qint64 q = num / den;
    qint64 r = num % den;
    if (r < 0) { // floor division, so the remainder lies in [0, den)
        --q;
        r += den;
    }
    if (2 * r > den || (2 * r == den && q % 2 != 0))
        ++q;
    return q;
}

} // namespace qeromux
