#pragma once

#include "core/AuthStatus.h"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QTextEdit;

namespace qf {

class AmbientField;
class PillButton;
class UiStore;

// The first-run screen: the product name and one button that asks for access to Apple Music;
// when access is missing for a reason (no developer token, a sign-in that failed or was
// cancelled, a sign-in Apple Music withdrew), that reason. While a browser sign-in runs, it says
// so, with the page's address to open by hand, and a button that cancels it.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int hintWidth = 440;
    // Below this height the column starts higher.
    static constexpr int lowWindowHeight = 700;

    explicit OnboardingView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

    const QLabel& hint() const { return *hint_; }
    // Wraps anywhere, so that an address without a place to break shows whole, and is selected and
    // copied as the one address it is.
    const QTextEdit& address() const { return *address_; }
    PillButton& connectButton() { return *connect_; }
    PillButton& cancelButton() { return *cancel_; }
    AmbientField& background() { return *background_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Puts the focus on the button in view unless the user is on another control of the screen.
    void focusTheButtonInView();

    struct Shown {
        AuthStatus auth = AuthStatus::unknown;
        std::optional<std::string> reason;
        std::optional<std::string> signInAddress;
        std::optional<std::string> signInNotice;
        bool operator==(const Shown&) const = default;
    };

    UiStore& store_;
    AmbientField* background_;
    QLabel* hint_;
    QTextEdit* address_;
    PillButton* connect_;
    PillButton* cancel_;
    std::optional<Shown> shown_;
};

} // namespace qf
