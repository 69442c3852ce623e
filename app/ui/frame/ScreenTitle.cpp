#include "app/ui/frame/ScreenTitle.h"

#include "app/ui/frame/Theme.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

namespace qf {

namespace {

QLabel* titleLine(qreal opacity, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::Fonts::display(ScreenTitle::size, -ScreenTitle::size / 100));
    QColor colour = Theme::text();
    colour.setAlphaF(opacity);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // One line: a long title is cut at the screen's edge rather than widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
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
    : QWidget(parent), title_(titleLine(1, this)), second_(titleLine(0.5, this))
{
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(accessibleTitle), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addWidget(second_);
    setTitle(title, std::move(second));
}

void ScreenTitle::setTitle(const QString& title, std::optional<QString> second)
{
    title_->setText(title);
    second_->setVisible(second.has_value());
    second_->setText(second.value_or(QString()));
    setAccessibleName(second ? title + QStringLiteral(", ") + *second : title);
}

QString ScreenTitle::title() const
{
    return title_->text();
}

} // namespace qf
