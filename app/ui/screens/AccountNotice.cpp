/*
 * Shows an account message in place on a screen and turns its one button into the matching store
 * action. The constructor builds the text label, the address label and the button, and wires the
 * click to the message kept in shown_. setMessage stores each new message there, hides the whole
 * widget when there is none, and otherwise rewrites both labels and the button.
 */
#include "app/ui/screens/AccountNotice.h"

#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qf {

namespace {

// The cancelSignIn case leaves the switch, so it and any value not named above read "Cancel".
QString buttonText(AccountMessage::Way way)
{
    switch (way) {
    case AccountMessage::Way::retry:
        return QStringLiteral("Retry");
    case AccountMessage::Way::retrying:
        return QStringLiteral("Retrying…");
    case AccountMessage::Way::connect:
        return QStringLiteral("Connect Apple Music");
    case AccountMessage::Way::cancelSignIn:
        break;
    }
    return QStringLiteral("Cancel");
}

} // namespace

AccountNotice::AccountNotice(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), text_(new QLabel(this)), address_(new QLabel(this)),
      button_(new PillButton(QString(), this))
{
    setObjectName(QStringLiteral("account-notice"));
    text_->setFont(Theme::Fonts::system(14));
    text_->setWordWrap(true);
    // The reasons name files and variables the user may want to copy.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address_->setFont(Theme::Fonts::mono(12));
    address_->setWordWrap(true);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address_->setAccessibleName(QStringLiteral("Sign-in address"));
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Theme::text());
    text_->setPalette(palette);
    // The same palette copy, now with the accent, colours the address, so both labels share every
    // other role.
    palette.setColor(QPalette::WindowText, Theme::accent());
    address_->setPalette(palette);
    button_->setObjectName(QStringLiteral("account-notice-button"));
    // The way is read from shown_ at click time, so the button follows the latest message. A click
    // before any message was shown sends nothing.
    connect(button_, &PillButton::clicked, this, [this] {
        if (!shown_)
            return;
        switch (shown_->way) {
        case AccountMessage::Way::retry:
        case AccountMessage::Way::retrying:
            // Retrying still maps to Retry, but setMessage disables the button for that way.
            store_.send(Action::Retry{});
            break;
        case AccountMessage::Way::connect:
            store_.send(Action::ConnectTapped{});
            break;
        case AccountMessage::Way::cancelSignIn:
            store_.send(Action::CancelSignIn{});
            break;
        }
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(10);
    column->addWidget(text_);
    column->addWidget(address_);
    column->addWidget(button_, 0, Qt::AlignLeft);
    // Stays hidden until setMessage is given a message.
    setVisible(false);
}

void AccountNotice::setMessage(const std::optional<AccountMessage>& message)
{
    // Compares through the defaulted operator== on text, way and address. A refresh that yields
    // the same message leaves the labels and button untouched.
    if (message == shown_)
        return;
    shown_ = message;
    setVisible(message.has_value());
    if (!message)
        return;
    QString text = QString::fromStdString(message->text);
    // The added sentence leads into the address label shown just below it.
    if (message->address)
        text += QStringLiteral(" If no browser window appeared, open this address:");
    text_->setText(text);
    // An empty string when there is no address; the next line hides the label then.
    address_->setText(QString::fromStdString(message->address.value_or(std::string())));
    address_->setVisible(message->address.has_value());
    button_->setText(buttonText(message->way));
    button_->setAccessibleName(button_->text());
    // Disabled while retrying, so a second Retry cannot be sent from here.
    button_->setEnabled(message->way != AccountMessage::Way::retrying);
    // The button's text changes with the message.
    button_->updateGeometry();
}

} // namespace qf
