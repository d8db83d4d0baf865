#pragma once

#include "dialogs/cropsettings.h"

#include <QImage>
#include <QWidget>

namespace qeromux {

// The crop dialog's picture: a still of the source with the cut-away margins
// dimmed, the kept area outlined, and the frame the encoder writes drawn around
// it with its black borders, in proportion to the kept area.
class CropView : public QWidget
{
    Q_OBJECT
public:
    explicit CropView(QWidget *parent = nullptr);

    void setStill(const QImage &still);
    void setNote(const QString &note); // shown while there is no still
    void setCropLayout(const CropLayout &layout);
    const CropLayout &cropLayout() const { return m_layout; }
    const QImage &still() const { return m_still; }
    // The output frame in source pixels: the kept area grown by the borders, each
    // scaled as the kept area is scaled into the picture.
    static QRectF frameOverSource(const CropLayout &layout);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_still;
    QString m_note;
    CropLayout m_layout;
};

} // namespace qeromux
