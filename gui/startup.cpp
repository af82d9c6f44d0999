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
#include <sys/stat.h>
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

// Why the start cannot go on, told on the standard error the process started with, if it had one.
bool start_refused(const char* what, const QString& path, const char* reason)
{
    if (has_stream(stderr))
        std::fprintf(stderr, "%s %s: %s\n", what, QFile::encodeName(path).constData(), reason);
    return false;
}

constexpr char log_not_created[] = "Ne mogu napraviti dnevnik grešaka";

#ifdef _WIN32
// Text mode: every line feed is stored as CR LF.
std::FILE* reopen(const QString& path, const char* mode, std::FILE* stream)
{
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return _wfreopen(reinterpret_cast<const wchar_t*>(path.utf16()), wide_mode.c_str(), stream);
}

std::FILE* open_file(const QString& path, const char* mode)
{
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), wide_mode.c_str());
}
#else
// Each of standard input, output and error that the process lacks gets the null device, so that
// no file opened later takes its number. False when the null device cannot be opened.
bool open_missing_standard_streams(const char* null_device)
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // open() takes the lowest free number, which is this one: the lower ones are open by now.
        if (::fcntl(fd, F_GETFD) == -1 && ::open(null_device, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
            return false;
    }
    return true;
}

// Why what stands in the log's place must not be emptied and written; null when it may.
const char* unfit_for_log(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return "nije obična datoteka";
    if (info.st_uid != ::geteuid())
        return "pripada drugom korisniku";
    // Another name of the same file elsewhere: emptying the log would empty that file too.
    if (info.st_nlink > 1)
        return "ima i druga imena";
    return nullptr;
}

// The temporary folder may be shared with other users: a link in the log's place is never
// followed, a FIFO never waited on, and only a regular file of this user's own is emptied, once
// it is open. It then becomes standard error. Returns why not when it cannot.
const char* open_log_as_standard_error(const char* path)
{
    const int log = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (log < 0) {
        const int error = errno;
        struct stat there {};
        const char* unfit = ::lstat(path, &there) == 0 ? unfit_for_log(there) : nullptr;
        return unfit ? unfit : std::strerror(error);
    }
    struct stat info {};
    const char* refused = ::fstat(log, &info) != 0 ? std::strerror(errno) : unfit_for_log(info);
    if (!refused) {
        const int flags = ::fcntl(log, F_GETFL);
        // dup2() leaves the new standard error open across exec, as standard streams are.
        if (flags == -1 || ::ftruncate(log, 0) != 0 || ::fcntl(log, F_SETFL, flags & ~O_NONBLOCK) == -1
            || ::fchmod(log, 0600) != 0 || ::dup2(log, STDERR_FILENO) == -1)
            refused = std::strerror(errno);
    }
    ::close(log);
    return refused;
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
    const QString null_device = platform::null_device();
#ifdef _WIN32
    // Tried first on its own, so that a failure can still be told on the original standard error.
    std::FILE* probe = open_file(path, "w");
    if (!probe)
        return start_refused(log_not_created, path, std::strerror(errno));
    std::fclose(probe);
    if (!reopen(path, "w", stderr))
        return false;
    if (!has_stream(stdin))
        reopen(null_device, "r", stdin);
    if (!has_stream(stdout))
        reopen(null_device, "w", stdout);
#else
    // The standard streams a windowed program lacks are the null device before the log is opened.
    if (!open_missing_standard_streams(QFile::encodeName(null_device).constData()))
        return start_refused("Ne mogu otvoriti", null_device, std::strerror(errno));
    if (const char* refused = open_log_as_standard_error(QFile::encodeName(path).constData()))
        return start_refused(log_not_created, path, refused);
#endif
    std::setvbuf(stderr, nullptr, _IONBF, 0);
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
