#pragma once

#include "app/ui/screens/AccountMessage.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace qf {

class PillButton;
class UiStore;

// An account message in place on a screen: its text, the sign-in page's address when there is
// one, and the button of its way on (Retry, Connect Apple Music, Cancel). Hidden without a message.
class AccountNotice : public QWidget {
    Q_OBJECT

public:
    explicit AccountNotice(UiStore& store, QWidget* parent = nullptr);

    void setMessage(const std::optional<AccountMessage>& message);

    const QLabel& text() const { return *text_; }
    const QLabel& address() const { return *address_; }
    PillButton& button() { return *button_; }

private:
    UiStore& store_;
    QLabel* text_;
    QLabel* address_;
    PillButton* button_;
    std::optional<AccountMessage> shown_;
};

} // namespace qf
