#pragma once

#include "app/mainwindow.h"
#include "convert/batchrun.h"

#include <QSignalSpy>

// Presses START and waits until the run it began has ended; false when it did
// not end in time.
inline bool convertAll(qeromux::TForm1 &form, int timeoutMs = 120000)
{
    QSignalSpy ended(&form.batchRun(), &qeromux::BatchRun::finished);
    form.startButtonClick();
    return !ended.isEmpty() || ended.wait(timeoutMs);
}
