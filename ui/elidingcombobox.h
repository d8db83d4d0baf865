#pragma once

#include <QComboBox>

namespace qeromux {

// A drop-down list that shows its whole text: the box draws a text too long for
// it shortened with an ellipsis and gives the whole as its tooltip, and the list
// that drops down is as wide as its widest item.
class ElidingComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ElidingComboBox(QWidget *parent = nullptr);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qeromux
