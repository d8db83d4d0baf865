#pragma once

#include "ui/prompts.h"

#include <QStringList>

#include <memory>

namespace qeromux {

class TForm1;

// End-to-end tests drive the real program through three environment variables,
// read only when set and not empty; without them the program behaves as always.
// Built only with QEROMUX_TEST_HOOKS (on in a build with tests).
//   QEROMUX_TEST_ANSWERS  questions answered in order, "yes" or "no", separated
//                         by commas, without a box; each question is written to
//                         standard error as "question: <text>"; No when used up.
//   QEROMUX_TEST_FILES    the open dialog's choice: paths separated by ":".
//   QEROMUX_TEST_PRESS    buttons clicked in order once start-up is done: their
//                         object names separated by commas (a click of
//                         startButton returns when its run ends).
class TestScript
{
public:
    // Null unless one of the variables is set.
    static std::unique_ptr<TestScript> fromEnvironment(Prompts &real);

    Prompts &prompts();
    // Clicks the buttons, one per pass of the event loop.
    void pressButtons(TForm1 &form);

    ~TestScript();

private:
    class ScriptedPrompts;
    explicit TestScript(Prompts &real);
    std::unique_ptr<ScriptedPrompts> m_prompts;
    QStringList m_presses;
};

} // namespace qeromux
