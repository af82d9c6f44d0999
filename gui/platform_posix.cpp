#ifndef _WIN32
#include "gui/platform.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Resource initialisers of a static library are only linked in when something refers to them.
static void init_program_resources()
{
    Q_INIT_RESOURCE(tovelin);
}

namespace tovelin::gui::platform {

namespace {

// A folder fit for this user's temporary files, the log among them: this process may create files
// in it (write and search permission for the user it runs as, the effective one, not the real one
// that access() asks about), and no other user can remove or replace them there. That takes a
// folder of this user's own that its group and others cannot write into, or a sticky one (as /tmp)
// of this user's or root's.
bool is_safe_temporary_folder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    const bool own = info.st_uid == ::geteuid();
    const bool closed = (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    const bool sticky = (info.st_mode & S_ISVTX) != 0;
    return (own && closed) || (sticky && (own || info.st_uid == 0));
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
    // apart. A variable that names no such folder (another user's runtime folder kept through su, a
    // read-only TMPDIR, one that every user may write into) is passed over.
    for (const char* variable : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty() && is_safe_temporary_folder(folder))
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
