/*
 * Tests the start of the program at two levels. The first tests call error_report() and
 * apply_look() in this process; the rest copy the built program into a temporary folder, run it
 * offscreen and judge it by exit code, standard error and log. ProgramCopy does the copying and
 * running, and two fixtures derived from it vary the folder for the log and what already stands in
 * the log's place. Changes to the copy, the environment or the child process have to come before
 * run(), and the log is read after it. Cases that need a second user are skipped where the tests
 * lack the rights.
 */
#include "core/errors.hpp"
#include "gui/error_report.hpp"
#include "gui/startup.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovelin::gui {
namespace {

TEST(ErrorReport, ListsTheCallsOutermostFirstThenKindAndMessage)
{
    try {
        in_call("main()", [] {
            in_call("MainWindow::MainWindow()", [] { throw core::FileNotFoundError("Ne mogu otvoriti /x/ui/a.ui"); });
        });
        // FAIL() records the failure and returns from the test, so the catch below does not take
        // it for the expected exception.
        FAIL() << "nothing was thrown";
    } catch (...) {
        EXPECT_EQ(error_report(std::current_exception()),
                  "Traceback (innermost last):\n  in main()\n  in MainWindow::MainWindow()\n"
                  "FileNotFoundError: Ne mogu otvoriti /x/ui/a.ui\n");
    }
    try {
        // Thrown outside in_call(), so the report goes straight from its heading to the kind. The
        // text after the colon is the exception's what().
        throw std::bad_alloc();
    } catch (...) {
        EXPECT_EQ(error_report(std::current_exception()), "Traceback (innermost last):\nbad_alloc: std::bad_alloc\n");
    }
}

class LookTest : public ::testing::Test {
protected:
    // The style sheet belongs to the one QApplication that the tests of this process share; left
    // in place, it would reach later tests.
    void TearDown() override { qApp->setStyleSheet(QString()); }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        // A failed ASSERT leaves write() only; the calling test runs on, already marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(LookTest, MissingIconAndStyleSheetAreSkipped)
{
    // Neither the icon nor a style.qss exists in the fresh folder, yet apply_look() must return
    // normally and still set the Fusion style.
    apply_look(*qApp, dir.path(), dir.filePath(QStringLiteral("TOVELIN_icon.png")));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(LookTest, StyleSheetIsReadAsUtf8AndRejectedWhenItIsNot)
{
    // The three letters take two bytes each in UTF-8. Read as Latin-1 they would become six
    // characters and the comparison below would fail.
    write(QStringLiteral("style.qss"), "/* čćž */ QLabel { color: red; }");
    apply_look(*qApp, dir.path(), QString());
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("/* čćž */ QLabel { color: red; }"));

    // The bytes 0xff and 0xfe occur nowhere in UTF-8. They stand inside a comment, so the encoding
    // is the only reason to refuse this sheet.
    write(QStringLiteral("style.qss"), "QLabel { color: red; } /* \xff\xfe */");
    try {
        apply_look(*qApp, dir.path(), QString());
        FAIL() << "a style sheet that is not UTF-8 was applied";
    } catch (...) {
        const std::string report = error_report(std::current_exception());
        // Only parts of the report are compared, because the path in it changes with the temporary
        // folder.
        EXPECT_NE(report.find("in read_style_sheet(\""), std::string::npos) << report;
        EXPECT_NE(report.find("ValueError: Datoteka nije ispravan UTF-8 tekst: "), std::string::npos) << report;
    }
}

// Gives an empty text when the file cannot be opened, so a missing log and an empty one look the
// same to the callers.
QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The built program copied with its forms and resources into a folder of its own, so that a test
// can remove what it likes; its error log goes to a temporary folder of its own too.
class ProgramCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The program and its folders are taken from beside the test executable, so the build has
        // to place them there.
        const QDir built(QCoreApplication::applicationDirPath());
        ASSERT_TRUE(QFile::copy(built.filePath(QStringLiteral("tovelin")), program()));
        // Makes sure that the owner may execute the copy, which run() needs.
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner);
        for (const QString& folder : {QStringLiteral("ui"), QStringLiteral("resources")}) {
            // Lists files only, at any depth, so an empty folder is not carried over.
            QDirIterator it(built.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString source = it.next();
                const QString target = dir.filePath(built.relativeFilePath(source));
                // QFile::copy() creates no folders. For ui/mainwindow.ui this makes <dir>/ui
                // before the file is copied into it.
                QDir().mkpath(QFileInfo(target).path());
                ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
            }
        }
        // Closed to others, as a temporary folder must be to take the log.
        QDir().mkpath(temp());
        QFile::setPermissions(temp(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString program() const { return dir.filePath(QStringLiteral("tovelin")); }
    QString temp() const { return dir.filePath(QStringLiteral("tmp")); }
    static QString log_in(const QString& folder) { return QDir(folder).filePath(QStringLiteral("Tovelin_greske.log")); }
    QString log() const { return read_text(log_in(temp())); }

    // Whether the log in `folder` ends with the report of a start without "mainwindow.ui".
    ::testing::AssertionResult has_missing_form_report(const QString& folder) const
    {
        const QString log = read_text(log_in(folder));
        // Only the end is compared, so other lines may come before the report. The expected path
        // has its links resolved; where the temporary folder is reached through a link, dir.path()
        // itself would not match.
        if (log.endsWith(QStringLiteral("Traceback (innermost last):\n  in main()\n  in MainWindow::MainWindow()\n"
                                        "FileNotFoundError: Ne mogu otvoriti ")
                         + QDir(dir.path()).canonicalPath() + QStringLiteral("/ui/mainwindow.ui\n")))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the log holds: " << log.toStdString();
    }
    void remove_main_form() { ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("ui/mainwindow.ui")))); }

    QProcessEnvironment environment() const
    {
        // Keeps the caller's variables, XDG_RUNTIME_DIR among them, and replaces just these two.
        // The offscreen platform lets the program start without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Starts the copy; true when it ended within `ms`, with its exit code in `exit_code`.
    bool run(int ms, int& exit_code) { return run(ms, exit_code, environment()); }
    // A crash also counts as ended. The exit code means something only when this returns true:
    // after a timeout it was read while the program was still running.
    bool run(int ms, int& exit_code, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.start(program(), {});
        EXPECT_TRUE(process.waitForStarted(10000));
        const bool ended = process.waitForFinished(ms);
        exit_code = process.exitCode();
        if (!ended) {
            process.kill();
            // Waits for the killed program to be gone, so that `process` can be started again and
            // the log no longer changes while a test reads it.
            process.waitForFinished(10000);
        }
        return ended;
    }

    QTemporaryDir dir;
    // Declared after `dir` and so destroyed before it: a program still running is ended before its
    // folder is removed.
    QProcess process;
};

