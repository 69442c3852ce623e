/*
 * Shows a modal About box with the window icon, the product name, the HTML-escaped build version
 * and the credits. The credits are kept as plain text so they can be escaped before markup is
 * added, with newlines then turned into <br>. They are set at 11pt in the palette's placeholder
 * colour.
 */
#include "app/shell/AboutPanel.h"

#include "app/shell/BuildConfig.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>

namespace qf {

QString AboutPanel::credits()
{
    return QStringLiteral(
        "A quiet player for Apple Music.\n"
        "\n"
        "Apple and Apple Music are trademarks of Apple Inc., registered in the U.S. and other countries.\n"
        "\n"
        "The display font Instrument Serif is by the Instrument Serif Project Authors, licensed under the SIL Open "
        "Font License 1.1.\n"
        "\n"
        "Built with Qt, QCoro, FFmpeg, SDL2, TagLib, ICU, zlib and OpenSSL.");
}

void AboutPanel::show(QWidget* parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("About Quillfern"));
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.setText(
        QStringLiteral("<b>Quillfern</b><br>Version %1").arg(QString::fromUtf8(buildConfig::version).toHtmlEscaped()));
    // The colour's name() is a #rrggbb string that can go straight into the CSS color value.
    const QString secondary = QApplication::palette().color(QPalette::PlaceholderText).name();
    box.setInformativeText(
        QStringLiteral("<span style=\"font-size:11pt; color:%1\">%2</span>")
            .arg(secondary, credits().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    box.setStandardButtons(QMessageBox::Ok);
    // exec blocks until the box is dismissed, which keeps the stack-allocated box alive while it
    // is shown.
    box.exec();
}

} // namespace qf
