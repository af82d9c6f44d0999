/*
 * Checks where the program looks for its own files and where it first offers to save. The folder
 * functions must start from the executable's real location and ignore the working directory; the
 * default output folder depends on HOME. Tests therefore change the working directory or HOME for
 * a while and put it back, since both belong to the whole process.
 */
#include "gui/paths.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace tovelin::gui;

namespace {

// Puts expected paths into the separator style that the functions return, so that both sides
// compare as plain strings.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Points HOME elsewhere for one test and restores it afterwards.
class TemporaryHome {
public:
    // The member initialiser reads the old value before the body overwrites it; this order must
    // stay.
    explicit TemporaryHome(const QString& home) : _saved(qgetenv("HOME")) { qputenv("HOME", home.toUtf8()); }
    ~TemporaryHome() { qputenv("HOME", _saved); }

private:
    QByteArray _saved;
};

} // namespace

TEST(Folders, LieBesideTheExecutableWithLinksResolved)
{
    // canonicalPath() of a file is the folder that holds it, with symbolic links resolved.
    const QString base = native(QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
    const QChar sep = QDir::separator();
    EXPECT_EQ(BASE_DIR(), base);
    EXPECT_EQ(UI_DIR(), base + sep + "ui");
    EXPECT_EQ(RESOURCES_DIR(), base + sep + "resources");
    EXPECT_EQ(IMAGES_DIR(), RESOURCES_DIR() + sep + "images");
    EXPECT_EQ(APP_ICON(), IMAGES_DIR() + sep + "TOVELIN_icon.png");
}

TEST(Folders, DoNotMoveWithTheWorkingDirectory)
{
    const QString before = UI_DIR();
    const QString cwd = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    EXPECT_EQ(UI_DIR(), before);
    EXPECT_EQ(APP_ICON(), native(QDir(BASE_DIR()).filePath("resources/images/TOVELIN_icon.png")));
    // Goes back before `elsewhere` is destroyed, as that removes the folder the process would
    // otherwise still be in.
    QDir::setCurrent(cwd);
}

TEST(Folders, HoldTheShippedFormsStyleSheetAndIcon)
{
    for (const QString& file : {join_path(UI_DIR(), "mainwindow.ui"), join_path(UI_DIR(), "about.ui"), APP_ICON()})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    // The style sheet is read whole as UTF-8 at start-up; anything else would end the start.
    QFile sheet(join_path(RESOURCES_DIR(), "style.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(sheet.readAll());
    // Decoding happens on the conversion to QString above, so the error flag means something only
    // after it.
    EXPECT_FALSE(utf8.hasError());
    EXPECT_FALSE(text.isEmpty());
}

TEST(DefaultOutputDir, TakesTheFirstExistingFolderOfDocumentsDokumentiHome)
{
    struct Case {
        const char* name;
        // An empty optional equals neither true nor false, so both comparisons in the loop skip it
        // and nothing named Documents is made.
        std::optional<bool> documents_is_dir;  // none: absent; false: a plain file
        bool dokumenti;
        const char* expected;  // relative to the home folder
    };
    const Case cases[] = {
        {"documents folder", true, true, "Documents"},
        {"file named Documents", false, true, "Dokumenti"},
        {"only Dokumenti", std::nullopt, true, "Dokumenti"},
        {"neither", false, false, ""},
    };
    for (const Case& c : cases) {
        // A new home for each case, so that folders of an earlier case cannot be found by a later
        // one.
        QTemporaryDir home;
        const QDir dir(home.path());
        if (c.documents_is_dir == true)
            dir.mkdir("Documents");
        if (c.documents_is_dir == false) {
            QFile file(dir.filePath("Documents"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.dokumenti)
            dir.mkdir("Dokumenti");

        const TemporaryHome scoped(home.path());
        // An empty `expected` stands for the home folder itself; the test looks at the first
        // character of the text.
        const QString expected = *c.expected ? native(dir.filePath(c.expected)) : native(home.path());
        EXPECT_EQ(default_output_dir(), expected) << c.name;
    }
}

TEST(DefaultOutputDir, FallsBackToTheWorkingDirectoryWithoutAHomeFolder)
{
    QTemporaryDir scratch;
    // The path lies in a folder made just now and is never created, so it surely does not exist.
    const TemporaryHome scoped(QDir(scratch.path()).filePath("gone"));
    EXPECT_EQ(default_output_dir(), native(QDir::currentPath()));
}