TEST_F(ProgramCopy, MissingMainFormEndsWithStatusOneAndItsReport)
{
    remove_main_form();
    // The second start finds the log of the first. has_missing_form_report() looks at the end
    // alone and would accept a log with two reports, so the count of "Traceback" is what shows
    // that the log was emptied.
    for (int start = 0; start < 2; ++start) {
        int exit_code = -1;
        ASSERT_TRUE(run(30000, exit_code));
        EXPECT_EQ(exit_code, 1);
        EXPECT_TRUE(has_missing_form_report(temp()));
        EXPECT_EQ(log().count(QStringLiteral("Traceback")), 1) << "each start empties the log";
    }
}

TEST_F(ProgramCopy, StartsWithoutIconAndStyleSheet)
{
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("resources/style.qss"))));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("resources/images/TOVELIN_icon.png"))));
    int exit_code = -1;
    // Here the timeout is the success: a program that started well keeps running, so run() has to
    // return false after three seconds.
    EXPECT_FALSE(run(3000, exit_code)) << "ended with " << exit_code << ": " << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Traceback"))) << log().toStdString();
}

TEST_F(ProgramCopy, StyleSheetThatIsNotUtf8EndsTheStart)
{
    QFile sheet(dir.filePath(QStringLiteral("resources/style.qss")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 0xc3 opens a sequence of two bytes and needs a second one from 0x80 to 0xbf; the ';' after
    // it is 0x3b, so the text is not valid UTF-8.
    sheet.write("QLabel { color: \xc3; }");
    // Writes out what QFile still buffers; the program would otherwise find an empty sheet.
    sheet.close();
    int exit_code = -1;
    ASSERT_TRUE(run(30000, exit_code));
    EXPECT_EQ(exit_code, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("ValueError: Datoteka nije ispravan UTF-8 tekst: "))) << log().toStdString();
}

#ifndef _WIN32
// "nobody": a user without privileges that every Debian system has.
constexpr uid_t nobody = 65534;

// The starts of `process` from now on run as "nobody".
void run_as_nobody(QProcess& process)
{
    // Runs in the child before the program is executed. The groups go first and the user last,
    // since a process that has become nobody may no longer change its groups. Status 126 sets a
    // failure here apart from the 1 that the tests expect of the program.
    process.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(126);
    });
}

