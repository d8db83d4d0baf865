#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// Acts on modal dialogs as they come up: each step waits until a dialog of its class
// is the active modal window, then runs on it. Steps run from a posted call, so a step
// that opens a further modal dialog does not hold up the steps after it.
class ModalScript : public QObject
{
public:
    ModalScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
        qApp->installEventFilter(this);
    }

    template<typename Dialog>
    ModalScript &on(std::function<void(Dialog &)> action)
    {
        m_steps.append({&Dialog::staticMetaObject, [action](QDialog &dialog) { action(static_cast<Dialog &>(dialog)); }});
        return *this;
    }
    bool done() const { return m_steps.isEmpty() && m_running == 0; }
    qsizetype left() const { return m_steps.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == m_current)
            m_current = nullptr; // shown again
        return false;
    }

private:
    struct Step
    {
        const QMetaObject *type;
        std::function<void(QDialog &)> action;
    };

    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (m_current && dialog != m_current)
            m_current = nullptr; // closed, or covered by another: it counts anew when it is on top again
        if (m_steps.isEmpty())
            return;
        if (!dialog || !dialog->isVisible() || dialog->metaObject() != m_steps.first().type || dialog == m_current)
            return;
        m_current = dialog;
        const Step step = m_steps.takeFirst();
        ++m_running;
        QTimer::singleShot(0, this, [this, step, target = QPointer<QDialog>(dialog)] {
            if (target)
                step.action(*target);
            // A failed check inside a step leaves early; close the dialog so the test ends.
            if (QTest::currentTestFailed() && target && target->isVisible())
                target->reject();
            --m_running;
        });
    }

    QList<Step> m_steps;
    QTimer m_timer;
    QPointer<QDialog> m_current; // acted on in this showing
    int m_running = 0;
};
