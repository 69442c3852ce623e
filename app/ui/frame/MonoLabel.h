#pragma once

#include <QColor>
#include <QLabel>

namespace qf {

// A small caption: the text in upper case, in the monospaced face at `size`, tracked at
// 0.12 × size, in `color`.
class MonoLabel : public QLabel {
    Q_OBJECT

public:
    MonoLabel(const QString& text, qreal size, const QColor& color, QWidget* parent = nullptr);

    void setCaption(const QString& text);
    void setColor(const QColor& color);
};

} // namespace qf
