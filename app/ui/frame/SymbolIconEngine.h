#pragma once

#include <QIconEngine>

namespace qf {

// An icon drawn from an IconPainter symbol only when a size of it is asked for, in the text
// colour (muted when disabled), so creating one costs nothing and decodes no file.
class SymbolIconEngine : public QIconEngine {
public:
    explicit SymbolIconEngine(QString symbol);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QString symbol_;
};

} // namespace qf
