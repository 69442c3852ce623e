#pragma once

#include <QAbstractButton>
#include <QColor>

namespace qf {

// A plain button whose label is a small monospaced caption in upper case: the library's tabs and
// sort keys, the search suggestions. Its colour marks the current choice; one of a set of tabs is
// also announced as selected or not (a button, never a check box to toggle).
class CaptionButton : public QAbstractButton {
    Q_OBJECT

public:
    // Room around the caption for the focus ring.
    static constexpr int horizontalPadding = 4;
    static constexpr int verticalPadding = 2;

    CaptionButton(const QString& text, qreal size, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    // Makes the button one of a set of tabs, the chosen one or not.
    void setSelected(bool selected);
    bool isSelectable() const { return selectable_; }
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool selectable_ = false;
    bool selected_ = false;
};

} // namespace qf
