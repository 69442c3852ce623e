#pragma once

#include <QWidget>

#include <optional>

namespace qf {

class ElidedLabel;

// The large serif heading of a screen: the title and, when given (even empty), a second line
// at half strength.
class ScreenTitle : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal size = 44;

    explicit ScreenTitle(const QString& title, std::optional<QString> second = std::nullopt, QWidget* parent = nullptr);

    void setTitle(const QString& title, std::optional<QString> second = std::nullopt);
    QString title() const;
    const ElidedLabel& titleLine() const { return *title_; }
    // Hidden when there is no second line.
    const ElidedLabel* secondLine() const { return second_; }

private:
    ElidedLabel* title_;
    ElidedLabel* second_;
};

} // namespace qf
