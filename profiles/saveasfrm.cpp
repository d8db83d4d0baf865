/*
 * Builds a small modal dialog at fixed positions, with one line edit for a name and the buttons OK
 * and Cancel. A caller runs ask() and, when it gives true, reads the text from profileEdit1
 * itself; the dialog does not check it. Showing the dialog does not reset the edit, so the last
 * text stays, whether it was accepted or not.
 */
#include "profiles/saveasfrm.h"

#include "ui/accessnames.h"

#include <QShowEvent>

namespace qeromux {

TsaveasFrm::TsaveasFrm(const Skin &skin, QWidget *parent)
    : SkinnedDialog(skin, QStringLiteral("Save AS"), {348, 150}, parent)
{
    setObjectName(QStringLiteral("saveasFrm"));
    QWidget *area = clientArea();
    StaticText1 = new QLabel(QStringLiteral("Please name this new profile:"), area);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(24, 20, 300, 18);
    // The edit starts with one blank, not empty; OK on it counts as no name, since saveasBtnClick
    // trims the text before testing it.
    profileEdit1 = new QLineEdit(QStringLiteral(" "), area);
    profileEdit1->setObjectName(QStringLiteral("profileEdit1"));
    profileEdit1->setGeometry(24, 46, 300, 24);
    nameFromLabel(profileEdit1, StaticText1, QStringLiteral("Profile name"));
    okBtn = new QPushButton(QStringLiteral("OK"), area);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setGeometry(150, 100, 80, 26);
    okBtn->setDefault(true);
    cancelBtn = new QPushButton(QStringLiteral("Cancel"), area);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setGeometry(244, 100, 80, 26);
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Its place on the screen is part of its design.
    move(651, 246);
}

bool TsaveasFrm::ask()
{
    return exec() == QDialog::Accepted;
}

void TsaveasFrm::showEvent(QShowEvent *event)
{
    SkinnedDialog::showEvent(event);
    FormShow();
}

void TsaveasFrm::FormShow()
{
    // The typed text is selected, so a new name replaces it at once.
    profileEdit1->setFocus();
    profileEdit1->selectAll();
}

} // namespace qeromux
