#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace qf {

// One centred line of a title that ends in "…" when it does not fit; it never widens its column.
class TitleLine : public QWidget {
    Q_OBJECT

public:
    TitleLine(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

} // namespace qf
