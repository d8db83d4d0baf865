/*
 * Replaces the user in a test run: prompts are answered and buttons pressed from lists read out of
 * environment variables. ScriptedPrompts wraps the real prompts and passes on whatever has no
 * script, while pressButtons() works through its list by queuing itself again after each press.
 */
#include "app/testscript.h"

#include "jobs/joblistcontroller.h"

#include "ui/imagebutton.h"
#include "app/mainwindow.h"

#include <QTimer>

#include <cstdio>

namespace qeromux {

namespace {

QStringList listFrom(const char *variable, QChar separator)
{
    // An unset variable gives an empty list, and empty items, as in "a,,b", are dropped.
    return qEnvironmentVariable(variable).split(separator, Qt::SkipEmptyParts);
}

} // namespace

class TestScript::ScriptedPrompts : public Prompts
{
public:
    explicit ScriptedPrompts(Prompts &real)
        : m_real(real), m_answers(listFrom("QEROMUX_TEST_ANSWERS", QLatin1Char(','))),
          m_files(listFrom("QEROMUX_TEST_FILES", QLatin1Char(':')))
    {
        // Whether a script was given is kept apart from what is left of it: once the answers run
        // out, questions must still get No and not fall through to a real box.
        m_scriptedQuestions = !qEnvironmentVariableIsEmpty("QEROMUX_TEST_ANSWERS");
        m_scriptedFiles = !qEnvironmentVariableIsEmpty("QEROMUX_TEST_FILES");
    }

    bool askYesNo(QWidget *form, const QString &text, DefaultAnswer preferred = DefaultAnswer::No) override
    {
        if (!m_scriptedQuestions)
            return m_real.askYesNo(form, text, preferred);
        std::fprintf(stderr, "question: %s\n", qPrintable(text));
        std::fflush(stderr);
        // Each question uses up one answer, so with "yes" alone the first gets Yes and the second
        // No.
        return !m_answers.isEmpty() && m_answers.takeFirst().trimmed().compare(QLatin1StringView("yes"), Qt::CaseInsensitive) == 0;
    }
    void notice(QWidget *owner, const QString &text, const QString &title) override { m_real.notice(owner, text, title); }
    void inform(QWidget *form, const QString &text) override { m_real.inform(form, text); }
    void error(QWidget *owner, const QString &text) override { m_real.error(owner, text); }
    QString browseForFolder(QWidget *owner, const QString &prompt, const QString &folder) override
    {
        return m_real.browseForFolder(owner, prompt, folder);
    }
    QStringList chooseSourceFiles(QWidget *owner, SourceDialogPlace &place) override
    {
        // The files are handed out once; a second opening gets an empty list.
        return m_scriptedFiles ? std::exchange(m_files, {}) : m_real.chooseSourceFiles(owner, place);
    }

private:
    // Not owned: the real prompts must outlive this object.
    Prompts &m_real;
    QStringList m_answers;
    QStringList m_files;
    bool m_scriptedQuestions = false;
    bool m_scriptedFiles = false;
};

TestScript::TestScript(Prompts &real)
    : m_prompts(std::make_unique<ScriptedPrompts>(real)), m_presses(listFrom("QEROMUX_TEST_PRESS", QLatin1Char(',')))
{
}

// Defined here because the unique_ptr needs the complete ScriptedPrompts, which the header only
// declares.
TestScript::~TestScript() = default;

std::unique_ptr<TestScript> TestScript::fromEnvironment(Prompts &real)
{
    for (const char *variable : {"QEROMUX_TEST_ANSWERS", "QEROMUX_TEST_FILES", "QEROMUX_TEST_PRESS"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return std::unique_ptr<TestScript>(new TestScript(real));
    }
    return nullptr;
}

Prompts &TestScript::prompts()
{
    return *m_prompts;
}

void TestScript::pressButtons(TForm1 &form)
{
    if (m_presses.isEmpty())
        return;
    // Adding probes in the background; the next press waits for the chosen files, as a user would.
    if (form.jobListController().isAdding()) {
        QTimer::singleShot(50, &form, [this, &form] { pressButtons(form); });
        return;
    }
    const QString name = m_presses.takeFirst().trimmed();
    // The timers hold this object, so it must live as long as presses are left.
    QTimer::singleShot(0, &form, [this, &form, name] {
        if (auto *button = form.findChild<ImageButton *>(name))
            emit button->clicked(); // runs the handler as a click does, also on a disabled button
        else
            std::fprintf(stderr, "no button named %s\n", qPrintable(name));
        // Called only after the handler has returned, so a press that runs its own event loop
        // delays the next one until it ends.
        pressButtons(form);
    });
}

} // namespace qeromux
