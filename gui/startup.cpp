#include "gui/startup.hpp"

#include "core/errors.hpp"
#include "gui/error_report.hpp"
#include "gui/main_window.hpp"
#include "gui/paths.hpp"
#include "gui/platform.hpp"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tovelin::gui {

namespace {

bool has_stream(std::FILE* stream)
{
#ifdef _WIN32
    const int fd = _fileno(stream);
    return fd >= 0 && _get_osfhandle(fd) >= 0;
#else
    return fcntl(fileno(stream), F_GETFD) != -1;
#endif
}

// Text mode: on Windows every line feed is stored as CR LF; elsewhere the system's LF stays.
std::FILE* reopen(const QString& path, const char* mode, std::FILE* stream)
{
#ifdef _WIN32
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return _wfreopen(reinterpret_cast<const wchar_t*>(path.utf16()), wide_mode.c_str(), stream);
#else
    return std::freopen(QFile::encodeName(path).constData(), mode, stream);
#endif
}

#ifdef _WIN32
std::FILE* open_file(const QString& path, const char* mode)
{
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), wide_mode.c_str());
}
#endif

QString read_utf8_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::FileSystemError(file.errorString().toStdString(), path.toStdString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw core::ValueError("Datoteka nije ispravan UTF-8 tekst: " + path.toStdString());
    return text;
}

} // namespace

QString error_log_path()
{
    return join_path(platform::temp_dir(), QStringLiteral("Tovelin_greske.log"));
}

bool open_error_log()
{
    const QString path = error_log_path();
#ifdef _WIN32
    // Tried first on its own, so that a failure can still be told on the original standard error.
    std::FILE* probe = open_file(path, "w");
    const bool opened = probe != nullptr;
    if (probe)
        std::fclose(probe);
#else
    // The temporary folder is shared with other users here: a link in the log's place is never
    // followed, and the file is opened once and put under standard error as it is.
    const int log = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                           0600);
    const bool opened = log >= 0;
#endif
    if (!opened) {
        const int error = errno;
        if (has_stream(stderr))
            std::fprintf(stderr, "Ne mogu napraviti dnevnik grešaka %s: %s\n", QFile::encodeName(path).constData(),
                         std::strerror(error));
        return false;
    }
#ifdef _WIN32
    if (!reopen(path, "w", stderr))
        return false;
#else
    const bool redirected = ::dup2(log, STDERR_FILENO) >= 0;
    ::close(log);
    if (!redirected)
        return false;
#endif
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    const QString null_device = platform::null_device();
    if (!has_stream(stdin))
        reopen(null_device, "r", stdin);
    if (!has_stream(stdout))
        reopen(null_device, "w", stdout);
    return true;
}

void report_uncaught(std::exception_ptr error)
{
    std::fputs(error_report(std::move(error)).c_str(), stderr);
}

void install_uncaught_handler()
{
    std::set_terminate([] {
        if (const std::exception_ptr error = std::current_exception())
            report_uncaught(error);
        else
            std::fputs("Program je prekinut bez greške koja bi ga objasnila.\n", stderr);
        std::_Exit(1);
    });
}

void apply_look(QApplication& app, const QString& resources_dir, const QString& icon_path)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (QFileInfo::exists(icon_path))
        QApplication::setWindowIcon(QIcon(icon_path));
    const QString style_sheet = join_path(resources_dir, QStringLiteral("style.qss"));
    if (QFileInfo::exists(style_sheet))
        app.setStyleSheet(in_call("read_style_sheet(\"" + style_sheet.toStdString() + "\")",
                                  [&] { return read_utf8_text(style_sheet); }));
}

int run_application(int& argc, char** argv)
{
    return in_call("main()", [&] {
        platform::set_taskbar_identity();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        QApplication::setWindowIcon(platform::program_icon());
        apply_look(app, RESOURCES_DIR(), APP_ICON());
        const std::unique_ptr<MainWindow> window =
            in_call("MainWindow::MainWindow()", [] { return std::make_unique<MainWindow>(); });
        window->show();
        return QApplication::exec();
    });
}

} // namespace tovelin::gui
