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

namespace tovelin::gui {
namespace {

TEST(ErrorReport, ListsTheCallsOutermostFirstThenKindAndMessage)
{
    try {
        in_call("main()", [] {
            in_call("MainWindow::MainWindow()", [] { throw core::FileNotFoundError("Ne mogu otvoriti /x/ui/a.ui"); });
        });
        FAIL() << "nothing was thrown";
    } catch (...) {
        EXPECT_EQ(error_report(std::current_exception()),
                  "Traceback (innermost last):\n  in main()\n  in MainWindow::MainWindow()\n"
                  "FileNotFoundError: Ne mogu otvoriti /x/ui/a.ui\n");
    }
    try {
        throw std::bad_alloc();
    } catch (...) {
        EXPECT_EQ(error_report(std::current_exception()), "Traceback (innermost last):\nbad_alloc: std::bad_alloc\n");
    }
}

class LookTest : public ::testing::Test {
protected:
    void TearDown() override { qApp->setStyleSheet(QString()); }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(LookTest, MissingIconAndStyleSheetAreSkipped)
{
    apply_look(*qApp, dir.path(), dir.filePath(QStringLiteral("TOVELIN_icon.png")));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(LookTest, StyleSheetIsReadAsUtf8AndRejectedWhenItIsNot)
{
    write(QStringLiteral("style.qss"), "/* čćž */ QLabel { color: red; }");
    apply_look(*qApp, dir.path(), QString());
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("/* čćž */ QLabel { color: red; }"));

    write(QStringLiteral("style.qss"), "QLabel { color: red; } /* \xff\xfe */");
    try {
        apply_look(*qApp, dir.path(), QString());
        FAIL() << "a style sheet that is not UTF-8 was applied";
    } catch (...) {
        const std::string report = error_report(std::current_exception());
        EXPECT_NE(report.find("in read_style_sheet(\""), std::string::npos) << report;
        EXPECT_NE(report.find("ValueError: Datoteka nije ispravan UTF-8 tekst: "), std::string::npos) << report;
    }
}

// The built program copied with its forms and resources into a folder of its own, so that a test
// can remove what it likes; its error log goes to a temporary folder of its own too.
class ProgramCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QDir built(QCoreApplication::applicationDirPath());
        ASSERT_TRUE(QFile::copy(built.filePath(QStringLiteral("tovelin")), program()));
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner);
        for (const QString& folder : {QStringLiteral("ui"), QStringLiteral("resources")}) {
            QDirIterator it(built.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString source = it.next();
                const QString target = dir.filePath(built.relativeFilePath(source));
                QDir().mkpath(QFileInfo(target).path());
                ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
            }
        }
        QDir().mkpath(temp());
    }

    QString program() const { return dir.filePath(QStringLiteral("tovelin")); }
    QString temp() const { return dir.filePath(QStringLiteral("tmp")); }
    QString log() const
    {
        QFile file(QDir(temp()).filePath(QStringLiteral("Tovelin_greske.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts the copy; true when it ended within `ms`, with its exit code in `exit_code`.
    bool run(int ms, int& exit_code)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program(), {});
        EXPECT_TRUE(process.waitForStarted(10000));
        const bool ended = process.waitForFinished(ms);
        exit_code = process.exitCode();
        if (!ended) {
            process.kill();
            process.waitForFinished(10000);
        }
        return ended;
    }

    QTemporaryDir dir;
    QProcess process;
};

TEST_F(ProgramCopy, MissingMainFormEndsWithStatusOneAndItsReport)
{
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("ui/mainwindow.ui"))));
    for (int start = 0; start < 2; ++start) {
        int exit_code = -1;
        ASSERT_TRUE(run(30000, exit_code));
        EXPECT_EQ(exit_code, 1);
        const QString expected = QStringLiteral("Traceback (innermost last):\n  in main()\n  in MainWindow::MainWindow()\n"
                                                "FileNotFoundError: Ne mogu otvoriti ")
                                 + QDir(dir.path()).canonicalPath() + QStringLiteral("/ui/mainwindow.ui\n");
        EXPECT_TRUE(log().endsWith(expected)) << log().toStdString();
        EXPECT_EQ(log().count(QStringLiteral("Traceback")), 1) << "each start empties the log";
    }
}

TEST_F(ProgramCopy, StartsWithoutIconAndStyleSheet)
{
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("resources/style.qss"))));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("resources/images/TOVELIN_icon.png"))));
    int exit_code = -1;
    EXPECT_FALSE(run(3000, exit_code)) << "ended with " << exit_code << ": " << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Traceback"))) << log().toStdString();
}

TEST_F(ProgramCopy, StyleSheetThatIsNotUtf8EndsTheStart)
{
    QFile sheet(dir.filePath(QStringLiteral("resources/style.qss")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly | QIODevice::Truncate));
    sheet.write("QLabel { color: \xc3; }");
    sheet.close();
    int exit_code = -1;
    ASSERT_TRUE(run(30000, exit_code));
    EXPECT_EQ(exit_code, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("ValueError: Datoteka nije ispravan UTF-8 tekst: "))) << log().toStdString();
}

TEST_F(ProgramCopy, LogThatCannotBeCreatedEndsWithStatusOne)
{
    // A folder in the log's place cannot be opened as a file.
    ASSERT_TRUE(QDir(temp()).mkdir(QStringLiteral("Tovelin_greske.log")));
    int exit_code = -1;
    ASSERT_TRUE(run(30000, exit_code));
    EXPECT_EQ(exit_code, 1);
    EXPECT_TRUE(process.readAllStandardError().contains("Tovelin_greske.log"));
}

TEST_F(ProgramCopy, LinkInTheLogsPlaceIsNotFollowed)
{
    // The temporary folder may be shared: a link planted there must not redirect the log.
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    ASSERT_TRUE(QFile::link(victim, QDir(temp()).filePath(QStringLiteral("Tovelin_greske.log"))));
    int exit_code = -1;
    ASSERT_TRUE(run(30000, exit_code));
    EXPECT_EQ(exit_code, 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

} // namespace
} // namespace tovelin::gui
