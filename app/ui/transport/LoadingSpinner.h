#pragma once

#include <QTimer>
#include <QWidget>

namespace qf {

// A small indeterminate progress indicator: a ring of fading spokes that turns while it is shown
// (and stands still under Reduce Motion).
class LoadingSpinner : public QWidget {
    Q_OBJECT

public:
    explicit LoadingSpinner(QWidget* parent = nullptr);

    bool isTurning() const { return timer_.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace qf
