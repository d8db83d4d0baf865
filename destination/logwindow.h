#pragma once

// Moved to dialogs/logwindow.h; kept until the files still naming this path (the run engine,
// the crop dialog, the journal restore and their tests) are merged and renamed.
#include "dialogs/logwindow.h"
