/*
 * Checks the about dialog in two ways. The ShowAbout tests open it through show_about and go
 * through show_and_close, which queues a callback before the modal call blocks, copies what the
 * labels show and then closes the dialog. The FillAbout tests write a damaged copy of about.ui
 * with changed_about_form, load it with load_ui and expect fill_about to throw an error naming the
 * object at fault. Both message checks compare the full text, so rewording an error breaks them.
 */
#include "core/errors.hpp"
#include "gui/about_dialog.hpp"
#include "gui/paths.hpp"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tovelin;
using namespace tovelin::gui;

namespace {

const QString AUTHOR_MARKUP = QString::fromUtf8(
    "Autor: Tim Tovelin<br>E-mail: <a href='mailto:tovelin@example.org'>tovelin@example.org</a>"
    "<br><a href='https://example.org/tovelin'>https://example.org/tovelin</a>");

// Holds copies taken while the dialog is open, since its labels can't be read once show_about has
// returned. The parent pointer is kept only for comparing addresses.
struct Seen {
    QString name, version, author, copyright;
    QWidget* parent = nullptr;
    bool rich_text = false;
};

// Runs show_about; once its dialog is modal, records what it shows and closes it with `close`.
Seen show_and_close(QWidget* parent, const std::function<void(QDialog*)>& close)
{
    Seen seen;
    // The timer has to be queued before show_about, which blocks in its own event loop; that loop
    // then runs the callback while the dialog is the active modal widget. If no dialog is found,
    // the assertion leaves only the lambda and `seen` keeps its defaults.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen.name = dialog->findChild<QLabel*>("labelName")->text();
        seen.version = dialog->findChild<QLabel*>("labelVersion")->text();
        auto* author = dialog->findChild<QLabel*>("labelAuthor");
        seen.author = author->text();
        seen.rich_text = author->textFormat() == Qt::RichText && author->openExternalLinks();
        seen.copyright = dialog->findChild<QLabel*>("labelCopyright")->text();
        seen.parent = dialog->parentWidget();
        // `close` must really end the dialog, or show_about doesn't return and the test hangs.
        close(dialog);
    });
    show_about(parent);
    return seen;
}


// A copy of the real about.ui, changed by `edit`, in `dir`; returns its path.
QString changed_about_form(const QTemporaryDir& dir, const std::function<void(QString&)>& edit)
{
    QFile original(join_path(UI_DIR(), "about.ui"));
    EXPECT_TRUE(original.open(QIODevice::ReadOnly));
    QString form = QString::fromUtf8(original.readAll());
    edit(form);
    const QString path = dir.filePath("about_changed.ui");
    // The QFile destructor flushes and closes the copy on return, so the caller can load it at
    // once. The copy lives inside `dir`, which must outlast the loading.
    QFile changed(path);
    EXPECT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(form.toUtf8());
    return path;
}

} // namespace

TEST(ShowAbout, ShowsTheVersionIdentityEveryTimeFromAFreshForm)
{
    QWidget parent;
    for (int opening = 0; opening < 2; ++opening) {
        const Seen seen = show_and_close(&parent, [](QDialog* dialog) {
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(seen.name, "Tovelin");
        EXPECT_EQ(seen.version, "Verzija 1.1.0");
        EXPECT_EQ(seen.author, AUTHOR_MARKUP);
        EXPECT_TRUE(seen.rich_text);
        EXPECT_EQ(seen.copyright, QString::fromUtf8("© 2026 Tim Tovelin"));
        EXPECT_EQ(seen.parent, &parent);
        EXPECT_TRUE(parent.findChildren<QDialog*>().isEmpty());  // each opening's dialog is gone
    }
}

TEST(ShowAbout, EscapeClosesItLikeTheButton)
{
    const Seen seen = show_and_close(nullptr, [](QDialog* dialog) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
    });
    EXPECT_EQ(seen.name, "Tovelin");
}

TEST(FillAbout, FormWithoutButtonBoxFailsAfterTheFourLabelsWereBound)
{
    QTemporaryDir dir;
    const QString path = changed_about_form(dir, [](QString& form) {
        const qsizetype start = form.indexOf("<widget class=\"QDialogButtonBox\"");
        // Cuts from the opening tag through the first closing tag after it, which is enough as
        // long as the button box holds no nested widget. The -1 leaves out the literal's
        // terminating zero.
        const qsizetype end = form.indexOf("</widget>", start) + int(sizeof("</widget>") - 1);
        ASSERT_GT(start, 0);
        form.remove(start, end - start);
    });

    const std::unique_ptr<QWidget> dialog(load_ui(path));
    FormBindings holder;
    try {
        fill_about(holder, dialog.get());
        FAIL() << "no error";
    } catch (const core::LookupError& error) {
        EXPECT_STREQ(error.what(), "U .ui fajlu nedostaje objekat 'buttonBox'");
    }
    // The names come back in binding order, so this also fixes that the button box is looked up
    // after the labels.
    EXPECT_EQ(holder.names(), QStringList({"labelName", "labelVersion", "labelAuthor", "labelCopyright"}));
    EXPECT_EQ(holder.get<QLabel>("labelVersion")->text(), "Verzija");  // the form's own text: nothing set
}

TEST(FillAbout, ObjectOfAnotherKindIsAnErrorOfTheForm)
{
    QTemporaryDir dir;
    const QString path = changed_about_form(dir, [](QString& form) {
        const qsizetype label = form.indexOf("<widget class=\"QLabel\" name=\"labelVersion\"");
        ASSERT_GT(label, 0);
        // Only the class part of the tag is swapped; the object keeps its name, so the lookup
        // succeeds and the type check is what fails.
        form.replace(label, int(sizeof("<widget class=\"QLabel\"") - 1), "<widget class=\"QLineEdit\"");
    });

    const std::unique_ptr<QWidget> dialog(load_ui(path));
    FormBindings holder;
    try {
        fill_about(holder, dialog.get());
        FAIL() << "no error";
    } catch (const core::TypeError& error) {
        EXPECT_STREQ(error.what(), "U .ui fajlu objekat 'labelVersion' nije QLabel");
    }
}
