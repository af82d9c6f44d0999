#ifndef _WIN32
#include "gui/platform.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <fcntl.h>
#include <unistd.h>

// Resource initialisers of a static library are only linked in when something refers to them.
static void init_program_resources()
{
    Q_INIT_RESOURCE(tovelin);
}

namespace tovelin::gui::platform {

namespace {

// A folder in which this process may create files: write and search permission for the user it
// runs as (the effective one, not the real one that access() asks about).
bool is_writable_folder(const QString& folder)
{
    return QFileInfo(folder).isDir()
           && ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

QString executable_path()
{
    // Linux names the executable here even before a QCoreApplication exists.
    const QString proc_link = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!proc_link.isEmpty())
        return proc_link;
    return QCoreApplication::applicationFilePath();
}

QString temp_dir()
{
    // After $TMPDIR the login's own runtime folder, so that users who share /tmp keep their files
    // apart. A variable that names no folder, or one this user cannot create files in (another
    // user's runtime folder kept through su, a read-only TMPDIR), is passed over.
    for (const char* variable : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty() && is_writable_folder(folder))
            return QDir(folder).absolutePath();
    }
    return QStringLiteral("/tmp");
}

QString null_device()
{
    return QStringLiteral("/dev/null");
}

void set_taskbar_identity()
{
    QGuiApplication::setDesktopFileName(QString::fromLatin1(app_user_model_id));
}

QIcon program_icon()
{
    init_program_resources();
    return QIcon(QStringLiteral(":/tovelin/TOVELIN_icon.png"));
}

} // namespace tovelin::gui::platform
#endif
