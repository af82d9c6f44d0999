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
    "Autor: Nikola Tovilović<br>E-mail: <a href='mailto:nikola.tovilovic@tovelin.org'>nikola.tovilovic@tovelin.org</a>"
    "<br><a href='https://tovelin.org'>https://tovelin.org</a>");

struct Seen {
    QString name, version, author, copyright;
    QWidget* parent = nullptr;
    bool rich_text = false;
};

// Runs show_about; once its dialog is modal, records what it shows and closes it with `close`.
Seen show_and_close(QWidget* parent, const std::function<void(QDialog*)>& close)
{
    Seen seen;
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
        close(dialog);
    });
    show_about(parent);
    return seen;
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
        EXPECT_EQ(seen.copyright, QString::fromUtf8("© 2026 Nikola Tovilović"));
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
    QFile original(join_path(UI_DIR(), "about.ui"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QString form = QString::fromUtf8(original.readAll());
    const qsizetype start = form.indexOf("<widget class=\"QDialogButtonBox\"");
    const qsizetype end = form.indexOf("</widget>", start) + int(sizeof("</widget>") - 1);
    ASSERT_GT(start, 0);
    form.remove(start, end - start);

    QTemporaryDir dir;
    const QString path = dir.filePath("about_without_buttons.ui");
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(form.toUtf8());
    broken.close();

    const std::unique_ptr<QWidget> dialog(load_ui(path));
    FormBindings holder;
    try {
        fill_about(holder, dialog.get());
        FAIL() << "no error";
    } catch (const core::LookupError& error) {
        EXPECT_STREQ(error.what(), "U .ui fajlu nedostaje objekat 'buttonBox'");
    }
    EXPECT_EQ(holder.names(), QStringList({"labelName", "labelVersion", "labelAuthor", "labelCopyright"}));
    EXPECT_EQ(holder.get<QLabel>("labelVersion")->text(), "Verzija");  // the form's own text: nothing set
}
