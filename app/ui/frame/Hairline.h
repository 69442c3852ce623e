#pragma once

#include <QWidget>

namespace qf {

// A 1 px separator in the theme's hairline colour, read at each paint so Increase Contrast shows
// at the next redraw.
class Hairline : public QWidget {
    Q_OBJECT

public:
    explicit Hairline(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qf
