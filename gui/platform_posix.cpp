#ifndef _WIN32
#include "gui/platform.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

// Resource initialisers of a static library are only linked in when something refers to them.
static void init_program_resources()
{
    Q_INIT_RESOURCE(tovelin);
}

namespace tovelin::gui::platform {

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
    // apart; a variable that names no folder is passed over.
    for (const char* variable : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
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
