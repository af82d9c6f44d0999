/*
 * Exercises the loading of Qt forms and the binding of their named objects. The load_ui tests
 * cover a missing file, a malformed form and repeated loads, and look through the process's open
 * descriptors to see that the form file was closed. The bind_children tests use a small hand-built
 * object tree instead of a form, then read FormBindings back for order, type and what a failed
 * bind leaves behind.
 */
#include "core/errors.hpp"
#include "gui/paths.hpp"
#include "gui/ui_loader.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace tovelin;
using namespace tovelin::gui;

namespace {

// How many of this process's open file descriptors refer to `path`.
int open_descriptors_of(const QString& path)
{
    // The descriptor links hold resolved paths, so symlinks in `path` must be resolved too. The
    // file has to exist still, since a missing one resolves to an empty string.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == target)
            ++count;
    return count;
}

// A root widget with a child edit, a nested grandchild, a layout and an action.
struct Tree {
    // Declared first because members initialise in this order and the others need it as a parent.
    // It owns the whole tree; the raw pointers below are freed with it.
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QLineEdit* edit = new QLineEdit(root.get());
    QWidget* box = new QWidget(root.get());
    QLineEdit* deep = new QLineEdit(box);
    QVBoxLayout* layout = new QVBoxLayout(box);
    QAction* action = new QAction(root.get());

    Tree()
    {
        root->setObjectName("root");
        edit->setObjectName("editA");
        deep->setObjectName("editDeep");
        layout->setObjectName("layoutBox");
        action->setObjectName("actionGo");
    }
};

} // namespace

TEST(LoadUi, MissingFileNamesTheFullPathInsideTheFormFolder)
{
    const QString expected = join_path(UI_DIR(), "no_such_form.ui");
    try {
        load_ui("no_such_form.ui");
        FAIL() << "no error";
    } catch (const core::FileNotFoundError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Ne mogu otvoriti " + expected);
        EXPECT_TRUE(QDir::isAbsolutePath(expected));
    }
}

TEST(LoadUi, BrokenFormGivesRunTimeErrorAndClosesTheFile)
{
    QTemporaryDir dir;
    const QString path = QDir::toNativeSeparators(dir.filePath("broken.ui"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file opens and reads normally, so the error can only come from parsing the unclosed
    // elements.
    file.write("<ui version=\"4.0\"><widget class=\"QWidget\" name=\"w\">");  // cut short
    file.close();

    EXPECT_THROW(
        {
            try {
                load_ui(path);
            } catch (const core::RuntimeError& error) {
                EXPECT_EQ(QString::fromUtf8(error.what()), "Greška pri učitavanju " + path);
                // Rethrown so that EXPECT_THROW still sees the exception after its message was
                // checked.
                throw;
            }
        },
        core::RuntimeError);
    EXPECT_EQ(open_descriptors_of(path), 0);
}

TEST(LoadUi, EachCallBuildsANewHiddenFormUnderTheParent)
{
    QWidget parent;
    QWidget* first = load_ui("mainwindow.ui", &parent);
    QWidget* second = load_ui("mainwindow.ui", &parent);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->parentWidget(), &parent);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(open_descriptors_of(join_path(UI_DIR(), "mainwindow.ui")), 0);
}

TEST(BindChildren, BindsWidgetsLayoutsAndActionsInOrder)
{
    Tree tree;
    FormBindings bound;
    // This order differs from the order of creation in Tree, so names() must follow the request.
    bind_children(bound, tree.root.get(), {"actionGo", "editDeep", "layoutBox", "editA"});

    EXPECT_EQ(bound.names(), QStringList({"actionGo", "editDeep", "layoutBox", "editA"}));
    EXPECT_EQ(bound.get<QAction>("actionGo"), tree.action);
    EXPECT_EQ(bound.get<QLineEdit>("editDeep"), tree.deep);
    EXPECT_EQ(bound.get<QLayout>("layoutBox"), tree.layout);
    EXPECT_EQ(bound.get<QLineEdit>("editA"), tree.edit);
    EXPECT_EQ(bound.get<QAction>("editA"), nullptr);  // another kind
    EXPECT_EQ(bound.get<QLineEdit>("unbound"), nullptr);
}

TEST(BindChildren, StopsAtTheFirstMissingNameKeepingTheEarlierOnes)
{
    Tree tree;
    FormBindings bound;
    try {
        // Only labelName is reported: actionGo exists but comes after the failure, so it stays
        // unbound.
        bind_children(bound, tree.root.get(), {"editA", "labelName", "actionGo", "alsoMissing"});
        FAIL() << "no error";
    } catch (const core::LookupError& error) {
        EXPECT_STREQ(error.what(), "U .ui fajlu nedostaje objekat 'labelName'");
    }
    EXPECT_EQ(bound.names(), QStringList({"editA"}));
}

TEST(BindChildren, RootIsNoCandidateAndNoNamesBindNothing)
{
    Tree tree;
    FormBindings bound;
    bind_children(bound, tree.root.get(), {});
    EXPECT_TRUE(bound.names().isEmpty());
    // The root does bear this name, but only its descendants are searched.
    EXPECT_THROW(bind_children(bound, tree.root.get(), {"root"}), core::LookupError);
}

TEST(BindChildren, BindingANameAgainReplacesItInPlace)
{
    Tree tree;
    FormBindings bound;
    bind_children(bound, tree.root.get(), {"editA", "actionGo"});
    // The key is independent of the object's own name: "editA" now leads to the edit named
    // "editDeep".
    bound.bind("editA", tree.deep);
    EXPECT_EQ(bound.names(), QStringList({"editA", "actionGo"}));
    EXPECT_EQ(bound.get<QLineEdit>("editA"), tree.deep);
}
