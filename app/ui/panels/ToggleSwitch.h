#pragma once

#include <QAbstractButton>

namespace qf {

// A small on/off switch: a capsule that turns the accent with its knob to the right when on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qf
