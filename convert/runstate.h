#pragma once

namespace qeromux {

// State of the batch run that other parts of the window read.
struct RunState
{
    bool jobDone = true;  // false while a job converts
    bool closing = false; // the window is closing: start no further job, no completion action
    int currentRow = -1;
    int jobLengthSecs = 0;
};

} // namespace qeromux
