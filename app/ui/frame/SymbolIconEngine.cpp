/*
 * Draws an icon from a named symbol on demand through IconPainter, in Theme::muted for the
 * disabled mode and Theme::text otherwise; clone copies the symbol so Qt can duplicate the icon.
 */
#include "app/ui/frame/SymbolIconEngine.h"

#include "app/ui/frame/IconPainter.h"
#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {

SymbolIconEngine::SymbolIconEngine(QString symbol) : symbol_(std::move(symbol)) {}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    IconPainter::paint(*painter, rect, symbol_, mode == QIcon::Disabled ? Theme::muted() : Theme::text());
}

QIconEngine* SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(symbol_);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("qf.symbol");
}

} // namespace qf
