#include "app/ui/screens/OnboardingView.h"

#include "app/ui/frame/AmbientField.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr qreal nameSize = 58;

} // namespace

OnboardingView::OnboardingView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), background_(new AmbientField(this)),
      hint_(new QLabel(
          QStringLiteral("Turn on Quillfern in System Settings → Privacy & Security → Media & Apple Music."), this)),
      connect_(new PillButton(QStringLiteral("Connect Apple Music"), this))
{
    Theme::paintWindow(*this, Theme::canvas());
    background_->setRunning(true);
    background_->lower();

    auto* name = new QLabel(QStringLiteral("Quillfern"), this);
    name->setFont(Theme::Fonts::display(nameSize, -nameSize / 100));

    hint_->setFont(Theme::Fonts::system(15, QFont::Light));
    hint_->setWordWrap(true);
    // The window is never too narrow for the hint's column, so it wraps at its full width.
    hint_->setFixedWidth(hintWidth);
    hint_->setFixedHeight(hint_->heightForWidth(hintWidth));
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QColor dimmed = Theme::text();
    dimmed.setAlphaF(0.55);
    QPalette palette = hint_->palette();
    palette.setColor(QPalette::WindowText, dimmed);
    hint_->setPalette(palette);

    connect(connect_, &PillButton::clicked, this, [this] { store_.send(Action::ConnectTapped{}); });
    // The button is the screen's default action.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, connect_, &PillButton::click);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(96, 144, 96, 96);
    column->setSpacing(24);
    column->addWidget(name, 0, Qt::AlignLeft);
    column->addWidget(hint_, 0, Qt::AlignLeft);
    column->addSpacing(12);
    column->addWidget(connect_, 0, Qt::AlignLeft);
    column->addStretch(1);

    refresh();
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}

void OnboardingView::refresh()
{
    const AuthStatus auth = store_.state().auth;
    if (auth == shownAuth_)
        return;
    shownAuth_ = auth;
    hint_->setVisible(auth == AuthStatus::denied || auth == AuthStatus::restricted);
}

} // namespace qf
