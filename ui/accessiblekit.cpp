/*
 * Gives a progress bar and a spoken-message widget accessible interfaces of their own. Both widget
 * constructors install one factory, which Qt calls when an interface is wanted for an object and
 * which picks the interface by class name. The interfaces keep no copy of the text: they read it
 * from the widget when asked, so a new text has to be in place before the event that announces it
 * is sent.
 */
#include "ui/accessiblekit.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <cmath>

namespace qeromux {

namespace {

class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ProgressAccessible(TextProgressBar *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = bar()->accessibleName();
            return name.isEmpty() ? QStringLiteral("Progress") : name;
        }
        case QAccessible::Value:
            return bar()->shownText();
        case QAccessible::Description: {
            const QString shown = bar()->shownText();
            return shown.isEmpty() ? bar()->accessibleDescription() : shown;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast is needed because the class has two bases: the value part lies at another
        // address than this, and a void pointer cannot be adjusted later.
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override
    {
        // Widened before subtracting, since a range from a large negative minimum to a large
        // positive maximum would overflow an int. A busy bar, with range 0 to 0, has span 0 and
        // reads 0 instead of dividing by it.
        const qint64 span = qint64(bar()->maximum()) - bar()->minimum();
        if (span <= 0)
            return 0;
        // With range 0 to 6, value 2 gives 33.3 and reads 33; with range 10 to 20, value 15 reads
        // 50.
        return int(std::lround(100.0 * double(qint64(bar()->value()) - bar()->minimum()) / double(span)));
    }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    TextProgressBar *bar() const { return static_cast<TextProgressBar *>(widget()); }
};

class AnnouncementAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncementAccessible(Announcement *a) : QAccessibleWidget(a, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Description)
            return static_cast<Announcement *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Qt asks with the object's class and then its base classes, so a subclass is matched too; null
// passes the question on.
QAccessibleInterface *kitAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(TextProgressBar::staticMetaObject.className()))
        return new ProgressAccessible(static_cast<TextProgressBar *>(object));
    if (className == QLatin1String(Announcement::staticMetaObject.className()))
        return new AnnouncementAccessible(static_cast<Announcement *>(object));
    return nullptr;
}

// Qt keeps a list of factories for the whole program; the kit adds its own once.
void installKitAccessibles()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

TextProgressBar::TextProgressBar(QWidget *parent) : QProgressBar(parent)
{
    installKitAccessibles();
}

QString TextProgressBar::shownText() const
{
    return isTextVisible() ? text() : QString();
}

void TextProgressBar::paintEvent(QPaintEvent *event)
{
    QProgressBar::paintEvent(event);
    // The bar has no signal for a new text; what it draws is what it says.
    if (const QString shown = shownText(); shown != m_toldText) {
        // Kept before telling, so repaints that draw the same text send nothing.
        m_toldText = shown;
        QAccessibleEvent told(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&told);
    }
}

Announcement::Announcement(QWidget *window) : QWidget(window)
{
    installKitAccessibles();
    setObjectName(QStringLiteral("announcement"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
}

void Announcement::say(const QString &text)
{
    m_text = text;
    // Shown anew each time: the alert appearing is what a screen reader speaks.
    hide();
    show();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void announce(QWidget *near, const QString &text)
{
    QWidget *window = near->window();
    // Direct children only: a dialog parented to this window may have an announcement of its own
    // deeper in the tree, and a full search could return that one.
    auto *announcement = window->findChild<Announcement *>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcement)
        announcement = new Announcement(window);
    announcement->say(text);
}

} // namespace qeromux