TEST_F(ProgramCopy, ClosedStandardStreamsLeaveTheLogUnderStandardError)
{
    remove_main_form();
    for (const std::vector<int>& closed : {std::vector<int>{STDERR_FILENO}, std::vector<int>{0, 1, 2}}) {
        SCOPED_TRACE(::testing::PrintToString(closed));
        // Called in the child once QProcess has set up the streams, so they are really closed when
        // the program begins. The system gives the lowest free number to the next file opened:
        // with 0, 1 and 2 closed that is 0, with only 2 closed it is 2. A log opened by the
        // program may thus get a standard stream's number itself.
        process.setChildProcessModifier([closed] {
            for (const int fd : closed)
                ::close(fd);
        });
        int exit_code = -1;
        ASSERT_TRUE(run(30000, exit_code));
        EXPECT_EQ(exit_code, 1);
        EXPECT_TRUE(has_missing_form_report(temp()));
    }
}

TEST_F(ProgramCopy, TemporaryFolderThatIsGoneFallsBackToTheRuntimeFolder)
{
    remove_main_form();
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(work));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = environment();
    // No folder of this name is ever created, so TMPDIR points nowhere.
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("gone")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // An empty folder of its own, where a log written to a relative path would show up.
    process.setWorkingDirectory(work);
    int exit_code = -1;
    ASSERT_TRUE(run(30000, exit_code, env));
    EXPECT_EQ(exit_code, 1);
    EXPECT_TRUE(has_missing_form_report(runtime));
    EXPECT_TRUE(QDir(work).isEmpty()) << "nothing is written into the working folder";
}

