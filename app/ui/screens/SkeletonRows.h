#pragma once

#include <QWidget>

namespace qf {

// What a collection page shows until its tracks arrive: twelve rows of plain bars whose widths
// repeat every four rows, one accessibility element reading "Loading".
class SkeletonRows : public QWidget {
    Q_OBJECT

public:
    static constexpr int rows = 12;
    static constexpr int rowHeight = 28;

    explicit SkeletonRows(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {600, rows * rowHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qf
