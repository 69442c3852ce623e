#pragma once

#include <QLabel>

namespace qf {

// One line of plain text that ends in "…" when it is wider than the label, at whatever width the
// layout gives it.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString fullText_;
};

} // namespace qf
