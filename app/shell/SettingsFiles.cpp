/*
 * Checks the application's and the organization's settings files in the user and system folders
 * before QSettings reads them. Each path is opened as a regular file, following links; files that
 * open count as readable and refused ones produce a notice. When a scope has a refused file, a
 * temporary folder holding copies of that scope's readable files becomes its path for both native
 * and INI formats, and is kept alive in a static list. The notices of both scopes are joined into
 * one message for the user.
 */
#include "app/shell/SettingsFiles.h"

#include "core/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace qf {
namespace {

QString displayed(const QString& path)
{
    const QString home = QDir::homePath();
    // A home of "/" (size 1) is skipped so not every path is shortened; with home "/home/u",
    // "/home/u/.config/a.conf" shows as "~/.config/a.conf".
    if (home.size() > 1 && path.startsWith(home + QLatin1Char('/'))) {
        return QLatin1Char('~') + path.mid(home.size());
    }
    return path;
}

// The folders that stand in for refused ones, removed when the process ends.
std::vector<std::unique_ptr<QTemporaryDir>>& standIns()
{
    // A function-local static, destroyed at process end, when each QTemporaryDir removes its
    // folder.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

// Checks one scope's files; when one is refused, points the scope at a copy of the others.
QStringList setAsideIn(QSettings::Scope scope, const QString& folder)
{
    const QString organization = QCoreApplication::organizationName();
    const QStringList names{organization + QLatin1Char('/') + QCoreApplication::applicationName() +
                                QLatin1String(".conf"),
                            organization + QLatin1String(".conf")};
    QStringList notices;
    QStringList readable;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const RegularFile file = RegularFile::open(QFile::encodeName(path).toStdString(), RegularFile::Links::follow);
        if (file.outcome() == RegularFile::Outcome::opened) {
            readable.append(name);
        } else if (!file.refusal().empty()) {
            notices.append(QStringLiteral("The settings file %1 was not read: %2")
                               .arg(displayed(path), QString::fromStdString(file.refusal())));
        }
    }
    // With no refusal the scope keeps its usual folder.
    if (notices.isEmpty()) {
        return notices;
    }
    auto standIn = std::make_unique<QTemporaryDir>();
    // If the temporary folder cannot be made, the notice is still returned and the scope keeps its
    // folder.
    if (standIn->isValid()) {
        for (const QString& name : readable) {
            const QString copy = standIn->filePath(name);
            // The application's file sits in an organization subfolder, so that folder is created
            // before copying.
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QFile::copy(folder + QLatin1Char('/') + name, copy);
        }
        QSettings::setPath(QSettings::NativeFormat, scope, standIn->path());
        QSettings::setPath(QSettings::IniFormat, scope, standIn->path());
        standIns().push_back(std::move(standIn));
    }
    return notices;
}

} // namespace

QString SettingsFiles::setAsideUnreadable()
{
    return setAsideUnreadable(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                              QLibraryInfo::path(QLibraryInfo::SettingsPath));
}

QString SettingsFiles::setAsideUnreadable(const QString& userFolder, const QString& systemFolder)
{
    QStringList notices = setAsideIn(QSettings::UserScope, userFolder);
    notices.append(setAsideIn(QSettings::SystemScope, systemFolder));
    if (notices.isEmpty()) {
        return {};
    }
    // All notices are joined with spaces and followed by one closing sentence.
    return notices.join(QLatin1Char(' ')) +
           QStringLiteral(" Quillfern runs without it, and settings changed now are not kept; move it away and "
                          "Quillfern makes a new one.");
}

} // namespace qf
