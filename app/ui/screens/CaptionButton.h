#pragma once

#include <QAbstractButton>
#include <QColor>

namespace qf {

// A plain button whose label is a small monospaced caption in upper case: the library's tabs and
// sort keys, the search suggestions. Its colour marks the current choice.
class CaptionButton : public QAbstractButton {
    Q_OBJECT

public:
    // Room around the caption for the focus ring.
    static constexpr int horizontalPadding = 4;
    static constexpr int verticalPadding = 2;

    CaptionButton(const QString& text, qreal size, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return color_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

} // namespace qf
