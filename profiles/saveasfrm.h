#pragma once

#include "ui/skinneddialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qeromux {

// The profile-name dialog of Save as. Made at start and kept, so the name
// typed last is offered again.
class TsaveasFrm : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit TsaveasFrm(const Skin &skin, QWidget *parent = nullptr);

    // Shows the dialog modally; true for OK.
    bool ask();

    QLabel *StaticText1;
    QLineEdit *profileEdit1;
    QPushButton *okBtn;
    QPushButton *cancelBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

} // namespace qeromux
