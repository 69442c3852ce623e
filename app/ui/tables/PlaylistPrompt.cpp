/*
 * Builds a dialog that deletes itself, with a title label, a name field and Create and Cancel
 * buttons, opens it and returns at once. The answer arrives through the finished signal. The
 * completion runs only when the dialog is accepted and the trimmed name is not blank, so a caller
 * never sees a cancel or an empty name.
 */
#include "app/ui/tables/PlaylistPrompt.h"

#include "app/ui/frame/Theme.h"
#include "core/QueryText.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qf {

QDialog* PlaylistPrompt::ask(QWidget* owner, const QString& title, const QString& placeholder,
                             std::function<void(std::string)> completion)
{
    // Without an owner the dialog hangs from the active window; with neither, it has no parent.
    QWidget* window = owner ? owner->window() : QApplication::activeWindow();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("playlist-prompt"));
    dialog->setWindowTitle(title);
    // The dialog frees itself after it closes, so the returned pointer must not be kept past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Theme::paintWindow(*dialog, Theme::raised());

    auto* message = new QLabel(title, dialog);
    message->setFont(Theme::Fonts::system(13, QFont::DemiBold));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("playlist-name"));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFixedSize(240, 24);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    create->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);
    layout->addWidget(message);
    layout->addWidget(field);
    layout->addWidget(buttons);

    // The dialog is the connection's context, so the connection and the moved completion go away
    // with it.
    QObject::connect(dialog, &QDialog::finished, dialog, [field, completion = std::move(completion)](int result) {
        if (result != QDialog::Accepted) {
            return;
        }
        const std::string name = field->text().toStdString();
        const std::string_view trimmed = QueryText::trimmed(name);
        if (!trimmed.empty()) {
            completion(std::string(trimmed));
        }
    });
    field->setFocus();
    // open shows the dialog window-modal and returns without waiting for an answer.
    dialog->open();
    return dialog;
}

} // namespace qf
