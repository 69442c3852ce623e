#include "app/ui/screens/OnboardingView.h"

#include "app/ui/ambient/AmbientField.h"
#include "app/ui/frame/PaintCache.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/screens/AccountMessage.h"

#include <QLabel>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace qf {

namespace {

constexpr qreal nameSize = 58;

// A label of the column that wraps at the hint's width and can be selected and copied.
void setUpText(QLabel& label, const QColor& color)
{
    label.setWordWrap(true);
    label.setFixedWidth(OnboardingView::hintWidth);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

void setWrappedText(QLabel& label, const QString& text)
{
    label.setText(text);
    label.setFixedHeight(label.heightForWidth(OnboardingView::hintWidth));
}

// The address in the accent colour on the canvas, breaking at any character: a label wraps only
// between words, and a secret with no place to break ran past the column's edge.
void setUpAddress(QTextEdit& address)
{
    address.setReadOnly(true);
    address.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address.setFrameShape(QFrame::NoFrame);
    address.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    address.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    address.setWordWrapMode(QTextOption::WrapAnywhere);
    address.document()->setDocumentMargin(0);
    address.setFixedWidth(OnboardingView::hintWidth);
    address.viewport()->setAutoFillBackground(false);
    QPalette palette = address.palette();
    palette.setColor(QPalette::Text, Theme::accent());
    palette.setColor(QPalette::Base, Qt::transparent);
    address.setPalette(palette);
}

void setAddress(QTextEdit& address, const QString& text)
{
    address.setPlainText(text);
    address.document()->setTextWidth(OnboardingView::hintWidth);
    address.setFixedHeight(static_cast<int>(std::ceil(address.document()->size().height())));
}

} // namespace

OnboardingView::OnboardingView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), background_(new AmbientField(this)), hint_(new QLabel(this)),
      address_(new QTextEdit(this)), connect_(new PillButton(QStringLiteral("Connect Apple Music"), this)),
      cancel_(new PillButton(QStringLiteral("Cancel"), this))
{
    Theme::paintWindow(*this, Theme::canvas());
    background_->setRunning(true);
    background_->lower();

    auto* name = new QLabel(QStringLiteral("Quillfern"), this);
    name->setFont(Theme::Fonts::display(nameSize, -nameSize / 100));

    hint_->setObjectName(QStringLiteral("onboarding-hint"));
    hint_->setFont(Theme::Fonts::system(15, QFont::Light));
    QColor dimmed = Theme::text();
    dimmed.setAlphaF(0.7);
    setUpText(*hint_, dimmed);
    address_->setObjectName(QStringLiteral("sign-in-address"));
    address_->setAccessibleName(QStringLiteral("Sign-in address"));
    address_->setFont(Theme::Fonts::mono(13));
    setUpAddress(*address_);

    connect(connect_, &PillButton::clicked, this, [this] { store_.send(Action::ConnectTapped{}); });
    cancel_->setObjectName(QStringLiteral("cancel-sign-in"));
    connect(cancel_, &PillButton::clicked, this, [this] { store_.send(Action::CancelSignIn{}); });
    // The button in view is the screen's default action.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                [this] { (cancel_->isVisible() ? cancel_ : connect_)->click(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(96, 144, 96, 96);
    column->setSpacing(24);
    column->addWidget(name, 0, Qt::AlignLeft);
    column->addWidget(hint_, 0, Qt::AlignLeft);
    column->addWidget(address_, 0, Qt::AlignLeft);
    column->addSpacing(12);
    column->addWidget(connect_, 0, Qt::AlignLeft);
    column->addWidget(cancel_, 0, Qt::AlignLeft);
    column->addStretch(1);
    // The field moves beneath the column: its text and buttons repaint from pictures.
    for (QWidget* content : std::initializer_list<QWidget*>{name, hint_, connect_, cancel_})
        PaintCache::install(*content);

    refresh();
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    // A low window keeps room for a long reason above the button.
    const bool low = height() < lowWindowHeight;
    layout()->setContentsMargins(96, low ? 64 : 144, 96, low ? 48 : 96);
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusTheButtonInView();
}

void OnboardingView::focusTheButtonInView()
{
    PillButton* shown = cancel_->isHidden() ? connect_ : cancel_;
    const QWidget* focused = window()->focusWidget();
    // Nothing of the screen (the window or the view around it) or a button just hidden: a screen
    // reader would name nothing, or a control that is gone.
    if (!isVisible() ||
        (focused != nullptr && !focused->isAncestorOf(this) && focused != connect_ && focused != cancel_))
        return;
    if (focused != shown)
        shown->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::refresh()
{
    const AppState& state = store_.state();
    const Shown shown{state.auth, state.authReason, state.signInAddress, state.signInNotice};
    if (shown == shown_)
        return;
    shown_ = shown;
    const bool signingIn = shown.signInAddress.has_value();
    if (signingIn) {
        const QString situation =
            shown.signInNotice ? QString::fromStdString(*shown.signInNotice)
                               : QString::fromUtf8(AccountMessage::continueInBrowser) +
                                     QStringLiteral(" Sign in with Apple there and Quillfern connects by itself.");
        setWrappedText(*hint_, situation + QStringLiteral(" If no browser window appeared, open this address:"));
        setAddress(*address_, QString::fromStdString(*shown.signInAddress));
    }
    // A first run has nothing to explain yet; a refusal always says something.
    const bool refused = shown.auth == AuthStatus::denied || shown.auth == AuthStatus::restricted;
    const std::optional<std::string> reason =
        refused ? std::optional(shown.reason.value_or("Apple Music is not connected.")) : shown.reason;
    if (!signingIn && reason) {
        setWrappedText(*hint_, QString::fromStdString(*reason));
    }
    hint_->setVisible(signingIn || reason.has_value());
    address_->setVisible(signingIn);
    connect_->setVisible(!signingIn);
    cancel_->setVisible(signingIn);
    focusTheButtonInView();
}

} // namespace qf
