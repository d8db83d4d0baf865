#pragma once

// The environment that preloads the shim of tests/common/placementshim.c into vidmill
// (and the ffmpeg it starts): a destination without the no-replace rename and without
// hard links, and with renameFails without any rename.
#include <QString>
#include <QStringList>

namespace placementshim {

inline QStringList environment(bool renameFails)
{
    // A sanitizer build's runtime wants to be loaded first; the shim comes before it.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    QStringList env{QStringLiteral("LD_PRELOAD=") + QStringLiteral(QEROMUX_PLACEMENT_SHIM),
                    QStringLiteral("ASAN_OPTIONS=") + (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                        + QStringLiteral("verify_asan_link_order=0")};
    if (renameFails)
        env << QStringLiteral("QEROMUX_SHIM_RENAME=fail");
    return env;
}

} // namespace placementshim
