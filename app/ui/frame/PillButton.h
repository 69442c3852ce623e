#pragma once

#include <QAbstractButton>

namespace qf {

// The capsule button of primary text actions ("Shuffle", "Play", "Connect Apple Music"): 13 medium
// text padded 24 × 9 on a raised capsule, the deep accent while pressed, a 1 px accent outline.
class PillButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PillButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qf
