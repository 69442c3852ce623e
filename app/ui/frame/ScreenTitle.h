#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace qf {

// The large serif heading of a screen: the title and, when given (even empty), a second line
// at half strength.
class ScreenTitle : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal size = 44;

    explicit ScreenTitle(const QString& title, std::optional<QString> second = std::nullopt, QWidget* parent = nullptr);

    void setTitle(const QString& title, std::optional<QString> second = std::nullopt);
    QString title() const;
    // Null when there is no second line.
    const QLabel* secondLine() const { return second_; }

private:
    QLabel* title_;
    QLabel* second_;
};

} // namespace qf
