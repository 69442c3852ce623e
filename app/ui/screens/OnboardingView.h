#pragma once

#include "core/AuthStatus.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace qf {

class AmbientField;
class PillButton;
class UiStore;

// The first-run screen: the product name and one button that asks for access to Apple Music;
// after a refusal, a hint where to turn access on.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int hintWidth = 380;

    explicit OnboardingView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

    const QLabel& hint() const { return *hint_; }
    PillButton& connectButton() { return *connect_; }
    AmbientField& background() { return *background_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UiStore& store_;
    AmbientField* background_;
    QLabel* hint_;
    PillButton* connect_;
    std::optional<AuthStatus> shownAuth_;
};

} // namespace qf
