#include "ui/accessnames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace qeromux {

namespace {

// Qt's own combo box on Linux gives its current item as its name and leaves the
// label to a relation some readers ignore; this one answers the name it was
// given (or its label's words) and keeps the item as its value.
class LabelledComboAccessible : public QAccessibleWidget
{
public:
    explicit LabelledComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name) {
            if (box()->accessibleName().isEmpty())
                own = nameFromLabelText(own); // the buddy label's words
            if (own.isEmpty())
                own = box()->currentText();
        }
        return own;
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessibleInterface *focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

// The text field of a box one may type in is named as its box.
class EditorNamer : public QObject
{
public:
    explicit EditorNamer(QComboBox *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::ChildPolished) {
            if (auto *editor = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child()))
                editor->setAccessibleName(m_box->accessibleName());
        }
        return false;
    }

private:
    QComboBox *m_box;
};

QAccessibleInterface *labelledComboFactory(const QString &className, QObject *object)
{
    // Asked once per class of the object's ancestry, so every combo box of the
    // program comes here as "QComboBox".
    if (className == QLatin1String("QComboBox")) {
        if (auto *box = qobject_cast<QComboBox *>(object))
            return new LabelledComboAccessible(box);
    }
    return nullptr;
}

} // namespace

QString nameFromLabelText(const QString &labelText)
{
    QString text = labelText;
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    text.replace(mnemonic, QStringLiteral("\\1"));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < words.size(); ++i) {
        QString &word = words[i];
        // "Quality" reads "quality"; "AAC" and "BitRate" stay as written.
        if (word.size() > 1 && word.at(0).isUpper() && word.mid(1) == word.mid(1).toLower())
            word[0] = word.at(0).toLower();
    }
    return words.join(QLatin1Char(' '));
}

void installControlNames()
{
    QAccessible::installFactory(labelledComboFactory); // Qt keeps one copy
}

void nameControl(QWidget *control, const QString &name)
{
    installControlNames();
    control->setAccessibleName(name);
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        new EditorNamer(box);
        if (box->lineEdit())
            box->lineEdit()->setAccessibleName(name);
    }
}

void nameFromLabel(QWidget *control, QLabel *label, const QString &name)
{
    label->setBuddy(control);
    nameControl(control, name.isEmpty() ? nameFromLabelText(label->text()) : name);
}

} // namespace qeromux
