#include "app/ui/frame/ScreenTitle.h"

#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/Theme.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QVBoxLayout>

namespace qf {

namespace {

ElidedLabel* makeLine(qreal opacity, QWidget* parent)
{
    QColor colour = Theme::text();
    colour.setAlphaF(opacity);
    // One line: a long title ends in "…" at the screen's edge rather than widening it.
    auto* label = new ElidedLabel(Theme::Fonts::display(ScreenTitle::size, -ScreenTitle::size / 100), colour, parent);
    // An empty second line still takes its line.
    label->setFixedHeight(QFontMetrics(label->font()).height());
    return label;
}

// Both lines read as one heading.
class AccessibleTitle : public QAccessibleWidget {
public:
    explicit AccessibleTitle(QWidget* title) : QAccessibleWidget(title, QAccessible::Heading) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* accessibleTitle(const QString&, QObject* object)
{
    if (auto* title = qobject_cast<ScreenTitle*>(object))
        return new AccessibleTitle(title);
    return nullptr;
}

} // namespace

ScreenTitle::ScreenTitle(const QString& title, std::optional<QString> second, QWidget* parent)
    : QWidget(parent), title_(makeLine(1, this)), second_(makeLine(0.5, this))
{
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(accessibleTitle), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addWidget(second_);
    // Not a Tab stop: the keyboard is put here as its screen opens, so it reads as focusable.
    setFocusPolicy(Qt::ClickFocus);
    setTitle(title, std::move(second));
}

void ScreenTitle::setTitle(const QString& title, std::optional<QString> second)
{
    title_->setFullText(title);
    second_->setVisible(second.has_value());
    second_->setFullText(second.value_or(QString()));
    setAccessibleName(second ? title + QStringLiteral(", ") + *second : title);
}

QString ScreenTitle::title() const
{
    return title_->fullText();
}

} // namespace qf
