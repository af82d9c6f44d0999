/*
 * Drives the export through its button and its action, while ScriptedDialogs supplies the folder
 * and records each box. Without a finished result the export stops before asking for a folder;
 * otherwise it writes four files under one shared time stamp. The chosen folder goes into
 * _last_output even when writing fails, and the next request starts from there. Tests that need a
 * result must first run a simulation to its end.
 */
#include "main_window_fixture.hpp"

#include "gui/paths.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tovelin::gui::testing {
namespace {

// The list must not be empty, so callers assert the number of boxes first.
const ShownBox& last_box(const ScriptedDialogs& dialogs)
{
    return dialogs.shown.back();
}

TEST_F(MainWindowTest, ExportIsRefusedWithoutAFinishedStep)
{
    mw->btnExport->click();
    mw->actionExport->trigger();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    for (const ShownBox& box : dialogs->shown) {
        EXPECT_EQ(box.kind, "information");
        EXPECT_EQ(box.title, "Info");
        EXPECT_EQ(box.text, "Nema završenih rezultata za izvoz.");
    }
    EXPECT_TRUE(dialogs->folder_requests.empty());
    EXPECT_FALSE(mw->_last_output.has_value());
}

TEST_F(MainWindowTest, ExportWritesTheFourFilesAndListsThem)
{
    set("editTotalTime", QStringLiteral("1"));
    ASSERT_TRUE(run_to_end());
    QTemporaryDir folder;
    dialogs->folder = folder.path();
    mw->btnExport->click();

    ASSERT_EQ(dialogs->folder_requests.size(), 1u);
    EXPECT_EQ(dialogs->folder_requests[0].first, "Odaberite folder za snimanje rezultata");
    // No export has happened yet in this window, so the request starts from the default folder.
    EXPECT_EQ(dialogs->folder_requests[0].second, default_output_dir());
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(last_box(*dialogs).title, "Izvoz završen");

    // Sorted by name, which puts the "centar" picture first, ahead of the three "polje" files; the
    // stamp is read from that entry.
    const QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 4) << written.join(' ').toStdString();
    const QRegularExpression stamp(QStringLiteral("^Tovelin_centar_(\\d{8}_\\d{6})\\.png$"));
    const QRegularExpressionMatch match = stamp.match(written[0]);
    ASSERT_TRUE(match.hasMatch()) << written[0].toStdString();
    const QString s = match.captured(1);
    // This is the order in which the box lists the files, not the order in the directory, and the
    // text comparison below depends on it.
    const QStringList names{"Tovelin_polje_" + s + ".png", "Tovelin_centar_" + s + ".png",
                            "Tovelin_polje_" + s + ".csv", "Tovelin_polje_" + s + "_koordinate.csv"};
    for (const QString& name : names)
        EXPECT_TRUE(written.contains(name)) << name.toStdString();
    EXPECT_EQ(last_box(*dialogs).text, "Sačuvano u:\n" + folder.path() + "\n\n• " + names.join("\n• "));

    // The next export offers the folder of this one; a cancelled dialog writes nothing and keeps it.
    dialogs->folder.clear();
    // An empty folder string stands for the cancelled dialog.
    mw->actionExport->trigger();
    EXPECT_EQ(dialogs->folder_requests.back().second, folder.path());
    EXPECT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(mw->_last_output, folder.path());
}

TEST_F(MainWindowTest, FailingFolderGivesTheErrorBoxWithTheFolder)
{
    set("editTotalTime", QStringLiteral("1"));
    ASSERT_TRUE(run_to_end());
    QTemporaryDir parent;
    // Only the parent exists. The export must not create the missing folder itself, as the last
    // check on the directory confirms.
    const QString folder = QDir(parent.path()).filePath(QStringLiteral("missing"));
    dialogs->folder = folder;
    mw->btnExport->click();

    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(last_box(*dialogs).kind, "warning");
    EXPECT_EQ(last_box(*dialogs).title, "Greška");
    EXPECT_TRUE(last_box(*dialogs).text.startsWith("Izvoz nije uspio:\n")) << last_box(*dialogs).text.toStdString();
    EXPECT_TRUE(last_box(*dialogs).text.endsWith("\n\nProvjerite imate li pravo pisanja u folder:\n" + folder));
    EXPECT_EQ(mw->_last_output, folder);
    EXPECT_FALSE(QDir(folder).exists());

    mw->btnExport->click();
    EXPECT_EQ(dialogs->folder_requests.back().second, folder) << "a failed export also sets the folder";
}

} // namespace
} // namespace tovelin::gui::testing
