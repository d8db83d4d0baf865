#pragma once

namespace qeromux {

class TForm1;

// The program runs while its main window is open. Once the window has closed it
// ends as soon as no step is still under way: a step that must outlive the
// window (a power action's notice) holds a QEventLoopLocker until it is done.
void endWithWindow(TForm1 &form);

} // namespace qeromux
