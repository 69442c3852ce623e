#pragma once

#include <QAbstractButton>

namespace qf {

// A button that is only a symbol: the accent while active, otherwise the text colour at 0.9 (0.5
// while pressed). The whole rectangle is the hit area; no background or padding of its own.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(const QString& symbol, qreal side, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    // The symbol's drawn size inside the button (the button may be larger).
    void setSymbolSide(qreal side);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    qreal side_;
    bool active_ = false;
};

} // namespace qf