TEST_F(ProgramCopy, TwoUsersInTurnEachStartWithALogOfTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start the program as a second user";
    remove_main_form();
    // The second user needs to reach the program and its forms.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    QStringList runtimes;
    // Root has to come first: the modifier that run_as_nobody() sets stays on `process` for all
    // later starts.
    for (const bool as_nobody : {false, true}) {
        const QString runtime = dir.filePath(as_nobody ? QStringLiteral("run-other") : QStringLiteral("run-root"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (as_nobody) {
            // The folder must belong to nobody, or that user's program would pass it over as
            // another user's.
            ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), nobody, nobody), 0);
            run_as_nobody(process);
        }
        QProcessEnvironment env = environment();
        // environment() points TMPDIR at temp(), which belongs to root; left set, it would be
        // tried before the runtime folders.
        env.remove(QStringLiteral("TMPDIR"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        int exit_code = -1;
        ASSERT_TRUE(run(30000, exit_code, env));
        EXPECT_EQ(exit_code, 1) << process.readAllStandardError().toStdString();
        runtimes << runtime;
    }
    // Both logs are read only after both starts, which also shows that the second user's start
    // left root's log alone.
    for (const QString& runtime : runtimes) {
        SCOPED_TRACE(runtime.toStdString());
        EXPECT_TRUE(has_missing_form_report(runtime));
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(log_in(runtimes.last())).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
    // 0600 means that only the owner can read or write the log.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Starts of the copy, without its main form, as root and as nobody, with the log's folder chosen from
// TMPDIR and XDG_RUNTIME_DIR.
class LogFolder : public ProgramCopy {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() also keeps the test body from running, so the chown() calls of
        // make_folder() are reached only as root.
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can start the program as a second user";
        ProgramCopy::SetUp();
        remove_main_form();
        // QTemporaryDir makes its folder for the owner alone; without these bits nobody could not
        // reach the executable inside it.
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    }

    // A folder of `dir` with this owner and mode.
    QString make_folder(const char* name, uid_t owner, mode_t mode) const
    {
        const QString folder = dir.filePath(QString::fromLatin1(name));
        const QByteArray path = QFile::encodeName(folder);
        EXPECT_EQ(::mkdir(path.constData(), 0700), 0) << name << ": " << std::strerror(errno);
        EXPECT_EQ(::chown(path.constData(), owner, owner), 0) << name << ": " << std::strerror(errno);
        // The mode comes last and through chmod(), because mkdir() is subject to the umask: 01777
        // under a umask of 022 would come out as 01755.
        EXPECT_EQ(::chmod(path.constData(), mode), 0) << name << ": " << std::strerror(errno);
        return folder;
    }

    // The environment with TMPDIR and XDG_RUNTIME_DIR set to these folders, or unset where empty.
    QProcessEnvironment environment_with(const QString& tmpdir, const QString& runtime) const
    {
        QProcessEnvironment env = environment();
        for (const auto& [variable, folder] :
             {std::pair{"TMPDIR", tmpdir}, std::pair{"XDG_RUNTIME_DIR", runtime}}) {
            // The variable has to be removed and not just skipped, since environment() has already
            // set TMPDIR and may have inherited XDG_RUNTIME_DIR.
            if (folder.isEmpty())
                env.remove(QString::fromLatin1(variable));
            else
                env.insert(QString::fromLatin1(variable), folder);
        }
        return env;
    }

    // Starts the copy and tells whether its log went into `expected`. In /tmp another user's log may
    // stand and refuse the start: a refusal that names it counts too.
    ::testing::AssertionResult starts_with_log_in(const QString& expected, const QProcessEnvironment& env)
    {
        const QByteArray shared_log = QFile::encodeName(log_in(shared));
        struct stat there {};
        // lstat() also sees a link that leads nowhere, so whatever stood there before the start
        // counts as present and is not unlinked below.
        const bool shared_log_was_there = ::lstat(shared_log.constData(), &there) == 0;
        int exit_code = -1;
        const bool ended = run(30000, exit_code, env);
        const QString refusal = QString::fromUtf8(process.readAllStandardError());
        const QString refused_there = QStringLiteral("Ne mogu napraviti dnevnik grešaka %1: ").arg(log_in(shared));
        // Has to be worked out before the log in /tmp is unlinked. The second way to succeed holds
        // for /tmp alone; in the folders of `dir` a refusal is a failure.
        const bool used_expected = has_missing_form_report(expected)
                                   || (expected == shared && refusal.startsWith(refused_there));
        // A log of nobody's left in /tmp would refuse a later start of root's there.
        if (!shared_log_was_there)
            ::unlink(shared_log.constData());
        if (!ended)
            return ::testing::AssertionFailure() << "the start did not end";
        // Both accepted outcomes, the missing form and the refused log, end with exit code 1.
        if (exit_code != 1 || !used_expected)
            return ::testing::AssertionFailure() << "exit code " << exit_code << ", not in "
                                                 << expected.toStdString() << "; standard error: "
                                                 << refusal.toStdString();
        return ::testing::AssertionSuccess();
    }

    // The folder expected when neither variable names one that can be used.
    const QString shared = QStringLiteral("/tmp");
};

TEST_F(LogFolder, IsTheFirstTemporaryFolderOfTheUsersOwnOrStickyThatItMayCreateFilesIn)
{
    // The program runs as nobody: root's private folder is another user's to it, as a runtime folder
    // kept through su is; the read-only one is its own but takes no new file; in root's open one and
    // in a sticky one of another user's, those users could remove or replace its files.
    constexpr uid_t daemon = 1;
    struct Folder {
        const char* name;
        uid_t owner;
        mode_t mode;
    };
    // Each entry differs in owner or mode. "shared-sticky" and "daemons-sticky" have the same mode
    // 01777, so only the owner, 0 or 1, decides between them.
    const Folder folders[] = {{"others", 0, 0700},      {"own", nobody, 0700},       {"own-read-only", nobody, 0500},
                              {"shared-open", 0, 0777}, {"shared-sticky", 0, 01777}, {"daemons-sticky", daemon, 01777}};
    for (const Folder& folder : folders)
        make_folder(folder.name, folder.owner, folder.mode);
    run_as_nobody(process);
    // A null name becomes an empty QString, which environment_with() takes as a variable to unset.
    auto in_dir = [this](const char* name) { return name ? dir.filePath(QString::fromLatin1(name)) : QString(); };
    struct Case {
        const char* tmpdir;    // a folder of `dir`; null: unset
        const char* runtime;   // the same for XDG_RUNTIME_DIR
        const char* expected;  // null: /tmp
    };
    // With TMPDIR at "own-read-only", mode 0500 lets even its owner create nothing, so the log
    // goes to "own" from XDG_RUNTIME_DIR. "shared-sticky" is taken from TMPDIR at once, as its
    // owner is root. With "others" in both variables only /tmp is left.
    for (const Case& c : {
             Case{"own", "others", "own"},
             Case{"others", "own", "own"},
             Case{"own-read-only", "own", "own"},
             Case{nullptr, "others", nullptr},
             Case{"others", "others", nullptr},
             Case{"shared-open", "own", "own"},
             Case{"shared-sticky", "own", "shared-sticky"},
             Case{"daemons-sticky", "own", "own"},
         }) {
        SCOPED_TRACE(std::string("TMPDIR ") + (c.tmpdir ? c.tmpdir : "(unset)") + ", XDG_RUNTIME_DIR "
                     + (c.runtime ? c.runtime : "(unset)"));
        // A report left by an earlier case would satisfy has_missing_form_report() even if this
        // start had written its log elsewhere.
        for (const Folder& folder : folders)  // the log of the case before
            QFile::remove(log_in(dir.filePath(QString::fromLatin1(folder.name))));
        EXPECT_TRUE(starts_with_log_in(c.expected ? in_dir(c.expected) : shared,
                                       environment_with(in_dir(c.tmpdir), in_dir(c.runtime))));
    }
}

// Plain su keeps the user's XDG_RUNTIME_DIR. Root's log once went there, and the user's next start
// then ended at once: the log in its place belonged to another user.
TEST_F(LogFolder, RootThroughSuLeavesTheUsersRuntimeFolderToTheUser)
{
    const QString runtime = make_folder("run-user", nobody, 0700);
    const QProcessEnvironment env = environment_with(QString(), runtime);
    // No child modifier is set yet, so this start runs as root with the environment that the
    // user's start gets later.
    EXPECT_TRUE(starts_with_log_in(shared, env)) << "root's start";
    // Has to be checked before the next start, which does put a log there.
    EXPECT_TRUE(QDir(runtime).isEmpty());

    run_as_nobody(process);
    EXPECT_TRUE(starts_with_log_in(runtime, env)) << "the user's next start";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(log_in(runtime)).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Something other than a file of this user's own in the log's place, as another user of a shared
// temporary folder could leave it: the start ends at once and nothing there is changed.
struct Planted {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // The end of the refusal on standard error, compared word for word.
    const char* reason;
    // Puts it in the log's place; an empty text when done, else why the test cannot.
    std::function<std::string(const QString& log, const QString& folder, int& reader)> plant;
};

// googletest finds this through the namespace of Planted and prints the name in its messages;
// without it the raw bytes of the object would be shown.
void PrintTo(const Planted& planted, std::ostream* out) { *out << planted.name; }

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // write() returns the number of bytes taken, or -1 on an error, so a short write counts as a
    // failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Reads errno, so it has to be called straight after the step that may have failed, before another
// call can change it.
std::string done(bool planted)
{
    return planted ? std::string() : std::string("could not plant it: ") + std::strerror(errno);
}

// Every entry below `folder`, links not followed: name, type and mode, owner, links, content.
QStringList state_of(const QString& folder)
{
    QStringList entries;
    // Without QDir::System the list would leave out FIFOs and links that lead nowhere, two of the
    // things planted here.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        // Describes a link itself and not its target. An entry that cannot be examined is left out
        // of the list.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        // Only a regular file is read, because opening a FIFO for reading would wait for a writer.
        // The mode is octal and includes the type: a file of root's with mode 0644 and one name
        // gives "victim.txt 100644 0 1 keep me".
        entries << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(QDir(folder).relativeFilePath(path))
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_uid)
                       .arg(info.st_nlink)
                       .arg(S_ISREG(info.st_mode) ? read_text(path) : QFileInfo(path).symLinkTarget());
    }
    // QDirIterator promises no order, and two lists of the same folder have to compare equal.
    entries.sort();
    return entries;
}

class PlantedInTheLogsPlace : public ProgramCopy, public ::testing::WithParamInterface<Planted> {
protected:
    // Runs after a skipped or failed test as well, so a reader that was opened is closed in those
    // cases too.
    void TearDown() override
    {
        if (reader >= 0)
            ::close(reader);
    }
    // Stays -1 unless the planting opens a reader, so it also tells the test whether there is a
    // FIFO to look into.
    int reader = -1;
};

TEST_P(PlantedInTheLogsPlace, EndsTheStartAndChangesNothing)
{
    const QString log = log_in(temp());
    if (const std::string cannot = GetParam().plant(log, temp(), reader); !cannot.empty())
        GTEST_SKIP() << cannot;
    // Covers the whole temporary folder and not just the log, so a file changed or created through
    // a planted link shows up as well.
    const QStringList before = state_of(temp());
    int exit_code = -1;
    // A FIFO without a reader once held the start in open() for good.
    ASSERT_TRUE(run(3000, exit_code)) << "the start blocked";
    // The copy is complete here, main form included, so the log that cannot be made is what ends
    // the start.
    EXPECT_EQ(exit_code, 1);
    const QString reason = QString::fromUtf8(GetParam().reason);
    // Compared in full: the refusal is the only line on standard error, with no traceback around
    // it.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("Ne mogu napraviti dnevnik grešaka %1: %2\n").arg(log, reason));
    EXPECT_EQ(state_of(temp()), before);
    if (reader >= 0) {
        char byte = 0;
        // The reader does not block: read() gives 0 when no writer has the FIFO open and -1 when
        // one has it but sent nothing. A result of 1 would be a byte of the log.
        EXPECT_LE(::read(reader, &byte, 1), 0) << "a reader of the FIFO got the log";
    }
}

// Each entry becomes a test of its own, such as
// StartUp/PlantedInTheLogsPlace.EndsTheStartAndChangesNothing/Fifo.
INSTANTIATE_TEST_SUITE_P(
    StartUp, PlantedInTheLogsPlace,
    ::testing::Values(
        Planted{"Fifo", "nije obična datoteka",
                [](const QString& log, const QString&, int&) {
                    return done(::mkfifo(QFile::encodeName(log).constData(), 0666) == 0);
                }},
        Planted{"FifoWithAReader", "nije obična datoteka",
                [](const QString& log, const QString&, int& reader) {
                    if (::mkfifo(QFile::encodeName(log).constData(), 0666) != 0)
                        return done(false);
                    // O_NONBLOCK lets this open() return without a writer. With a reader in place,
                    // opening the FIFO for writing succeeds at once, so the program has to notice
                    // the file type and cannot count on open() failing.
                    reader = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_NONBLOCK);
                    return done(reader >= 0);
                }},
        Planted{"LinkToAFile", "nije obična datoteka",
                [](const QString& log, const QString& folder, int&) {
                    const QString victim = QDir(folder).filePath(QStringLiteral("victim.txt"));
                    // Had the program followed the link and emptied the file, "keep me" would be
                    // missing from the second state_of().
                    return done(write_file(victim, "keep me") && QFile::link(victim, log));
                }},
        Planted{"LinkToNothing", "nije obična datoteka",
                [](const QString& log, const QString& folder, int&) {
                    // created.txt does not exist. An open() that follows the link and may create
                    // files would make it, and state_of() would list a new entry.
                    return done(QFile::link(QDir(folder).filePath(QStringLiteral("created.txt")), log));
                }},
        Planted{"Folder", "nije obična datoteka",
                [](const QString& log, const QString&, int&) {
                    // mkpath() makes a folder under the log's own name; the file inside shows that
                    // its content is left alone too.
                    return done(QDir().mkpath(log)
                                && write_file(QDir(log).filePath(QStringLiteral("keep.txt")), "keep me"));
                }},
        Planted{"SecondNameOfAFile", "ima i druga imena",
                [](const QString& log, const QString& folder, int&) {
                    const QString victim = QDir(folder).filePath(QStringLiteral("victim.txt"));
                    const QByteArray from = QFile::encodeName(victim), to = QFile::encodeName(log);
                    // A hard link is a regular file of the right owner, so only its link count, 2
                    // instead of 1, gives it away.
                    return done(write_file(victim, "keep me") && ::link(from.constData(), to.constData()) == 0);
                }},
        Planted{"FileOfAnotherUser", "pripada drugom korisniku",
                [](const QString& log, const QString&, int&) {
                    // Writable by all, as a careless other user may leave it.
                    if (!write_file(log, "keep me") || ::chmod(QFile::encodeName(log).constData(), 0666) != 0)
                        return done(false);
                    // Giving a file away takes root's rights; elsewhere the text returned here
                    // makes the test skip.
                    if (::chown(QFile::encodeName(log).constData(), nobody, nobody) != 0)
                        return std::string("the file cannot be given to another user here: ") + std::strerror(errno);
                    return std::string();
                }}),
    [](const ::testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace tovelin::gui
